/*
 * Keeps the states of an undo history as unlisted Project records and moves them between lists.
 * SwapProjectStates exchanges the tracks, ranges, cursors and settings of two records. A state can
 * thus pass between the visible project, the undo copy and the history lists while each record
 * keeps its name and its own history list. HistoryRamBytes and TrimRamHistory measure RAM sample
 * memory, counting shared memory once and never charging what the project itself shows.
 */
#include "edit/UndoHistory.h"

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/BlockShare.h"
#include "core/MinList.h"
#include "core/SampleInfo.h"
#include "project/Project.h"

#include <unordered_set>
#include <utility>

namespace twr {

namespace {

// Counts the RAM memory of the tracks that `seen` does not hold yet and
// adds the shared memories to it.
std::int64_t CountNewMemory(Project* project, std::unordered_set<const void*>& seen)
{
    std::int64_t bytes = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (SampleInfo* level = track; level; level = level->graphic) {
            if (level->storage != kStorageRam)
                continue;
            for (BlockEntry* block : Nodes<BlockEntry>(level->blocks)) {
                // Memory of one block alone is nobody else's: no look-up.
                if (!block->data)
                    continue;
                // An unshared block is always counted. A shared one is counted only the first time
                // its data pointer is seen, so memory held by several states is charged once.
                if (!BlockMemoryShared(block) || seen.insert(block->data).second)
                    bytes += block->size;
            }
        }
    }
    return bytes;
}

// Exchanges the nodes of two lists (the headers stay where they are).
void SwapLists(MinList* a, MinList* b)
{
    // Each AppendStates takes nodes from the head and adds them at the tail, so both lists keep
    // their order.
    MinList held;
    NewList(&held);
    AppendStates(&held, a);
    AppendStates(a, b);
    AppendStates(b, &held);
}

} // namespace

void AppendStates(MinList* to, MinList* from)
{
    while (MinNode* node = RemHead(from))
        AddTail(to, node);
}

void SwapProjectStates(Project* a, Project* b)
{
    // The name, modified flag and undoCopies list are not exchanged; they stay with each record.
    SwapLists(&a->tracks, &b->tracks);
    SwapLists(&a->ranges, &b->ranges);
    SwapLists(&a->cursors, &b->cursors);
    std::swap(a->trackCount, b->trackCount);
    std::swap(a->rangeCount, b->rangeCount);
    std::swap(a->cursorCount, b->cursorCount);
    std::swap(a->selectedRange, b->selectedRange);
    std::swap(a->selectedCursor, b->selectedCursor);
    std::swap(a->length, b->length);
    std::swap(a->storage, b->storage);
    std::swap(a->sampleRate, b->sampleRate);
    std::swap(a->currentRange, b->currentRange);
    std::swap(a->lastRange, b->lastRange);
    std::swap(a->beatsPerBar, b->beatsPerBar);
    std::swap(a->beatUnit, b->beatUnit);
    std::swap(a->tempo, b->tempo);
    std::swap(a->pulsesPerQuarter, b->pulsesPerQuarter);
    std::swap(a->rasterStep, b->rasterStep);
    std::swap(a->rasterOffset, b->rasterOffset);
    std::swap(a->rasterOn, b->rasterOn);
    std::swap(a->rasterKind, b->rasterKind);
    std::swap(a->timeUnit, b->timeUnit);
}

Project* NewStateRecord()
{
    auto* record = AllocRecord<Project>();
    if (!record)
        return nullptr;
    // All lists start empty so the record can take a state through SwapProjectStates.
    for (MinList* list : {&record->tracks, &record->ranges, &record->ranges2, &record->cursors, &record->undoCopies})
        NewList(list);
    record->kind = ProjectKind::Physical;
    return record;
}

void FreeStates(MinList* states)
{
    while (MinNode* node = RemHead(states))
        FreeUnlistedProject(static_cast<Project*>(node));
}

std::int64_t HistoryRamBytes(Project* project, Project* undoCopy)
{
    std::unordered_set<const void*> seen;
    (void)CountNewMemory(project, seen);
    std::int64_t bytes = 0;
    for (Project* state : Nodes<Project>(project->undoCopies))
        bytes += CountNewMemory(state, seen);
    if (undoCopy) {
        bytes += CountNewMemory(undoCopy, seen);
        for (Project* state : Nodes<Project>(undoCopy->undoCopies))
            bytes += CountNewMemory(state, seen);
    }
    return bytes;
}

bool TrimRamHistory(Project* project, Project* undoCopy, std::int64_t limitBytes)
{
    if (!undoCopy)
        return false;
    // Newest first: each state is charged what the newer ones do not hold
    // already, so dropping the oldest states frees exactly their charge.
    std::unordered_set<const void*> seen;
    (void)CountNewMemory(project, seen);
    std::int64_t bytes = CountNewMemory(undoCopy, seen);
    MinNode* firstDropped = nullptr;
    for (Project* state : Nodes<Project>(undoCopy->undoCopies)) {
        bytes += CountNewMemory(state, seen);
        // Example with a 10 MB limit: the copy is charged 4 MB, then states of 3 MB and 5 MB
        // follow. The total reaches 12 MB at the second state, which becomes the first to drop.
        // The undo copy itself is never dropped, even when it alone exceeds the limit.
        if (bytes > limitBytes) {
            firstDropped = state;
            break;
        }
    }
    if (!firstDropped)
        return false;
    for (bool more = true; more;) {
        MinNode* last = LastNode(&undoCopy->undoCopies);
        // Tested before removing, so the loop stops right after freeing firstDropped. undoCount is
        // not changed here; the caller recounts it.
        more = last != firstDropped;
        Remove(last);
        FreeUnlistedProject(static_cast<Project*>(last));
    }
    return true;
}

} // namespace twr
