#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct PlayListEntry;
struct Project;
struct SampleInfo;

// Making objects from the marked range of the active (physical) project:
// the command "New Object" and the drop of a range into a virtual project.
// User-interface thread only.

// What a new object plays and where: the window [sourceStart, sourceEnd) of
// a physical project's track, at `position` of the virtual track.
struct ObjectPlacement {
    Project* sourceProject = nullptr;
    SampleInfo* sourceTrack = nullptr;
    SampleIndex sourceStart = 0;
    SampleIndex sourceEnd = 0;
    SampleIndex position = 0;
};

// Makes one object on the track as every object-making command does: it
// plays the placement's window from `position` on, is linked before the
// objects of the same start, holds one use of the source track and has the
// pool's initial values otherwise (no name, group, fades or flags, unity
// volume). Null after "No PlaylistEntry" when the pool is exhausted.
PlayListEntry* PlaceObject(SampleInfo* track, const ObjectPlacement& placement);

struct CreatedObjects {
    std::int32_t count = 0; // objects made
    bool grew = false;      // the project grew to take them
};

// Tracks of the target that a drop at firstTrack fills: one object per track
// of the source, as far as the target has tracks.
struct DropTracks {
    std::int32_t first = 0;
    std::int32_t count = 0;
};
DropTracks DropTrackSpan(const Project* target, const Project* source, std::int32_t firstTrack);

// One object per track of the active project, from its selected stored range
// (bounds, colour, name) or else from its current range (named "Region n"),
// at `position` on tracks firstTrack, firstTrack + 1, ... of the virtual
// project, grouped under the smallest free group number when the source has
// several tracks. The project takes the source's sample rate and grows to
// 5/4 of the largest end when objects pass its end. Messages: "Nur bei
// virtuellem Projekt", "No active project!", "No range marked !" (an empty
// source window), "No PlaylistEntry" (objects made so far stay; no change is
// counted then). The tracks that got objects are marked changed, and the
// length when the project grew.
CreatedObjects CreateObjects(Project* project, SampleIndex position, std::int32_t firstTrack);
// "New Object": at the current range's start, from track 0. Records no undo.
CreatedObjects NewObject(Project* project);
// Completes a drop into the target: its selected range is cleared, then
// CreateObjects. The view records SaveVirtualUndo(target) afterwards.
CreatedObjects DropRangeObjects(Project* target, SampleIndex position, std::int32_t firstTrack);

} // namespace twr
