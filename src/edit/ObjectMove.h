#pragma once

#include "core/Types.h"
#include "project/MarkedRangeOps.h"
#include "project/ProjectChanges.h"

#include <cstdint>

namespace twr {

struct PlayListEntry;
struct Project;

// The model side of dragging objects with the right button: moving the
// selection within and between tracks and virtual projects, trimming start
// and end, dragging the fade and volume handles. The view hit-tests, keeps
// the drag state and draws the outlines; these functions change the objects.
// Locked or unselected objects never change. User-interface thread only.

// A right press on an object: without Shift every other object is
// deselected first; the object's source window is shown in its source
// project (which becomes the active project, the object its selected range);
// the object and its group are selected. The view refreshes the marks.
void GrabObject(Project* project, PlayListEntry* object, ShiftKey shift);

enum class DragMode { Move, StartHandle, EndHandle, FadeInHandle, FadeOutHandle, VolumeHandle };

// Lowest and highest track index holding selected unlocked objects (-1, -1
// when there are none).
struct SelectedTracks {
    std::int32_t lowest = -1;
    std::int32_t highest = -1;
};
SelectedTracks SelectedUnlockedTracks(Project* project);

// Where the dragged anchor lands with the project's raster: the grabbed
// object's sync point (hotspotOffset, 0 in handle modes) snaps, to object
// borders other than the selected objects' within 10 pixels or to the grid.
SampleIndex SnapDragTarget(Project* project, SampleIndex anchor, SampleIndex hotspotOffset, double samplesPerPixel);
// The step of the grabbed object for a pointer at `anchor` (raw) and `target`
// (snapped): fade handles follow the anchor, start, end and move the target.
SampleIndex DragDelta(DragMode mode, const PlayListEntry* grabbed, SampleIndex anchor, SampleIndex target);
// A start-moving delta (move, start handle) limited so no selected object
// starts before 0: with object-border snapping such a step is dropped,
// otherwise the leftmost object stops at 0.
SampleIndex LimitStartDelta(Project* project, SampleIndex delta);
// A track step limited so that the selection of `from` stays within the
// tracks of `to`.
std::int32_t LimitTrackDelta(Project* from, Project* to, std::int32_t trackDelta);

struct MoveStep {
    DragMode mode = DragMode::Move;
    SampleIndex delta = 0;       // samples
    std::int32_t trackDelta = 0; // move mode only
    std::int32_t volume = 0;     // volume handle: the new volume of all
};
// One move step of every selected unlocked object of `from` into `to` (the
// same project or another virtual project). Start and move deltas are
// limited at 0 and track steps to existing tracks; a trim or fade step that
// would break an object's rules leaves that object alone. The trimmed
// object's new source window is shown in its source project. Returns the
// number of objects changed.
std::int32_t MoveSelectedObjects(Project* from, Project* to, const MoveStep& step);

// After the release of a drag that moved something: the project grows to
// 5/4 of the largest end when objects passed its end (true when it grew),
// the change is counted, and objects taken from another virtual project make
// that one count a change and give this one its sample rate. The objects of
// movedTracks (the tracks that held the selection before or after the drag)
// are marked changed, and every track of the project the objects left.
bool FinishObjectMove(Project* project, Project* dragStart, std::uint32_t movedTracks = kAllTracks);

} // namespace twr
