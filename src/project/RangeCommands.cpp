/*
 * Turns each Range menu and cursor-key command into a new current range. RangeAfterCommand works
 * on a copy of currentRange and the project length. ApplyRangeCommand refuses during a mouse
 * marking or on an empty project, sets the range through SetRange and then copies it into
 * lastRange, which RecallLastRange restores.
 */
#include "project/RangeCommands.h"

#include "project/Project.h"

#include <algorithm>

namespace twr {

MarkedRange RangeAfterCommand(const Project* project, RangeCommand command)
{
    MarkedRange range = project->currentRange;
    const SampleIndex length = project->length;
    const SampleIndex width = range.end - range.start;
    switch (command) {
    case RangeCommand::All:
        range.start = 0;
        range.end = length;
        break;
    case RangeCommand::CursorToBeginning:
        range.start = range.end = 0;
        break;
    case RangeCommand::CursorToEnd:
        range.start = range.end = length;
        break;
    case RangeCommand::RangeToBeginning:
        range.start = 0;
        break;
    case RangeCommand::RangeToEnd:
        range.end = length;
        break;
    case RangeCommand::FlipLeft:
        // Example: range [300, 500) has width 200 and moves to [100, 300); from [100, 300) it
        // would reach -100, so it stays put.
        if (range.start - width >= 0) {
            range.start -= width;
            range.end -= width;
        }
        break;
    case RangeCommand::FlipRight:
        // Widened to 64 bits so that end + width cannot overflow before the comparison.
        if (static_cast<std::int64_t>(range.end) + width <= length) {
            range.start += width;
            range.end += width;
        }
        break;
    case RangeCommand::StepLeft:
        range.start = std::max(range.start - 1, 0);
        range.end = std::max(range.end - 1, 0);
        break;
    case RangeCommand::StepRight:
        range.start = std::min(range.start + 1, length);
        range.end = std::min(range.end + 1, length);
        break;
    }
    return range;
}

RangeChange ApplyRangeCommand(Project* project, RangeCommand command, const RangeMarking& marking)
{
    if (!project)
        return {};
    // The refused case returns the current range as both halves of the change.
    if (marking.marking || project->length == 0)
        return {project->currentRange, project->currentRange};
    const RangeChange change = SetRange(project, RangeAfterCommand(project, command));
    // lastRange is copied after SetRange, so it holds the range as the project now has it;
    // RecallLastRange leaves lastRange untouched.
    project->lastRange = project->currentRange;
    return change;
}

RangeChange RecallLastRange(Project* project)
{
    if (!project)
        return {};
    return SetRange(project, project->lastRange);
}

void ToggleVerticalFix(Project* project)
{
    if (project)
        project->verticalFix = project->verticalFix ? 0 : 1;
}

} // namespace twr
