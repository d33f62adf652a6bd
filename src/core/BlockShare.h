#pragma once

#include <cstdint>

namespace twr {

struct BlockEntry;
struct SampleInfo;

// Copy-on-write sample memory of RAM blocks. Blocks of several tracks (a
// project, its clip, its undo copy) may show the same memory; a use count
// per memory says how many. Whoever writes into a block makes it private
// first (write pointers do so when they take the page), so a change of one
// sharer never shows in another. The memory goes back to the system with its
// last block. User-interface thread only, except MakeBlockPrivate, which
// the track workers (TrackWorkers.h) call for blocks of their own tracks.
//
// The use count lives in a table slot whose number (plus one) the sharing
// blocks keep in their reserved field; a block that never shared keeps 0
// there and owns its memory alone.

// Makes `to` (a fresh record) show the memory and size of `from` (a RAM block).
void ShareBlockMemory(BlockEntry* from, BlockEntry* to);
// True when other blocks show the same memory.
bool BlockMemoryShared(const BlockEntry* block);
// Drops the block's use of its memory (freeing the memory with its last use)
// and clears data, handle and reserved.
void ReleaseBlockData(BlockEntry* block);
// Puts memory of its own (a copy of the shared bytes) under a shared block
// of the track; pointers of the track standing on the block follow. True
// when the block is private afterwards; false after "No global memory".
bool MakeBlockPrivate(SampleInfo* track, BlockEntry* block);
// Number of memories shared by more than one block, and slots in use (for
// checks: 0 once every sharing track is freed).
std::int32_t SharedMemoryCount();
std::int32_t ShareSlotsInUse();

} // namespace twr
