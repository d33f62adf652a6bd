/*
 * Provides the basic operations on a track's object list. LinkObject and UnlinkObject keep
 * objectCount in step with the list. FreeObject also gives back the source-track use and clears
 * any selectedRange pointing at the object. The lookups scan from the end of the list. Split,
 * clone, copy and insert all start from Duplicate, which gives a bytewise copy of a pool record
 * with its own serial; each then adjusts the timing fields, links the copy, takes one source-track
 * use and checks the list.
 */
#include "edit/PlayListEntryOps.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "edit/ObjectListCheck.h"
#include "project/Project.h"

#include <algorithm>
#include <cstring>

namespace twr {

namespace {

// A record from the pool holding every field of the original; the list links
// are the new list's business.
PlayListEntry* Duplicate(const PlayListEntry* object, const char* failure)
{
    PlayListEntry* copy = CreatePlayListEntry();
    if (!copy) {
        ShowMessage(failure);
        return nullptr;
    }
    // Every byte of the original is copied, so the pool's serial is saved first and restored
    // afterwards. The links are cleared before the copy is linked into a list.
    const std::uint64_t serial = copy->serial;
    std::memcpy(static_cast<void*>(copy), static_cast<const void*>(object), sizeof(PlayListEntry));
    copy->serial = serial; // the copy is a record of its own
    copy->succ = nullptr;
    copy->pred = nullptr;
    return copy;
}

void TakeUse(PlayListEntry* object)
{
    if (object->sourceTrack)
        AddUse(object->sourceTrack);
}

void ClampFades(PlayListEntry* object)
{
    // For example, length 100, fade-in 80 and fade-out 50 become 80 and 20. A negative length is
    // treated as 0.
    const SampleCount length = std::max(object->end - object->start, 0);
    object->fadeIn = std::clamp(object->fadeIn, 0, length);
    object->fadeOut = std::clamp(object->fadeOut, 0, length - object->fadeIn);
}

void ForgetSelection(MinList& projects, const PlayListEntry* object)
{
    for (Project* project : Nodes<Project>(projects)) {
        if (project->selectedRange == object)
            project->selectedRange = nullptr;
    }
}

} // namespace

void LinkObject(SampleInfo* track, PlayListEntry* object, PlayListEntry* after)
{
    Insert(&track->objects, object, after);
    // Every link raises objectCount and every unlink lowers it. Changing the list directly would
    // break the count check.
    ++track->objectCount;
}

void LinkObjectByStart(SampleInfo* track, PlayListEntry* object)
{
    PlayListEntry* after = nullptr;
    for (PlayListEntry* other : Nodes<PlayListEntry>(track->objects)) {
        // `after` ends as the last object whose start is no later than the new object's start; if
        // there is none it stays null.
        if (other->start > object->start)
            break;
        after = other;
    }
    LinkObject(track, object, after);
}

void UnlinkObject(SampleInfo* track, PlayListEntry* object)
{
    Remove(object);
    --track->objectCount;
}

void FreeObject(SampleInfo* track, PlayListEntry* object)
{
    // The object is unlinked and its use dropped before the record goes back to the pool.
    UnlinkObject(track, object);
    if (object->sourceTrack)
        DropUse(object->sourceTrack);
    // Showing an object's source makes the object the source project's
    // selected range; that reference must not outlive the object.
    if (gSystemLists) {
        ForgetSelection(gSystemLists->physicalProjects, object);
        ForgetSelection(gSystemLists->virtualProjects, object);
    }
    FreePlayListEntry(object);
    CheckObjectList(track);
}

PlayListEntry* LastObject(SampleInfo* track)
{
    return static_cast<PlayListEntry*>(LastNode(&track->objects));
}

PlayListEntry* LastObjectBefore(SampleInfo* track, SampleIndex position)
{
    for (MinNode* node = LastNode(&track->objects); node; node = PrevNode(node)) {
        auto* object = static_cast<PlayListEntry*>(node);
        // Scanning from the end finds the last object that starts strictly before the position, so
        // a new object goes ahead of objects with the same start.
        if (object->start < position)
            return object;
    }
    return nullptr;
}

PlayListEntry* ObjectAt(SampleInfo* track, SampleIndex position)
{
    if (!track)
        return nullptr;
    for (MinNode* node = LastNode(&track->objects); node; node = PrevNode(node)) {
        auto* object = static_cast<PlayListEntry*>(node);
        // Both bounds are strict, so neither the start sample nor the end sample is a hit. Among
        // overlapping objects, the one starting latest wins.
        if (object->start < position && position < object->end)
            return object;
    }
    return nullptr;
}

bool ObjectIsConsistent(const PlayListEntry* object)
{
    const SampleCount length = object->end - object->start;
    // For example, a length of 100 needs a source span of 100 and a fade-in plus fade-out of at
    // most 100.
    return length >= 0 && object->sourceEnd - object->sourceStart == length && object->fadeIn >= 0 &&
           object->fadeIn <= length && object->fadeOut >= 0 && object->fadeOut <= length - object->fadeIn;
}

PlayListEntry* SplitPlayListEntry(SampleInfo* track, PlayListEntry* object, SampleIndex p)
{
    if (!track || !object || !(object->start < p && p < object->end))
        return nullptr;
    PlayListEntry* piece = Duplicate(object, "No PlaylistEntry in SplitPlayListEntry");
    if (!piece)
        return nullptr;
    const SampleIndex oldEnd = object->end;
    const SampleCount oldFadeOut = object->fadeOut;
    // For example, [1000, 2000) with source [0, 1000), fade-in 300 and fade-out 400, split at
    // 1200, leaves [1000, 1200) with source [0, 200), fade-in 200 and fade-out 0.
    object->end = p;
    object->sourceEnd = p + object->sourceStart - object->start;
    object->fadeOut = 0;
    object->fadeIn = std::min(object->fadeIn, p - object->start);
    object->flags &= ~kObjectNew;

    // In the same example the piece is [1200, 2000) with source [200, 1000), fade-in 0 and
    // fade-out min(800, 400) = 400. It carries kObjectNew, which the left part loses.
    piece->sourceStart = object->sourceEnd;
    piece->sourceEnd = oldEnd - p + object->sourceEnd;
    piece->start = p;
    piece->end = oldEnd;
    piece->flags |= kObjectNew;
    piece->fadeIn = 0;
    piece->fadeOut = std::min(oldEnd - p, oldFadeOut);
    LinkObjectByStart(track, piece);
    TakeUse(piece);
    CheckObjectList(track);
    return piece;
}

PlayListEntry* ClonePlayListEntry(SampleInfo* track, PlayListEntry* object)
{
    if (!track || !object)
        return nullptr;
    PlayListEntry* clone = Duplicate(object, "No PlaylistEntry in ClonePlayListEntry");
    if (!clone)
        return nullptr;
    // The original is deselected, while the clone keeps the original's selection, is marked new
    // and is unlocked. Linking the clone right after the original, which has the same start, keeps
    // the start order.
    object->flags &= ~kObjectSelected;
    clone->flags = (clone->flags | kObjectNew) & ~kObjectLocked;
    LinkObject(track, clone, object);
    TakeUse(clone);
    CheckObjectList(track);
    return clone;
}

PlayListEntry* CopyPlayListEntry(SampleInfo* target, const PlayListEntry* object, PlayListEntry* after, SampleIndex a,
                                 SampleIndex b)
{
    if (!target || !object)
        return nullptr;
    PlayListEntry* copy = Duplicate(object, "No PlaylistEntry in CopyPlayListEntry");
    if (!copy)
        return nullptr;
    // Moves the object into a window starting at a and cuts it to [0, b - a). For example, [100,
    // 600) with a = 300 and b = 500 gives start -200, so sourceStart rises by 200 and start
    // becomes 0; end 300 is cut to 200, so sourceEnd falls by 100.
    copy->start = object->start - a;
    copy->end = object->end - a;
    if (copy->start < 0) {
        copy->sourceStart -= copy->start;
        copy->start = 0;
    }
    if (copy->end > b - a) {
        copy->sourceEnd -= copy->end - (b - a);
        copy->end = b - a;
    }
    ClampFades(copy);
    LinkObject(target, copy, after);
    TakeUse(copy);
    CheckObjectList(target);
    return copy;
}

PlayListEntry* InsertPlayListEntry(SampleInfo* target, const PlayListEntry* object, PlayListEntry* after, SampleIndex d)
{
    if (!target || !object)
        return nullptr;
    PlayListEntry* copy = Duplicate(object, "No PlaylistEntry in InsertPlayListEntry");
    if (!copy)
        return nullptr;
    // Only the timeline moves by d; the source window stays the same. The caller's `after` decides
    // where the copy goes in the list, and with it whether start order holds.
    copy->start += d;
    copy->end += d;
    LinkObject(target, copy, after);
    TakeUse(copy);
    CheckObjectList(target);
    return copy;
}

} // namespace twr
