#pragma once

#include "project/MarkedRangeOps.h"

namespace twr {

struct Project;

// The range commands of the Range menu and the cursor keys. Each is ignored
// while a mouse marking is in progress and on a project of length 0;
// otherwise it changes the current range and the last range becomes a copy
// of it. The view redraws the returned change and the status line.
enum class RangeCommand {
    All,               // A: 0 ... length
    CursorToBeginning, // Home: cursor at 0
    CursorToEnd,       // End: cursor at length
    RangeToBeginning,  // Ctrl+Left: start 0
    RangeToEnd,        // Ctrl+Right: end length
    FlipLeft,          // Ctrl+Shift+Left: moves left by its own length if it fits
    FlipRight,         // Ctrl+Shift+Right: moves right by its own length if it fits
    StepLeft,          // Left: both bounds one sample left, not below 0
    StepRight,         // Right: both bounds one sample right, not past length
};

RangeChange ApplyRangeCommand(Project* project, RangeCommand command, const RangeMarking& marking);
// The range after the command, without changing the project.
MarkedRange RangeAfterCommand(const Project* project, RangeCommand command);

// "Get last Range": the last range becomes the current range again.
RangeChange RecallLastRange(Project* project);
// "Fix vertically": toggles the vertical fix; nothing is redrawn.
void ToggleVerticalFix(Project* project);

} // namespace twr
