/*
 * Drives the right-button mouse on the objects of a virtual project: a press hit-tests the
 * pointer, grabs the object and fills the object part of the shared drag session, each move shifts
 * the selection one step, and the release commits the arrangement and saves an undo state. The
 * session holds the grabbed object's serial and project references, which every later event
 * resolves again. The move outline is inverted drawing: the press draws it, each move inverts it
 * off before the step and on again after it, and the redraw done by the finished move removes it.
 */
#include "view/ObjectMouse.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/Section.h"
#include "core/SystemLists.h"
#include "edit/ObjectActions.h"
#include "edit/ObjectArrangement.h"
#include "edit/ObjectCommands.h"
#include "edit/PlayListEntryOps.h"
#include "edit/VirtualUndo.h"
#include "project/Project.h"
#include "project/RangeList.h"
#include "view/CChildFrame.h"
#include "view/DeviceContext.h"
#include "view/DragSession.h"
#include "view/DropPreview.h"
#include "view/ObjectDrawing.h"
#include "view/OpenProjects.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindows.h"
#include "view/RangeDrawing.h"
#include "view/RangeMouse.h"
#include "view/ViewGeometry.h"

#include <QMdiArea>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace twr;

namespace {

// Handle zones reach this many pixels into the object.
constexpr std::int32_t kHandleReach = 8;

ObjectDrag& Obj()
{
    return CurrentDragSession().object;
}

// What a running object drag refers to, looked up for the current event.
struct LiveDrag {
    // current is the project the drag is in now and start the one it began in; they differ once
    // the selection has moved into another project.
    Project* current = nullptr;
    Project* start = nullptr;
    PlayListEntry* grabbed = nullptr;
};

bool Movable(const PlayListEntry* object)
{
    return (object->flags & kObjectSelected) && !(object->flags & kObjectLocked);
}

// Zones are checked in the order start, fade-in, end, fade-out, volume, and the first match wins;
// start and end lie in the lowest 8 rows of the band, the others less than 8 rows below the volume
// line. The volume handle sits mid-way across the visible stretch from the fade-in end to the
// earlier of the fade-out start and the next object's start: start 1000, fadeIn 200, end 5000,
// fadeOut 400, next at 4000 and window 0..10000 give the middle of 1200 and 4000, sample 2600.
DragMode HandleZone(PlayListEntry* object, const Section& s, std::int32_t x, std::int32_t y)
{
    const PlayListEntry* next = static_cast<PlayListEntry*>(NextNode(object));
    const std::int32_t b = s.top + s.height;
    const std::int32_t xs = SampleToX(s, object->start);
    const std::int32_t xi = SampleToX(s, object->start + object->fadeIn);
    const std::int32_t xe = SampleToX(s, object->end);
    const std::int32_t xo = SampleToX(s, object->end - object->fadeOut);
    const std::int32_t yv = AmplitudeToY(s, VolumeAmplitude(object->volume));
    const std::int32_t fadeOutStart = object->end - object->fadeOut;
    const std::int32_t fo = next ? std::min(fadeOutStart, next->start) : fadeOutStart;
    const std::int32_t a = std::max(object->start + object->fadeIn, s.first);
    const std::int32_t c = std::min(s.last, fo);
    const std::int32_t xm = SampleToX(s, a + (c - a) / 2);
    if (x - xs < kHandleReach && b - y < kHandleReach)
        return DragMode::StartHandle;
    if (x - xi < kHandleReach && y - yv < kHandleReach)
        return DragMode::FadeInHandle;
    if (xe - x < kHandleReach && b - y < kHandleReach)
        return DragMode::EndHandle;
    if (xo - x >= 0 && xo - x < kHandleReach && y - yv < kHandleReach)
        return DragMode::FadeOutHandle;
    if (x - xm >= 0 && x - xm < kHandleReach && y - yv < kHandleReach)
        return DragMode::VolumeHandle;
    return DragMode::Move;
}

// The sample the drag follows: the fade-in end, fade-out start or end for those handles and the
// start otherwise; each move adds the pointer's motion to it before snapping.
std::int32_t AnchorOf(const PlayListEntry* object, DragMode mode)
{
    switch (mode) {
    case DragMode::FadeInHandle:
        return object->start + object->fadeIn;
    case DragMode::FadeOutHandle:
        return object->end - object->fadeOut;
    case DragMode::EndHandle:
        return object->end;
    case DragMode::Move:
    case DragMode::StartHandle:
    case DragMode::VolumeHandle:
        break;
    }
    return object->start;
}

// Tracks (by index) holding selected objects.
void NoteSelectedTracks(Project* project, std::array<bool, kMaxDragTracks>& tracks)
{
    tracks.fill(false);
    int index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if ((object->flags & kObjectSelected) && index < kMaxDragTracks) {
                tracks[static_cast<std::size_t>(index)] = true;
                break;
            }
        }
        ++index;
    }
}

// The tracks noted in either set as a track mask.
std::uint32_t NotedTracks(const std::array<bool, kMaxDragTracks>& a, const std::array<bool, kMaxDragTracks>& b)
{
    // A track is in the mask when it held a selection before or after the drag.
    std::uint32_t tracks = 0;
    for (int t = 0; t < kMaxDragTracks; ++t) {
        const auto index = static_cast<std::size_t>(t);
        if (a[index] || b[index])
            tracks |= TrackBit(t);
    }
    return tracks;
}

// The source window of the object is shown in its source project.
void ShowSourceWindow(Project* source, const MarkedRange& before)
{
    if (ProjectIsOpen(source))
        DrawRangeChange(source, {before, source->currentRange});
}

// Ctrl held: the selection is duplicated (originals stay where they are)
// and the clone of the grabbed object is dragged. The duplication marks the
// objects changed, so the clones are drawn with their marks.
PlayListEntry* DuplicateForDrag(Project* project, PlayListEntry* object)
{
    // Without a change the original stays the grabbed object. The clone is taken as the node right
    // after the original and used only while it is selected.
    if (DuplicateObjects(project) != ObjectEdit::Changed)
        return object;
    auto* clone = static_cast<PlayListEntry*>(NextNode(object));
    SaveVirtualUndo(project);
    return clone && (clone->flags & kObjectSelected) ? clone : object;
}

// Trimming an object shows its new source window in the source project;
// the ranges of the physical projects are noted before a step and their
// changes drawn after it.
std::vector<std::pair<Project*, MarkedRange>> PhysicalRanges()
{
    // Pairs with DrawSourceRangeChanges: a snapshot of every physical project's range, empty when
    // there are no system lists, whose changes are drawn after the step.
    std::vector<std::pair<Project*, MarkedRange>> ranges;
    if (gSystemLists) {
        for (Project* project : Nodes<Project>(gSystemLists->physicalProjects))
            ranges.emplace_back(project, project->currentRange);
    }
    return ranges;
}

void DrawSourceRangeChanges(const std::vector<std::pair<Project*, MarkedRange>>& before)
{
    for (const auto& [project, range] : before)
        DrawRangeChange(project, {range, project->currentRange});
}

// The drag's projects and grabbed object; the drag ends (and nothing is
// returned) when one of them has gone since the last event.
std::optional<LiveDrag> ResolveDrag()
{
    ObjectDrag& drag = Obj();
    if (!drag.active)
        return std::nullopt;
    LiveDrag live{drag.current.Get(), drag.start.Get(), nullptr};
    live.grabbed = FindObjectBySerial(live.current, drag.grabbed);
    // A missing project or object resets the whole drag state, so later moves and the release do
    // nothing until a new press.
    if (!live.current || !live.start || !live.grabbed) {
        drag = ObjectDrag{};
        return std::nullopt;
    }
    return live;
}

} // namespace

ObjectHit HitTestObject(Project* project, std::int32_t x, std::int32_t y)
{
    ObjectHit hit;
    if (!project)
        return hit;
    // Any miss of track, Section or object leaves the empty hit: no object and track -1.
    const std::int32_t track = FindTrackAt(project, x, y);
    const Section* section = FindSectionAt(project, x, y);
    SampleInfo* info = ProjectTrack(project, track);
    if (!section || !info)
        return hit;
    PlayListEntry* object = ObjectAt(info, XToSample(*section, x));
    if (!object)
        return hit;
    hit.object = object;
    hit.track = track;
    hit.mode = HandleZone(object, *section, x, y);
    return hit;
}

void PressObjectMouse(Project* project, std::int32_t x, std::int32_t y, ShiftKey shift, ControlKey control)
{
    if (!project)
        return;
    // A physical project only becomes the active project and the drag source; no object drag
    // starts.
    if (!project->IsVirtual()) {
        if (gSystemLists)
            gSystemLists->activeProject = project;
        SetDragSource(project);
        return;
    }
    ClearLeftDrag();
    ObjectDrag& drag = Obj();
    drag = ObjectDrag{};
    const ObjectHit hit = HitTestObject(project, x, y);
    if (!hit.object) {
        DeselectAllObjects(project);
        RefreshObjectMarks(project);
        return;
    }
    PlayListEntry* object = hit.object;
    Project* source = object->sourceProject;
    // The source range is noted before the grab so only its change is drawn afterwards; a closed
    // source gets an empty range.
    const MarkedRange before = ProjectIsOpen(source) ? source->currentRange : MarkedRange{};
    GrabObject(project, object, shift);
    ShowSourceWindow(source, before);
    RefreshObjectMarks(project);
    if (control == ControlKey::Down)
        object = DuplicateForDrag(project, object);

    const Section* section = FindSectionAt(project, x, y);
    drag.mode = hit.mode;
    drag.grabbed = object->serial;
    drag.grabbedTrack = hit.track;
    drag.anchor = AnchorOf(object, hit.mode);
    drag.lastPointer = section ? XToSample(*section, x) : object->start;
    // The outline is drawn before the drag becomes active, since each move inverts it off first
    // and so needs it on the screen.
    DrawMoveOutline(project);
    drag.active = true;
    drag.current = ProjectRef(project);
    drag.start = ProjectRef(project);
    NoteSelectedTracks(project, drag.tracksBefore);
    drag.tracksAfter.fill(false);
}

void MoveObjectMouse(Project* project, std::int32_t x, std::int32_t y)
{
    if (!project || !project->IsVirtual())
        return;
    const std::optional<LiveDrag> live = ResolveDrag();
    if (!live)
        return;
    const std::int32_t track = FindTrackAt(project, x, y);
    const Section* section = FindSectionAt(project, x, y);
    if (track < 0 || !section)
        return;
    ObjectDrag& drag = Obj();
    Project* current = live->current;
    DrawMoveOutline(current);

    PlayListEntry* grabbed = live->grabbed;
    const std::int32_t p = XToSample(*section, x);
    // The anchor takes the raw pointer motion: lastPointer 1000 and p 1250 move it by 250, and
    // snapping works from the anchor without changing it.
    drag.anchor += p - drag.lastPointer;
    const std::int32_t hotspot = drag.mode == DragMode::Move ? grabbed->hotspot : 0;
    // A window of 44100 samples over 441 pixels gives 100 samples per pixel; a zero width falls
    // back to 1.
    const double samplesPerPixel =
        section->width > 0 ? static_cast<double>(section->last - section->first) / section->width : 1.0;
    const std::int32_t target = SnapDragTarget(project, drag.anchor, hotspot, samplesPerPixel);

    // With the grabbed object locked nothing moves, lastPointer and the drag's project stay, and
    // the outline is drawn back in its old place.
    if (!(grabbed->flags & kObjectLocked)) {
        MoveStep step;
        step.mode = drag.mode;
        step.delta = DragDelta(drag.mode, grabbed, drag.anchor, target);
        step.trackDelta =
            drag.mode == DragMode::Move ? LimitTrackDelta(current, project, track - drag.grabbedTrack) : 0;
        if (drag.mode == DragMode::VolumeHandle) {
            // Turns the amplitude under the pointer back into the stored 0..65535 volume, the
            // inverse of VolumeAmplitude: amplitude 0 gives 32768.
            step.volume = YToAmplitude(*section, y) + 32768;
            grabbed->volume = step.volume;
        }
        // When the pointer has entered another virtual project, that project's selection is
        // cleared and its marks refreshed before the step moves objects into it.
        if (project != current) {
            DeselectAllObjects(project);
            RefreshObjectMarks(project);
        }
        const bool trims = drag.mode == DragMode::StartHandle || drag.mode == DragMode::EndHandle;
        const auto sourceRanges = trims ? PhysicalRanges() : std::vector<std::pair<Project*, MarkedRange>>{};
        MoveSelectedObjects(current, project, step);
        DrawSourceRangeChanges(sourceRanges);
        // The grabbed track follows the step so the next track delta is measured from the new
        // track; the drag now belongs to the project under the pointer.
        drag.grabbedTrack += step.trackDelta;
        drag.moved = true;
        drag.lastPointer = p;
        drag.current = ProjectRef(project);
        current = project;
    }
    DrawMoveOutline(current);
}

void ReleaseObjectMouse()
{
    const std::optional<LiveDrag> live = ResolveDrag();
    if (!live)
        return;
    ObjectDrag& drag = Obj();
    drag.active = false;
    Project* project = live->current;
    if (!drag.moved) {
        DrawMoveOutline(project);
        return;
    }
    NoteSelectedTracks(project, drag.tracksAfter);
    // The starting project is passed only when the selection left it for another project.
    Project* start = live->start != project ? live->start : nullptr;
    // The move marks the tracks the selection left and reached (and the
    // project it came from), whose redraw also removes the outlines.
    FinishObjectMove(project, start, NotedTracks(drag.tracksBefore, drag.tracksAfter));
    SaveVirtualUndo(project);
}

// The object's stored window becomes the source project's current range and the change is drawn;
// the source's frame is then restored from minimised or maximised, raised and made the active
// subwindow.
void ShowObjectSource(Project* project, std::int32_t x, std::int32_t y)
{
    Obj().moved = false;
    const ObjectHit hit = HitTestObject(project, x, y);
    if (!hit.object)
        return;
    Project* source = hit.object->sourceProject;
    if (!ProjectIsOpen(source))
        return;
    const MarkedRange before = source->currentRange;
    ActivateStoredRange(source, hit.object);
    ShowSourceWindow(source, before);
    if (CChildFrame* frame = ProjectFrame(source)) {
        frame->showNormal();
        frame->raise();
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
}

void DrawMoveOutline(Project* project)
{
    ObjectDrag& drag = Obj();
    // The bounds are reset first, so they stay -1 when there is no device context or no selected
    // unlocked object.
    drag.lowestTrack = -1;
    drag.highestTrack = -1;
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    int index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (!Movable(object))
                continue;
            if (drag.lowestTrack < 0)
                drag.lowestTrack = index;
            drag.highestTrack = index;
            // Sections past kMaxSections are skipped even when sectionCount is larger.
            for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
                if (ObjectVisibleIn(object, track->sections[j]))
                    InvertFadeOutline(project, track->sections[j], *object);
            }
        }
        ++index;
    }
    dc->Release();
}
