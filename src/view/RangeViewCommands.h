#pragma once

#include "project/RangeCommands.h"
#include "project/TimeUnits.h"

class QWidget;
struct Project;

// The range, cursor, raster and unit commands of a project window: each
// changes the project through the range functions and marks what changed,
// so the project's view shows it. A null project does nothing. GUI thread
// only.

// The range commands (all, cursor to beginning or end, range to beginning
// or end, flip, one sample left or right); ignored while a mouse marking
// runs.
void RunRangeCommand(Project* project, RangeCommand command);
// "Get last Range".
void GetLastRange(Project* project);
// "Fix vertically": toggles the vertical fix; nothing is redrawn.
void FixVertically(Project* project);

// Slot 0 is "Other", which asks for the name; slots 1 ... 10 are the
// function keys F1 ... F10 (ranges) or the digits 1 ... 0 (cursors).
inline constexpr int kOtherSlot = 0;
// "Store Range": "No range marked !" for a cursor; a virtual project
// records an undo state.
void StoreRangeCommand(QWidget* parent, Project* project, int slot);
// "Get Range" n: activates the stored range "F<n>" when it exists.
void GetRangeCommand(Project* project, int slot);
// "Store Cursor": stores the range start as the cursor (the cursor strips
// show it); a virtual project records an undo state.
void StoreCursorCommand(QWidget* parent, Project* project, int slot);
// "Get Cursor" n: activates the stored cursor "<n>" when it exists.
void GetCursorCommand(Project* project, int slot);

// The units of measurement: the status line and position bars show the new
// unit, and a shown grid its new labels.
void UnitCommand(Project* project, UnitChoice choice);
// "Raster on" / "Raster off"; a shown grid follows the raster.
enum class RasterChoice { Off, On };
void RasterCommand(Project* project, RasterChoice choice);
