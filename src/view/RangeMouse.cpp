/*
 * Turns left-button presses, moves, releases and double clicks in a project view into range,
 * cursor and zoom changes. All state sits in the shared drag session. A press resets that session
 * and records the project the marking belongs to. Moves either drag a grabbed cursor flag or
 * extend the marking, and a release drops the cursor, ends the marking and clears the session.
 * Each model change returns a RangeChange, which DrawRangeChange inverts onto the screen so that
 * only the difference is drawn.
 */
#include "view/RangeMouse.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/Section.h"
#include "core/SystemLists.h"
#include "devices/MediaLink.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/DragSession.h"
#include "view/DropPreview.h"
#include "view/ProjectDrawing.h"
#include "view/RangeDrawing.h"
#include "view/ViewGeometry.h"

#include <algorithm>

using namespace twr;

namespace {

DragSession& Drag()
{
    return CurrentDragSession();
}

// The cursor whose flag is being dragged in the project (not extended to
// with Shift), or null.
PlayListEntry* DraggedCursor(const Project* project)
{
    return Drag().cursor.shiftExtend ? nullptr : Drag().cursor.Resolve(project);
}

// Rows of the cursor strip above a section's first band.
constexpr std::int32_t kFlagRows = 10;
// Half the width, in pixels, in which a flag counts as hit.
constexpr std::int32_t kFlagReach = 5;

// Looks for a stored cursor flag under the pointer, in the sections of the first track only. The
// pointer must lie within a section's columns and in the kFlagRows rows just above its top. A
// cursor counts when its sample falls within kFlagReach pixels on either side: x = 100 searches
// the samples of pixels 95 to 105. The first section with a hit wins and true is returned. The
// cursor is remembered by serial and project, and later moves resolve it again from these.
bool GrabCursorFlag(Project* project, std::int32_t x, std::int32_t y, ShiftKey shift)
{
    SampleInfo* first = FirstTrack(project);
    if (!first)
        return false;
    for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
        const Section& s = first->sections[j];
        if (x < s.left || x > s.left + s.width || y < s.top - kFlagRows || y > s.top - 1)
            continue;
        PlayListEntry* cursor = FindCursorBetween(project, XToSample(s, x - kFlagReach), XToSample(s, x + kFlagReach));
        if (!cursor)
            continue;
        Drag().cursor = {ProjectRef(project), cursor->serial, j, shift == ShiftKey::Down};
        project->selectedCursor = cursor;
        if (shift == ShiftKey::Down) {
            DrawRangeChange(project, ExtendRangeToPosition(project, cursor->sourceStart));
        }
        else {
            // The range before activation is kept so that DrawRangeChange inverts only the
            // difference to the cursor's range.
            const MarkedRange before = project->currentRange;
            ActivateStoredCursor(project, cursor);
            DrawRangeChange(project, {before, project->currentRange});
            FollowMediaPosition(project);
            InvertCursorFlag(project, cursor->sourceStart);
        }
        return true;
    }
    return false;
}

// Moves the grabbed cursor to the sample under x, always in the section where the flag was
// grabbed, even after the pointer has left it. Inverting at the old position takes the old flag
// away and inverting at the new one draws it. When the position did not change, both are skipped,
// since they would cancel out.
void DragCursorFlag(Project* project, PlayListEntry* cursor, std::int32_t x)
{
    const Section& s = FirstTrack(project)->sections[Drag().cursor.section];
    const std::int32_t old = cursor->sourceStart;
    const RangeChange change = DragStoredCursor(project, cursor, XToSample(s, x));
    const std::int32_t now = cursor->sourceStart;
    if (now != old) {
        InvertCursorFlag(project, old);
        InvertCursorFlag(project, now);
    }
    DrawRangeChange(project, change);
}

// Sets the window of one section of the first track to first..last, copies it to every track and
// redraws the changed sections with their position bars. A negative index and a project without
// tracks do nothing.
void ZoomSection(Project* project, int index, std::int32_t first, std::int32_t last)
{
    SampleInfo* track = FirstTrack(project);
    if (!track || index < 0)
        return;
    Section& s = track->sections[index];
    s.first = first;
    s.last = last;
    CopySectionWindow(project, index);
    RedrawChangedSections(project, WithBars::Yes);
}

} // namespace

// Samples per pixel is the window length over the section width: a window 0..44100 over 441 pixels
// gives 100. A section of width zero yields 1.0 instead of a division by zero.
PointerPosition PointerAt(const Section& section, std::int32_t x, std::int32_t y)
{
    PointerPosition pointer;
    pointer.sample = XToSample(section, x);
    pointer.amplitude = YToAmplitude(section, y);
    pointer.samplesPerPixel =
        section.width > 0 ? static_cast<double>(section.last - section.first) / section.width : 1.0;
    return pointer;
}

void PressRangeMouse(Project* project, std::int32_t x, std::int32_t y, ShiftKey shift)
{
    // The session is reset and the marking's project recorded before the null check, so even a
    // press without a project ends a previous cursor drag and marking.
    DragSession& drag = Drag();
    drag.cursor = {};
    drag.marking.marking = false;
    drag.marking.moving = false;
    drag.markingProject = ProjectRef(project);
    if (!project)
        return;
    GrabCursorFlag(project, x, y, shift);
    drag.leftDrag = true;
    if (!project->IsVirtual()) {
        // Clicking a physical project's window activates it.
        if (gSystemLists)
            gSystemLists->activeProject = project;
        SetDragSource(project);
    }
    const Section* section = FindSectionAt(project, x, y);
    if (!section)
        return;
    const RangeChange change = PressMarking(drag.marking, project, PointerAt(*section, x, y));
    // A press inside the current range only prepares a move or resize (marking.moving), so nothing
    // changes on screen yet. Any other press has begun a new range, which is drawn and which the
    // media position then follows.
    if (!drag.marking.moving) {
        DrawRangeChange(project, change);
        FollowMediaPosition(project);
    }
}

void MoveRangeMouse(Project* project, std::int32_t x, std::int32_t y, ShiftKey shift)
{
    if (!project)
        return;
    // A grabbed cursor flag takes precedence over any marking on each move.
    if (PlayListEntry* cursor = DraggedCursor(project)) {
        DragCursorFlag(project, cursor, x);
        return;
    }
    // A marking belongs to the project it began in; when that one has been
    // closed in between, the marking is over.
    if (!Drag().marking.marking || !Drag().markingProject.Is(project))
        return;
    const Section* section = FindSectionAt(project, x, y);
    if (!section)
        return;
    DrawRangeChange(project, DragMarking(Drag().marking, project, PointerAt(*section, x, y), shift));
}

void ReleaseRangeMouse(Project* project)
{
    DragSession& drag = Drag();
    // A dropped cursor may take another place among the stored cursors, so all cursor strips are
    // drawn anew rather than inverting one flag.
    if (PlayListEntry* cursor = DraggedCursor(project)) {
        DrawRangeChange(project, DropStoredCursor(project, cursor));
        RedrawCursorStrips(project);
    }
    drag.cursor = {};
    // A release in another project than the marking's (its own was closed
    // in between) only ends the marking.
    const bool otherProject = !drag.markingProject.Empty() && !drag.markingProject.Is(project);
    drag.markingProject = {};
    if (!project || otherProject) {
        drag.marking.marking = false;
        drag.marking.moving = false;
        return;
    }
    // The status line is rewritten after the range change is drawn, and only while the project has
    // a device context.
    DrawRangeChange(project, ReleaseMarking(drag.marking, project));
    if (DeviceContext* dc = ProjectDc(project)) {
        DrawStatusLine(project);
        dc->Release();
    }
}

void DoubleClickRangeMouse(Project* project, std::int32_t x, std::int32_t y)
{
    const Section* section = project ? FindSectionAt(project, x, y) : nullptr;
    if (!section)
        return;
    const int index = FindSectionIndexAt(project, x, y);
    MarkedRange zoomTo;
    // On RangeToSection, zoomTo holds the range as it was before the double click, and the current
    // range is already the new one. The drawn change goes from zoomTo to the current range, and
    // the section then zooms to zoomTo's bounds.
    if (DoubleClickRange(project, PointerAt(*section, x, y), *section, zoomTo) == DoubleClickZoom::RangeToSection) {
        DrawRangeChange(project, {zoomTo, project->currentRange});
        ZoomSection(project, index, zoomTo.start, zoomTo.end);
        return;
    }
    // Otherwise the window widens by half its length on each side, clamped to the project. For
    // example, a window 2000..4000 in a project of length 4500 gives half = 1000 and a new window
    // 1000..4500.
    const std::int32_t half = (section->last - section->first) / 2;
    ZoomSection(project, index, std::max(section->first - half, 0), std::min(section->last + half, project->length));
}

bool LeftDragActive()
{
    return Drag().leftDrag;
}

void ClearLeftDrag()
{
    Drag().leftDrag = false;
}

const RangeMarking& CurrentRangeMarking()
{
    return Drag().marking;
}
