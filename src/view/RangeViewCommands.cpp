/*
 * Connects the range, cursor, raster and unit commands of a project window to the range functions
 * and shows their effect. Commands that change the range keep the range from before the call, or
 * get a RangeChange back, and pass it to DrawRangeChange so that only the difference is inverted.
 * Storing a cursor redraws the cursor strips. A successful store into a virtual project records an
 * undo state.
 */
#include "view/RangeViewCommands.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dialogs/RangeDialogCommands.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/RangeList.h"
#include "project/Raster.h"
#include "view/DeviceContext.h"
#include "view/ProjectDrawing.h"
#include "view/RangeDrawing.h"
#include "view/RangeMouse.h"
#include "view/ViewGeometry.h"
#include "view/VirtualUndoHook.h"

#include <optional>
#include <string>

namespace {

// Draws the status line only when the project has a device context, and releases that context
// afterwards.
void RewriteStatusLine(Project* project)
{
    if (DeviceContext* dc = ProjectDc(project)) {
        DrawStatusLine(project);
        dc->Release();
    }
}

} // namespace

void RunRangeCommand(Project* project, RangeCommand command)
{
    if (!project)
        return;
    // The current marking is passed along so that a command arriving during a mouse marking can be
    // ignored.
    DrawRangeChange(project, ApplyRangeCommand(project, command, CurrentRangeMarking()));
}

void GetLastRange(Project* project)
{
    if (project)
        DrawRangeChange(project, RecallLastRange(project));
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
    if (project->currentRange.IsCursor()) {
        ShowMessage("No range marked !");
        return;
    }
    std::string name = StoredRangeName(slot);
    // For kOtherSlot the name is asked for; cancelling the dialog leaves the project untouched.
    if (slot == kOtherSlot) {
        const std::optional<std::string> typed = AskRangeName(parent);
        if (!typed)
            return;
        name = *typed;
    }
    if (StoreRange(project, name) && project->IsVirtual())
        RecordVirtualUndo(project);
}

void GetRangeCommand(Project* project, int slot)
{
    if (!project)
        return;
    // The range is kept before the recall, and drawing happens only when the recall succeeded,
    // because otherwise nothing changed.
    const MarkedRange before = project->currentRange;
    if (RecallRange(project, StoredRangeName(slot)))
        DrawRangeChange(project, {before, project->currentRange});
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
    RedrawCursorStrips(project);
    if (project->IsVirtual())
        RecordVirtualUndo(project);
}

void GetCursorCommand(Project* project, int slot)
{
    if (!project)
        return;
    const MarkedRange before = project->currentRange;
    if (!RecallCursor(project, StoredCursorName(slot)))
        return;
    DrawRangeChange(project, {before, project->currentRange});
    PositionMediaAtCursor(project);
}

void UnitCommand(Project* project, UnitChoice choice)
{
    if (!project)
        return;
    ApplyUnitChoice(project, choice);
    // The labels of a shown grid depend on the unit, so the whole project is redrawn. Otherwise
    // only the status line and the horizontal bars are updated.
    if (project->gridShown) {
        RedrawProject(project);
        return;
    }
    RewriteStatusLine(project);
    // The horizontal position bars show the section lengths in the unit.
    SampleInfo* first = FirstTrack(project);
    DeviceContext* dc = ProjectDc(project);
    if (!first || !dc)
        return;
    // One bar is drawn for each section of the first track, up to sectionCount but never past
    // kMaxSections. The context is taken once for all of them.
    for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j)
        DrawPositionBar(project, first, first->sections[j], project->horizontalBars[j], BarOrientation::Horizontal);
    dc->Release();
}

void RasterCommand(Project* project, RasterChoice choice)
{
    if (!project)
        return;
    if (choice == RasterChoice::On)
        RasterOn(project);
    else
        RasterOff(project);
    // A hidden grid needs no redraw after the raster changes.
    if (project->gridShown)
        RedrawProject(project);
}
