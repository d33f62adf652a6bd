/*
 * Hands out fixed-size BlockEntry and PlayListEntry records from pools whose lists and counts live
 * in gSystemLists. TakeRecord pops from a kind's free list and first adds one pool of
 * kRecordsPerPool records when the free count is zero. The free functions push records back onto
 * the head of the list. Each free count changes together with its list, because growth is decided
 * from the count alone. PoolKind gathers a kind's lists, counts, size and messages so that one
 * code path serves both kinds.
 */
#include "core/Pools.h"

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/PlayListEntry.h"
#include "core/RecordSerial.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace twr {

namespace {

// Holds pointers into gSystemLists, built fresh on each call.
struct PoolKind {
    MinList* pools;
    std::int32_t* poolCount;
    MinList* freeList;
    std::int32_t* freeCount;
    std::size_t recordSize;
    const char* noInfoText;
    const char* noMemoryText;
};

// Passed to TakeRecord as a function, so gSystemLists is dereferenced only after TakeRecord's null
// check.
PoolKind BlockPool()
{
    SystemLists& s = *gSystemLists;
    return {&s.blockPools,      &s.blockPoolCount,        &s.freeBlockEntries,       &s.freeBlockEntryCount,
            sizeof(BlockEntry), "No memory for poolinfo", "No memory for poolmemory"};
}

PoolKind PlayListPool()
{
    SystemLists& s = *gSystemLists;
    return {&s.playListPools,      &s.playListPoolCount,        &s.freePlayListEntries,       &s.freePlayListEntryCount,
            sizeof(PlayListEntry), "No memory for PLPoolInfo ", "No memory for PLPoolMemory "};
}

// Creates one pool and threads its records onto the free list in address order.
bool CreatePool(const PoolKind& kind)
{
    auto* info = static_cast<PoolInfo*>(MyAlloc(sizeof(PoolInfo), kMemAny));
    if (!info) {
        ShowMessage(kind.noInfoText);
        return false;
    }
    // 50 records times the record size, as an int32 byte count.
    const auto bytes = static_cast<std::int32_t>(kind.recordSize * kRecordsPerPool);
    auto* memory = static_cast<std::uint8_t*>(MyAllocGlobalPtr(bytes));
    if (!memory) {
        ShowMessage(kind.noMemoryText);
        // The header is freed again, so a failed pool leaves nothing allocated.
        MyFree(info, sizeof(PoolInfo));
        return false;
    }
    info->memory = memory;
    info->memoryEnd = memory + bytes;
    AddTail(kind.pools, info);
    ++*kind.poolCount;
    // Stepping by the record size puts a record's MinNode at each step. AddTail keeps address
    // order, so the lowest address is taken first. Only the two link fields are written.
    for (std::uint8_t* record = memory; record < info->memoryEnd; record += kind.recordSize) {
        AddTail(kind.freeList, reinterpret_cast<MinNode*>(record));
        ++*kind.freeCount;
    }
    return true;
}

MinNode* TakeRecord(PoolKind (*pool)())
{
    assert(gSystemLists && "InitGlobals must run before records are taken from a pool");
    if (!gSystemLists)
        return nullptr;
    const PoolKind kind = pool();
    // A pool is added only when the count reads zero.
    if (*kind.freeCount == 0 && !CreatePool(kind))
        return nullptr;
    MinNode* node = RemHead(kind.freeList);
    // The count drops only when a record was actually taken.
    if (node)
        --*kind.freeCount;
    return node;
}

} // namespace

BlockEntry* AllocBlockEntry()
{
    return static_cast<BlockEntry*>(TakeRecord(BlockPool));
}

void FreeBlockEntry(BlockEntry* entry)
{
    if (!entry) {
        ShowMessage("FreeBlockEntry.c: No BlockEntry");
        return;
    }
    assert(gSystemLists);
    // Pushed onto the head, so the record freed most recently is the next one handed out.
    AddHead(&gSystemLists->freeBlockEntries, entry);
    ++gSystemLists->freeBlockEntryCount;
}

void FreeBlockEntryList(MinList* list)
{
    // The list ends up in its empty state; its stored count is left as it was.
    while (MinNode* node = RemHead(list))
        FreeBlockEntry(static_cast<BlockEntry*>(node));
}

PlayListEntry* CreatePlayListEntry()
{
    auto* entry = static_cast<PlayListEntry*>(TakeRecord(PlayListPool));
    if (!entry) {
        ShowMessage("No Createplpool in CreatePlayListEntry");
        return nullptr;
    }
    // A reused record would otherwise carry the previous owner's positions,
    // name and hotspot into a file, and stored ranges and cursors (which have
    // no source) would let FreePlayListEntryList drop a use of a stale track.
    // So everything behind the list node starts cleared.
    std::memset(reinterpret_cast<std::uint8_t*>(entry) + sizeof(MinNode), 0, sizeof(PlayListEntry) - sizeof(MinNode));
    entry->lowerBound = -30000;
    entry->upperBound = 30000;
    entry->colour = 0;
    entry->backgroundColour = 0x00FFFFFF;
    entry->flags = 0;
    entry->group = 0;
    entry->previousGroup = 0;
    entry->fadeIn = 0;
    entry->fadeOut = 0;
    entry->volume = kVolumeUnity;
    // Each new or reused record gets a fresh serial, so identities differ even at the same
    // address.
    entry->serial = NextRecordSerial();
    return entry;
}

void FreePlayListEntry(PlayListEntry* entry)
{
    if (!entry) {
        ShowMessage("FreePlayListEntry.c: No PlayListEntry");
        return;
    }
    assert(gSystemLists);
    AddHead(&gSystemLists->freePlayListEntries, entry);
    ++gSystemLists->freePlayListEntryCount;
}

void FreePlayListEntryList(MinList* list)
{
    while (MinNode* node = RemHead(list)) {
        auto* entry = static_cast<PlayListEntry*>(node);
        // Ranges, cursors and objects without sound have no track and are skipped. The check
        // against zero keeps the use count from going negative.
        if (entry->sourceTrack && entry->sourceTrack->useCount > 0)
            --entry->sourceTrack->useCount;
        FreePlayListEntry(entry);
    }
}

} // namespace twr
