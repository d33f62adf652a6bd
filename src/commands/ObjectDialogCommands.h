#pragma once

#include <optional>
#include <string>

class QWidget;
namespace twr {
struct Project;
}

// The commands that open the object dialogs. Each takes the project of the
// active view (null: nothing happens) and the window to centre the dialog
// on, runs the dialog modally and applies the result: the objects change,
// the change is counted, an undo state is recorded and the project redrawn.
// GUI thread only.

// "Define..." (32948): the two object draw-mode definitions and the mode the
// project shows. Works on every project kind.
void RunObjectDrawmode(QWidget* parent, twr::Project* project);
// Object Editor (32973): edits the selected objects of a virtual project.
// Checks the project kind itself; without a selected object shows
// "No object selected !".
void RunObjectEditor(QWidget* parent, twr::Project* project);
// "Crossfade" (32921) on a virtual project: the Crossfade Parameter dialog
// sets the length, and on OK the two (or four) selected objects are
// crossfaded. Does nothing for other projects.
void RunObjectCrossfade(QWidget* parent, twr::Project* project);

// The "Object Name" dialog of "Objectname..." (32911): the typed name cut to
// what an object holds, or nothing when the user cancels.
std::optional<std::string> AskObjectName(QWidget* parent);
