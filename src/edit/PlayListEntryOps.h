#pragma once

#include "core/Types.h"

namespace twr {

struct MinNode;
struct PlayListEntry;
struct SampleInfo;

// The objects of a virtual project's track and the four primitives that make
// new ones. Every object holds one use of its sourceTrack; every primitive
// keeps 0 <= fadeIn <= end - start, 0 <= fadeOut <= end - start - fadeIn and
// sourceEnd - sourceStart == end - start. Entries come from the PlayListEntry
// pool; the track owns the objects in its list. User-interface thread only.

// Links an object into the track's list behind `after` (null: first) and
// counts it. The object's use of its source is the caller's.
void LinkObject(SampleInfo* track, PlayListEntry* object, PlayListEntry* after);
// Links an object before the first object whose start is greater.
void LinkObjectByStart(SampleInfo* track, PlayListEntry* object);
// Takes an object out of the track's list (its use stays with it).
void UnlinkObject(SampleInfo* track, PlayListEntry* object);
// Unlinks the object, drops its use of the source track and frees it. A
// stored-range selection that still points at it is cleared.
void FreeObject(SampleInfo* track, PlayListEntry* object);
// The last object of the track, or null.
PlayListEntry* LastObject(SampleInfo* track);
// The last object whose start is below position, or null (insertion point
// that puts a new object before objects of the same start).
PlayListEntry* LastObjectBefore(SampleInfo* track, SampleIndex position);
// The object under a position: the last in the list with start < position <
// end (the one drawn on top), or null.
PlayListEntry* ObjectAt(SampleInfo* track, SampleIndex position);
// True when the fade, length and ordering rules hold for the object.
bool ObjectIsConsistent(const PlayListEntry* object);

// Splits the object at virtual position p (start < p < end) into itself
// [start, p) and a new piece [p, end) marked new, linked in order of start.
// Returns the piece; null when p is not inside, or after "No PlaylistEntry in
// SplitPlayListEntry" when the pool is exhausted.
PlayListEntry* SplitPlayListEntry(SampleInfo* track, PlayListEntry* object, SampleIndex p);
// Links a copy directly behind the object; the copy is marked new, keeps the
// selection (which the original loses) and is unlocked. Null after "No
// PlaylistEntry in ClonePlayListEntry".
PlayListEntry* ClonePlayListEntry(SampleInfo* track, PlayListEntry* object);
// Copies the object into target behind `after`, cut to the window [a, b) and
// moved by -a (fades shortened to fit). Null after "No PlaylistEntry in
// CopyPlayListEntry".
PlayListEntry* CopyPlayListEntry(SampleInfo* target, const PlayListEntry* object, PlayListEntry* after, SampleIndex a,
                                 SampleIndex b);
// Copies the object into target behind `after`, moved by +d. Null after "No
// PlaylistEntry in InsertPlayListEntry".
PlayListEntry* InsertPlayListEntry(SampleInfo* target, const PlayListEntry* object, PlayListEntry* after,
                                   SampleIndex d);

} // namespace twr
