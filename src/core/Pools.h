#pragma once

#include "core/MinList.h"

namespace twr {

struct BlockEntry;
struct PlayListEntry;

// Header of one pool: a memory block of kRecordsPerPool records threaded onto
// the free list.
struct PoolInfo : MinNode {
    std::uint8_t* memory;
    std::uint8_t* memoryEnd;
};

inline constexpr int kRecordsPerPool = 50;

// Takes a BlockEntry from the free list (creating a pool when it is empty).
// The record is not cleared. Null after a message when no pool can be made.
[[nodiscard]] BlockEntry* AllocBlockEntry();
// Returns the record to the head of the free list; null shows
// "FreeBlockEntry.c: No BlockEntry".
void FreeBlockEntry(BlockEntry* entry);
// Returns every record of the list; the caller resets the list's count.
void FreeBlockEntryList(MinList* list);

// Takes a PlayListEntry, clears it and sets its initial values (bounds -30000/30000,
// colours black on white, flags, groups and fades 0, volume 65535).
[[nodiscard]] PlayListEntry* CreatePlayListEntry();
void FreePlayListEntry(PlayListEntry* entry);
// Drops the use of each entry's source track, then frees each entry.
void FreePlayListEntryList(MinList* list);

} // namespace twr
