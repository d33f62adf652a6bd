#pragma once

#include "core/MinList.h"

#include <cstdint>

namespace twr {

struct Project;

// The program-wide lists: record pools with their free lists, the physical
// and virtual projects, the active project and the owner of the RAM/HD undo
// copy. Created cleared by InitGlobals and alive until exit.
struct SystemLists {
    MinList blockPools; // PoolInfo records
    std::int32_t blockPoolCount;
    MinList freeBlockEntries;
    std::int32_t freeBlockEntryCount;
    MinList playListPools; // PoolInfo records of the PlayListEntry pools
    std::int32_t playListPoolCount;
    MinList freePlayListEntries;
    std::int32_t freePlayListEntryCount;
    MinList physicalProjects; // RAM and HD projects
    std::int32_t physicalProjectCount;
    Project* activeProject; // where a range or cursor was last chosen
    MinList virtualProjects;
    std::int32_t virtualProjectCount;
    Project* undoOwner; // project whose data the RAM/HD undo copy holds
};

// The one global record; null until InitGlobals succeeds.
extern SystemLists* gSystemLists;

// Allocates the record cleared and makes its lists empty. Returns false (after
// the allocator's message) when it cannot be allocated. Does nothing and
// returns true when the record already exists.
bool CreateSystemLists();
// Releases the record and the pool memory (at exit and between tests). Every
// record taken from a pool must have been returned first.
void DestroySystemLists();

} // namespace twr
