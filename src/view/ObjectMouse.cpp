#include "view/ObjectMouse.h"

#include "app/CChildFrame.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/Section.h"
#include "core/SystemLists.h"
#include "edit/ObjectActions.h"
#include "edit/ObjectArrangement.h"
#include "edit/ObjectCommands.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"
#include "project/RangeList.h"
#include "view/DeviceContext.h"
#include "view/DropPreview.h"
#include "view/ObjectDrawing.h"
#include "view/OpenProjects.h"
#include "view/ProjectDrawing.h"
#include "view/RangeDrawing.h"
#include "view/RangeMouse.h"
#include "view/ViewGeometry.h"
#include "view/VirtualUndoHook.h"

#include <QMdiArea>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Handle zones reach this many pixels into the object.
constexpr std::int32_t kHandleReach = 8;

ObjectDragState gDrag;

bool Movable(const PlayListEntry* object)
{
    return (object->flags & kObjectSelected) && !(object->flags & kObjectLocked);
}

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

// The lowest track index noted in either set, -1 for none.
int FirstNoted(const std::array<bool, kMaxDragTracks>& a, const std::array<bool, kMaxDragTracks>& b)
{
    for (int t = 0; t < kMaxDragTracks; ++t) {
        const auto index = static_cast<std::size_t>(t);
        if (a[index] || b[index])
            return t;
    }
    return -1;
}

// The source window of the object is shown in its source project.
void ShowSourceWindow(Project* source, const MarkedRange& before)
{
    if (ProjectIsOpen(source))
        DrawRangeChange(source, {before, source->currentRange});
}

// Ctrl held: the selection is duplicated (originals stay where they are)
// and the clone of the grabbed object is dragged.
PlayListEntry* DuplicateForDrag(Project* project, PlayListEntry* object)
{
    if (DuplicateObjects(project) != ObjectEdit::Changed)
        return object;
    PlayListEntry* clone = static_cast<PlayListEntry*>(NextNode(object));
    // The clones lie on their originals: redrawing their tracks shows the
    // clones' marks and sets the screen bits anew.
    std::array<bool, kMaxDragTracks> tracks{};
    NoteSelectedTracks(project, tracks);
    RedrawTracksFrom(project, FirstNoted(tracks, tracks));
    RecordVirtualUndo(project);
    return clone && (clone->flags & kObjectSelected) ? clone : object;
}

// Trimming an object shows its new source window in the source project;
// the ranges of the physical projects are noted before a step and their
// changes drawn after it.
std::vector<std::pair<Project*, MarkedRange>> PhysicalRanges()
{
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

bool DragStillValid()
{
    if (!gDrag.active)
        return false;
    if (!ProjectIsOpen(gDrag.current) || !ProjectIsOpen(gDrag.start) ||
        TrackOfObject(gDrag.current, gDrag.grabbed) < 0) {
        gDrag.active = false;
        return false;
    }
    return true;
}

void RedrawNotedTracks(Project* project)
{
    RedrawTracksFrom(project, FirstNoted(gDrag.tracksBefore, gDrag.tracksAfter));
}

} // namespace

ObjectHit HitTestObject(Project* project, std::int32_t x, std::int32_t y)
{
    ObjectHit hit;
    if (!project)
        return hit;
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
    if (!project->IsVirtual()) {
        if (gSystemLists)
            gSystemLists->activeProject = project;
        SetDragSource(project);
        return;
    }
    ClearLeftDrag();
    gDrag.moved = false;
    const ObjectHit hit = HitTestObject(project, x, y);
    if (!hit.object) {
        DeselectAllObjects(project);
        RefreshObjectMarks(project);
        gDrag.active = false;
        return;
    }
    PlayListEntry* object = hit.object;
    Project* source = object->sourceProject;
    const MarkedRange before = ProjectIsOpen(source) ? source->currentRange : MarkedRange{};
    GrabObject(project, object, shift);
    ShowSourceWindow(source, before);
    RefreshObjectMarks(project);
    if (control == ControlKey::Down)
        object = DuplicateForDrag(project, object);

    const Section* section = FindSectionAt(project, x, y);
    gDrag.mode = hit.mode;
    gDrag.grabbed = object;
    gDrag.grabbedTrack = hit.track;
    gDrag.anchor = AnchorOf(object, hit.mode);
    gDrag.lastPointer = section ? XToSample(*section, x) : object->start;
    DrawMoveOutline(project);
    gDrag.active = true;
    gDrag.current = project;
    gDrag.start = project;
    NoteSelectedTracks(project, gDrag.tracksBefore);
    gDrag.tracksAfter.fill(false);
}

void MoveObjectMouse(Project* project, std::int32_t x, std::int32_t y)
{
    if (!project || !project->IsVirtual() || !DragStillValid())
        return;
    const std::int32_t track = FindTrackAt(project, x, y);
    const Section* section = FindSectionAt(project, x, y);
    if (track < 0 || !section)
        return;
    DrawMoveOutline(gDrag.current);

    PlayListEntry* grabbed = gDrag.grabbed;
    const std::int32_t p = XToSample(*section, x);
    gDrag.anchor += p - gDrag.lastPointer;
    const std::int32_t hotspot = gDrag.mode == DragMode::Move ? grabbed->hotspot : 0;
    const double samplesPerPixel =
        section->width > 0 ? static_cast<double>(section->last - section->first) / section->width : 1.0;
    const std::int32_t target = SnapDragTarget(project, gDrag.anchor, hotspot, samplesPerPixel);

    if (!(grabbed->flags & kObjectLocked)) {
        MoveStep step;
        step.mode = gDrag.mode;
        step.delta = DragDelta(gDrag.mode, grabbed, gDrag.anchor, target);
        step.trackDelta =
            gDrag.mode == DragMode::Move ? LimitTrackDelta(gDrag.current, project, track - gDrag.grabbedTrack) : 0;
        if (gDrag.mode == DragMode::VolumeHandle) {
            step.volume = YToAmplitude(*section, y) + 32768;
            grabbed->volume = step.volume;
        }
        if (project != gDrag.current) {
            DeselectAllObjects(project);
            RefreshObjectMarks(project);
        }
        const bool trims = gDrag.mode == DragMode::StartHandle || gDrag.mode == DragMode::EndHandle;
        const auto sourceRanges = trims ? PhysicalRanges() : std::vector<std::pair<Project*, MarkedRange>>{};
        MoveSelectedObjects(gDrag.current, project, step);
        DrawSourceRangeChanges(sourceRanges);
        gDrag.grabbedTrack += step.trackDelta;
        gDrag.moved = true;
        gDrag.lastPointer = p;
        gDrag.current = project;
    }
    DrawMoveOutline(gDrag.current);
}

void ReleaseObjectMouse()
{
    if (!DragStillValid())
        return;
    gDrag.active = false;
    Project* project = gDrag.current;
    if (!gDrag.moved) {
        DrawMoveOutline(project);
        return;
    }
    NoteSelectedTracks(project, gDrag.tracksAfter);
    Project* start = gDrag.start != project ? gDrag.start : nullptr;
    if (FinishObjectMove(project, start))
        RedrawProject(project);
    else
        RedrawNotedTracks(project);
    RecordVirtualUndo(project);
    if (start)
        RedrawProject(start);
}

void ShowObjectSource(Project* project, std::int32_t x, std::int32_t y)
{
    gDrag.moved = false;
    const ObjectHit hit = HitTestObject(project, x, y);
    if (!hit.object)
        return;
    Project* source = hit.object->sourceProject;
    if (!ProjectIsOpen(source))
        return;
    const MarkedRange before = source->currentRange;
    ActivateStoredRange(source, hit.object);
    ShowSourceWindow(source, before);
    if (auto* frame = static_cast<CChildFrame*>(source->frame)) {
        frame->showNormal();
        frame->raise();
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
}

void DrawMoveOutline(Project* project)
{
    gDrag.lowestTrack = -1;
    gDrag.highestTrack = -1;
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    int index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (!Movable(object))
                continue;
            if (gDrag.lowestTrack < 0)
                gDrag.lowestTrack = index;
            gDrag.highestTrack = index;
            for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
                if (ObjectVisibleIn(object, track->sections[j]))
                    InvertFadeOutline(project, track->sections[j], *object);
            }
        }
        ++index;
    }
    dc->Release();
}
