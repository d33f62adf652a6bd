#pragma once

#include "edit/ObjectCommands.h"

class QWidget;
namespace twr {
struct Project;
}

// The object commands of a project window (Objects menu, object clip, draw
// modes): each runs the arrangement operation, which marks what it changed
// for the views, and records an undo state where the arrangement changed.
// The operations check that the project is virtual. A null project does
// nothing. GUI thread only.

// Runs one of the plain object commands (delete, extract, select, switch
// selection, lock, unlock, duplicate, split, hotspot, group, ungroup).
void RunObjectCommand(twr::Project* project, twr::ObjectEdit (*command)(twr::Project*));

// "New Object": objects from the active project's range at the current
// range's start, from track 0. Records no undo state.
void NewObjectCommand(twr::Project* project);
// "Copy Objects", "Cut Objects", "Insert Objects" with the virtual clip.
void CopyObjectsCommand(twr::Project* project);
void CutObjectsCommand(twr::Project* project);
void InsertObjectsCommand(twr::Project* project);

// "Object Foreground Colour..." and "Object Background Colour...": a colour
// chooser starting from the first selected object's colour.
enum class ObjectColour { Foreground, Background };
void ObjectColourCommand(QWidget* parent, twr::Project* project, ObjectColour which);
// "Objectname...": the Object Name dialog, then every selected object takes
// the name.
void ObjectNameCommand(QWidget* parent, twr::Project* project);

// "Mode 1", "Mode 2" and "Switch Mode": the project's object draw mode
// changes and the project is drawn anew. Any project kind.
enum class DrawModeChoice { Mode1, Mode2, Switch };
void DrawModeCommand(twr::Project* project, DrawModeChoice choice);
