#pragma once

#include "project/RangeCommands.h"
#include "project/TimeUnits.h"

class QWidget;
namespace twr {
struct Project;
}

// The range, cursor, raster and unit commands of a project window: each
// changes the project through the range functions and marks what changed,
// so the project's view shows it. A null project does nothing. GUI thread
// only.

// The range commands (all, cursor to beginning or end, range to beginning
// or end, flip, one sample left or right); ignored while a mouse marking
// runs.
void RunRangeCommand(twr::Project* project, twr::RangeCommand command);
// "Get last Range".
void GetLastRange(twr::Project* project);
// "Fix vertically": toggles the vertical fix; nothing is redrawn.
void FixVertically(twr::Project* project);

// Slot 0 is "Other", which asks for the name; slots 1 ... 10 are the
// function keys F1 ... F10 (ranges) or the digits 1 ... 0 (cursors).
inline constexpr int kOtherSlot = 0;
// "Store Range": "No range marked !" for a cursor; a virtual project
// records an undo state.
void StoreRangeCommand(QWidget* parent, twr::Project* project, int slot);
// "Get Range" n: activates the stored range "F<n>" when it exists.
void GetRangeCommand(twr::Project* project, int slot);
// "Store Cursor": stores the range start as the cursor (the cursor strips
// show it); a virtual project records an undo state.
void StoreCursorCommand(QWidget* parent, twr::Project* project, int slot);
// "Get Cursor" n: activates the stored cursor "<n>" when it exists.
void GetCursorCommand(twr::Project* project, int slot);

// The units of measurement: the status line and position bars show the new
// unit, and a shown grid its new labels.
void UnitCommand(twr::Project* project, twr::UnitChoice choice);
// "Raster on" / "Raster off"; a shown grid follows the raster.
enum class RasterChoice { Off, On };
void RasterCommand(twr::Project* project, RasterChoice choice);
