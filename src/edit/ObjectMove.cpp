/*
 * Carries out right-button drags of objects. The view calls GrabObject on the press. For each
 * pointer step it calls SnapDragTarget, then DragDelta, then MoveSelectedObjects, which limits the
 * step through LimitStartDelta and LimitTrackDelta and applies StepObject to each movable object.
 * On release it calls FinishObjectMove. Only selected, unlocked objects (Movable) ever change.
 */
#include "edit/ObjectMove.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/ObjectActions.h"
#include "edit/ObjectArrangement.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"
#include "project/Raster.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace twr {

namespace {

bool Movable(const PlayListEntry* object)
{
    return (object->flags & kObjectSelected) && !(object->flags & kObjectLocked);
}

SampleIndex SmallestMovableStart(Project* project)
{
    // Returns the largest value when nothing is movable. LimitStartDelta reads that value as "no
    // limit".
    SampleIndex smallest = std::numeric_limits<SampleIndex>::max();
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (Movable(object))
                smallest = std::min(smallest, object->start);
        }
    }
    return smallest;
}

bool ObjectRaster(const Project* project)
{
    return project->rasterOn && project->rasterKind == static_cast<std::int32_t>(RasterKind::Objects);
}

void ShowSourceWindow(PlayListEntry* object)
{
    if (object->sourceProject)
        ActivateStoredRange(object->sourceProject, object);
}

// One object's part of a step; false when the step would break its rules.
bool StepObject(PlayListEntry* object, const MoveStep& step)
{
    const SampleIndex d = step.delta;
    switch (step.mode) {
    case DragMode::Move:
        object->start += d;
        object->end += d;
        return true;
    case DragMode::StartHandle:
        // sourceStart must stay above 0, and the stretch between the fades must keep a positive
        // length. The hotspot moves against d, so the sync point stays on the same timeline
        // sample.
        if (!(object->sourceStart + d > 0 && object->start + object->fadeIn + d < object->end - object->fadeOut))
            return false;
        object->start += d;
        object->sourceStart += d;
        if (object->hotspot != 0)
            object->hotspot -= d;
        ShowSourceWindow(object);
        return true;
    case DragMode::EndHandle: {
        // Without a source track the source length is 0, so every end trim is refused.
        const SampleIndex sourceLength = object->sourceTrack ? object->sourceTrack->length : 0;
        if (!(object->sourceEnd + d < sourceLength &&
              object->end - object->fadeOut + d > object->start + object->fadeIn))
            return false;
        object->end += d;
        object->sourceEnd += d;
        ShowSourceWindow(object);
        return true;
    }
    case DragMode::FadeInHandle:
        // Dragging the fade-in handle right lengthens the fade-in. The fade may grow until it
        // meets the fade-out.
        if (!(object->fadeIn + d >= 0 && object->start + object->fadeIn + d <= object->end - object->fadeOut))
            return false;
        object->fadeIn += d;
        return true;
    case DragMode::FadeOutHandle:
        // Dragging the fade-out handle right shortens the fade-out; dragging it left lengthens it.
        if (!(object->fadeOut - d >= 0 && object->end - object->fadeOut + d >= object->start + object->fadeIn))
            return false;
        object->fadeOut -= d;
        return true;
    case DragMode::VolumeHandle:
        // The volume is set as given, with no check.
        object->volume = step.volume;
        return true;
    }
    return false;
}

} // namespace

void GrabObject(Project* project, PlayListEntry* object, ShiftKey shift)
{
    if (!project || !object)
        return;
    if (shift == ShiftKey::Up)
        DeselectAllObjects(project);
    ShowSourceWindow(object);
    SelectObjectWithGroup(project, object);
}

SelectedTracks SelectedUnlockedTracks(Project* project)
{
    SelectedTracks tracks;
    std::int32_t index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (!Movable(object))
                continue;
            // The index counts every track, including tracks with no objects. One movable object
            // is enough for a track, hence the break.
            if (tracks.lowest < 0)
                tracks.lowest = index;
            tracks.highest = index;
            break;
        }
        ++index;
    }
    return tracks;
}

SampleIndex SnapDragTarget(Project* project, SampleIndex anchor, SampleIndex hotspotOffset, double samplesPerPixel)
{
    if (!project || !project->rasterOn)
        return anchor;
    // The sync point snaps, and the offset is subtracted again so that the result is an anchor
    // position.
    const SampleIndex point = anchor + hotspotOffset;
    if (!ObjectRaster(project))
        return SnapToGrid(point, project->rasterStep, project->rasterOffset) - hotspotOffset;
    const SampleIndex border = NearestObjectBorder(project, point, SnapBorders::SkipSelected);
    // A non-positive scale is treated as 1 sample per pixel. For example, a border at 1100, a
    // point at 1040 and 2 samples per pixel give 30 pixels.
    const double pixels = static_cast<double>(std::llabs(static_cast<std::int64_t>(border) - point)) /
                          (samplesPerPixel > 0.0 ? samplesPerPixel : 1.0);
    return pixels < kObjectSnapPixels ? border - hotspotOffset : anchor;
}

SampleIndex DragDelta(DragMode mode, const PlayListEntry* grabbed, SampleIndex anchor, SampleIndex target)
{
    switch (mode) {
    case DragMode::VolumeHandle:
        return 0;
    case DragMode::FadeInHandle:
        // Fade handles follow the raw anchor. For example, start 1000, fade-in 200 and anchor 1250
        // give a delta of 50.
        return anchor - (grabbed->start + grabbed->fadeIn);
    case DragMode::FadeOutHandle:
        return anchor - (grabbed->end - grabbed->fadeOut);
    case DragMode::EndHandle:
        return target - grabbed->end;
    case DragMode::StartHandle:
    case DragMode::Move:
        return target - grabbed->start;
    }
    return 0;
}

SampleIndex LimitStartDelta(Project* project, SampleIndex delta)
{
    if (!project)
        return 0;
    const SampleIndex smallest = SmallestMovableStart(project);
    // For example, a smallest start of 300 and a delta of -500 return -300, putting the leftmost
    // object at 0. With object-border raster the result is 0 instead.
    if (smallest == std::numeric_limits<SampleIndex>::max() || static_cast<std::int64_t>(smallest) + delta >= 0)
        return delta;
    return ObjectRaster(project) ? 0 : -smallest;
}

std::int32_t LimitTrackDelta(Project* from, Project* to, std::int32_t trackDelta)
{
    const SelectedTracks tracks = SelectedUnlockedTracks(from);
    if (tracks.lowest < 0 || !to)
        return 0;
    // For example, selection tracks 1 to 3 and a 6-track target allow -1 to 2. The max keeps the
    // upper bound from falling below the lower one when the target has fewer tracks, which
    // std::clamp requires.
    return std::clamp(trackDelta, -tracks.lowest, std::max(-tracks.lowest, to->trackCount - 1 - tracks.highest));
}

std::int32_t MoveSelectedObjects(Project* from, Project* to, const MoveStep& step)
{
    if (!from || !to)
        return 0;
    MoveStep limited = step;
    if (step.mode == DragMode::Move || step.mode == DragMode::StartHandle)
        limited.delta = LimitStartDelta(from, step.delta);
    // Only move steps change tracks; every other mode keeps its track step at 0.
    limited.trackDelta = step.mode == DragMode::Move ? LimitTrackDelta(from, to, step.trackDelta) : 0;
    // Volume steps leave the lists alone. Every other mode unlinks and relinks, including fade
    // steps, which change no start.
    const bool relinks = step.mode != DragMode::VolumeHandle;
    // Every moved object leaves its list before any is linked again, so an
    // object moved to a later track is not stepped twice.
    std::vector<std::vector<PlayListEntry*>> taken;
    std::int32_t changed = 0;
    // `taken` gets one entry per track of `from`, in order, so its index is the source track
    // index.
    for (SampleInfo* track : Nodes<SampleInfo>(from->tracks)) {
        taken.emplace_back();
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (!Movable(object))
                continue;
            if (relinks) {
                UnlinkObject(track, object);
                taken.back().push_back(object);
            }
            // An object whose step is refused is still relinked, but it is not counted.
            changed += StepObject(object, limited) ? 1 : 0;
        }
    }
    for (std::size_t index = 0; index < taken.size(); ++index) {
        SampleInfo* destination = ProjectTrack(to, static_cast<std::int32_t>(index) + limited.trackDelta);
        // With no such track in `to`, the object returns to its own track in `from`.
        if (!destination)
            destination = ProjectTrack(from, static_cast<std::int32_t>(index));
        for (PlayListEntry* object : taken[index])
            LinkObjectByStart(destination, object);
    }
    return changed;
}

bool FinishObjectMove(Project* project, Project* dragStart, std::uint32_t movedTracks)
{
    if (!project)
        return false;
    const ProjectChangeScope scope;
    const bool grew = GrowToFitObjects(project);
    MarkArrangementChanged(project);
    MarkObjectsChanged(project, movedTracks);
    // Objects taken from another virtual project mark every track of that project, and this
    // project takes its sample rate.
    if (dragStart && dragStart != project) {
        MarkArrangementChanged(dragStart);
        MarkObjectsChanged(dragStart, kAllTracks);
        if (project->sampleRate != dragStart->sampleRate)
            MarkProjectChanged(project, ProjectChangeFlags::Title);
        project->sampleRate = dragStart->sampleRate;
    }
    return grew;
}

} // namespace twr
