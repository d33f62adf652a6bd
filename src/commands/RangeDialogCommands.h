#pragma once

#include <optional>
#include <string>

class QWidget;
namespace twr {
struct Project;
}

// The commands that open the range, cursor, raster and bar dialogs. Each
// takes the project of the active view (null when there is none) and the
// window to centre the dialog on, runs the dialog modally and applies what
// it changes. GUI thread only.

// "Range Manager..." (32924); without a project shows "No active project!".
void RunRangeManager(QWidget* parent, twr::Project* project);
// "Cursor Manager..." (32923); without a project shows "No active project!".
void RunCursorManager(QWidget* parent, twr::Project* project);
// "Range Editor..." (32937).
void RunRangeEditor(QWidget* parent, twr::Project* project);
// "Raster Definition..." (32966).
void RunRasterDefinition(QWidget* parent, twr::Project* project);
// Bar Definitions (32961).
void RunBarDefinitions(QWidget* parent, twr::Project* project);

// The name dialogs of "Store Range Other" (32830) and "Store Cursor Other"
// (32842): the typed name cut to what an entry holds, or nothing when the
// user cancels.
std::optional<std::string> AskRangeName(QWidget* parent);
std::optional<std::string> AskCursorName(QWidget* parent);

// Moves the project's linked medium to the time of the current cursor, for
// the cursor managers and the cursor commands of the view (only a medium
// that plays always and is open moves).
void PositionMediaAtCursor(twr::Project* project);
