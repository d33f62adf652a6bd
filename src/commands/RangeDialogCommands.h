#pragma once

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
