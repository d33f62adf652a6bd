/*
 * Carries out the range, cursor, unit and raster commands on a project and tells the views what
 * changed. Range moves report the range as it was before the command, so MarkRangeChanged gets the
 * old position alongside the project's new one. Stored ranges and cursors are looked up by the
 * name of their slot, and storing into a virtual project records an undo state only after the
 * store succeeded.
 */
#include "commands/RangeViewCommands.h"

#include "core/ShowMessage.h"
#include "devices/MediaLink.h"
#include "dialogs/NameDialog.h"
#include "edit/VirtualUndo.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"
#include "project/Raster.h"
#include "view/RangeMouse.h"

#include <optional>
#include <string>

using namespace twr;

namespace {

// Of the RangeChange only the range before the command is passed on.
void MarkRange(Project* project, const RangeChange& change)
{
    MarkRangeChanged(project, change.before);
}

} // namespace

void RunRangeCommand(Project* project, RangeCommand command)
{
    if (!project)
        return;
    // The state of the mouse marking goes in with the command, so ApplyRangeCommand can ignore
    // commands that arrive while a marking runs.
    MarkRange(project, ApplyRangeCommand(project, command, CurrentRangeMarking()));
}

void GetLastRange(Project* project)
{
    if (project)
        MarkRange(project, RecallLastRange(project));
}

void FixVertically(Project* project)
{
    if (project)
        ToggleVerticalFix(project);
}

void StoreRangeCommand(QWidget* parent, Project* project, int slot)
{
    if (!project)
        return;
    // A cursor has no extent to store; the message shows and nothing is stored.
    if (project->currentRange.IsCursor()) {
        ShowMessage("No range marked !");
        return;
    }
    std::string name = StoredRangeName(slot);
    // Only slot 0 asks for a name; cancelling the dialog returns no name and stores nothing. Any
    // other slot, e.g. 3, uses StoredRangeName(3).
    if (slot == kOtherSlot) {
        const std::optional<std::string> typed = AskRangeName(parent);
        if (!typed)
            return;
        name = *typed;
    }
    // No undo state is recorded when the store fails or the project is not virtual.
    if (StoreRange(project, name) && project->IsVirtual())
        SaveVirtualUndo(project);
}

void GetRangeCommand(Project* project, int slot)
{
    if (!project)
        return;
    // Copied before the recall so the old range can be reported; a missing name changes nothing
    // and marks nothing.
    const MarkedRange before = project->currentRange;
    if (RecallRange(project, StoredRangeName(slot)))
        MarkRangeChanged(project, before);
}

void StoreCursorCommand(QWidget* parent, Project* project, int slot)
{
    if (!project)
        return;
    std::string name = StoredCursorName(slot);
    if (slot == kOtherSlot) {
        const std::optional<std::string> typed = AskCursorName(parent);
        if (!typed)
            return;
        name = *typed;
    }
    if (!StoreCursor(project, name))
        return;
    // Unlike a stored range, a stored cursor marks its own change, for the cursor strips, before
    // the undo state is recorded.
    MarkProjectChanged(project, ProjectChangeFlags::Cursors);
    if (project->IsVirtual())
        SaveVirtualUndo(project);
}

void GetCursorCommand(Project* project, int slot)
{
    if (!project)
        return;
    const MarkedRange before = project->currentRange;
    if (!RecallCursor(project, StoredCursorName(slot)))
        return;
    MarkRangeChanged(project, before);
    // Runs only after a cursor was actually recalled, with the project's range already moved.
    FollowMediaPosition(project);
}

void UnitCommand(Project* project, UnitChoice choice)
{
    if (!project)
        return;
    ApplyUnitChoice(project, choice);
    // Marked even when the unit chosen is the one already set.
    MarkProjectChanged(project, ProjectChangeFlags::Settings);
}

void RasterCommand(Project* project, RasterChoice choice)
{
    if (!project)
        return;
    // Any choice other than On turns the raster off.
    if (choice == RasterChoice::On)
        RasterOn(project);
    else
        RasterOff(project);
    // Without a grid nothing shows the raster.
    if (project->gridShown)
        MarkProjectChanged(project, ProjectChangeFlags::Settings);
}
