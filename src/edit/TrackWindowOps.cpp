/*
 * Edits the object list of one track by sample window. SplitAt cuts every object that straddles a
 * position, and the gap and window operations split at both edges first. Afterwards no object
 * crosses p or q, so each object can be sorted by its start alone. Objects are then shifted,
 * freed, moved or copied into a clip track, and CheckObjectList runs on every list that changed.
 */
#include "edit/TrackWindowOps.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/ObjectListCheck.h"
#include "edit/PlayListEntryOps.h"

namespace twr {

namespace {

// Moves both ends by the same amount, so the object's length is kept.
void Shift(PlayListEntry* object, SampleIndex delta)
{
    object->start += delta;
    object->end += delta;
}

// The split at q is not tried when the split at p fails.
bool SplitAtBoth(SampleInfo* track, SampleIndex p, SampleIndex q)
{
    return SplitAt(track, p) && SplitAt(track, q);
}

} // namespace

bool SplitAt(SampleInfo* track, SampleIndex p)
{
    // A missing track has nothing to split and counts as success.
    if (!track)
        return true;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        // Objects that start or end exactly at p need no cut.
        if (object->start < p && p < object->end && !SplitPlayListEntry(track, object, p))
            return false;
    }
    return true;
}

bool OpenGap(SampleInfo* track, SampleIndex p, SampleIndex q)
{
    if (!SplitAt(track, p))
        return false;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        if (object->start >= p)
            Shift(object, q - p);
    }
    CheckObjectList(track);
    return true;
}

bool CloseGap(SampleInfo* track, SampleIndex p, SampleIndex q)
{
    const bool split = SplitAtBoth(track, p, q);
    // The track is checked only after splitting because SplitAt accepts a null track. Example with
    // p = 100 and q = 150: object [80, 200] becomes [80, 100], [100, 150] and [150, 200]. The
    // middle piece is freed and the last moves to [100, 150].
    if (!track || !split)
        return false;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        if (object->start >= p && object->start < q)
            FreeObject(track, object);
        else if (object->start >= q)
            Shift(object, p - q);
    }
    CheckObjectList(track);
    return true;
}

bool KeepWindow(SampleInfo* track, SampleIndex p, SampleIndex q)
{
    const bool split = SplitAtBoth(track, p, q);
    if (!track || !split)
        return false;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        // After the splits, an object outside the window lies wholly before p or starts at or
        // after q.
        if (object->start < p || object->start >= q)
            FreeObject(track, object);
        else
            Shift(object, -p);
    }
    CheckObjectList(track);
    return true;
}

bool TakeWindow(SampleInfo* track, SampleInfo* clipTrack, SampleIndex p, SampleIndex q)
{
    const bool split = SplitAtBoth(track, p, q);
    if (!track || !clipTrack || !split)
        return false;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        if (object->start < p || object->start >= q)
            continue;
        UnlinkObject(track, object);
        Shift(object, -p);
        // The clip's groups are renumbered when it is pasted.
        object->flags &= ~kObjectNew;
        LinkObject(clipTrack, object, LastObject(clipTrack));
    }
    CheckObjectList(track);
    CheckObjectList(clipTrack);
    return true;
}

bool CopyWindow(SampleInfo* track, SampleInfo* clipTrack, SampleIndex p, SampleIndex q)
{
    if (!track || !clipTrack)
        return false;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        // Objects that only touch the window would become empty copies.
        if (object->start >= q || object->end <= p)
            continue;
        // Only the copy is cut to the window and moved by -p; the original stays in the track
        // unchanged.
        if (!CopyPlayListEntry(clipTrack, object, LastObject(clipTrack), p, q))
            return false;
    }
    CheckObjectList(clipTrack);
    return true;
}

bool PasteAll(SampleInfo* clipTrack, SampleInfo* track, SampleIndex d)
{
    if (!clipTrack || !track)
        return false;
    for (PlayListEntry* object : Nodes<PlayListEntry>(clipTrack->objects)) {
        // Each copy goes behind the last object starting before its new start, so it lands among
        // the track's objects by start rather than at the end.
        PlayListEntry* copy = InsertPlayListEntry(track, object, LastObjectBefore(track, object->start + d), d);
        if (!copy)
            return false;
        copy->flags &= ~kObjectNew;
    }
    CheckObjectList(track);
    return true;
}

} // namespace twr
