/*
 * Creates the single global SystemLists record with its six lists empty. Destruction frees the
 * memory of every block and play-list pool before it frees the record.
 */
#include "core/SystemLists.h"

#include "core/Alloc.h"
#include "core/Pools.h"

namespace twr {

SystemLists* gSystemLists = nullptr;

bool CreateSystemLists()
{
    // A second call keeps the existing record: replacing it would orphan every
    // pool and every project list.
    if (gSystemLists)
        return true;
    auto* lists = AllocRecord<SystemLists>();
    if (!lists)
        return false;
    for (MinList* list : {&lists->blockPools, &lists->freeBlockEntries, &lists->playListPools,
                          &lists->freePlayListEntries, &lists->physicalProjects, &lists->virtualProjects})
        NewList(list);
    gSystemLists = lists;
    return true;
}

void DestroySystemLists()
{
    if (!gSystemLists)
        return;
    for (MinList* pools : {&gSystemLists->blockPools, &gSystemLists->playListPools}) {
        // Each pool's memory is freed before the PoolInfo record that holds its pointer.
        while (auto* pool = static_cast<PoolInfo*>(RemHead(pools))) {
            MyFreeGlobalPtr(pool->memory);
            MyFree(pool, sizeof(PoolInfo));
        }
    }
    FreeRecord(gSystemLists);
    // Reset to null, so a later CreateSystemLists builds a new record.
    gSystemLists = nullptr;
}

} // namespace twr
