#include "core/BlockShare.h"

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace twr {

namespace {

// Use count per shared memory; freed slots are reused.
std::vector<std::int32_t> gUses;
std::vector<std::int32_t> gFreeSlots;
// Track workers (TrackWorkers.h) make blocks private at the same time; one
// at a time decides whether a memory is still shared, takes new memory and
// drops its use (the bytes are copied outside).
std::mutex gPrivateMutex;

std::int32_t* UsesOf(const BlockEntry* block)
{
    if (block->reserved <= 0 || static_cast<std::size_t>(block->reserved) > gUses.size())
        return nullptr;
    return &gUses[static_cast<std::size_t>(block->reserved - 1)];
}

std::int32_t NewSlot()
{
    if (!gFreeSlots.empty()) {
        const std::int32_t slot = gFreeSlots.back();
        gFreeSlots.pop_back();
        gUses[static_cast<std::size_t>(slot)] = 1;
        return slot;
    }
    gUses.push_back(1);
    return static_cast<std::int32_t>(gUses.size() - 1);
}

void DropUse(BlockEntry* block, bool freeLast)
{
    std::int32_t* uses = UsesOf(block);
    if (!uses) {
        if (freeLast && block->data)
            MyFreeGlobalPtr(block->data);
        return;
    }
    if (--*uses > 0)
        return;
    gFreeSlots.push_back(block->reserved - 1);
    if (freeLast && block->data)
        MyFreeGlobalPtr(block->data);
}

} // namespace

void ShareBlockMemory(BlockEntry* from, BlockEntry* to)
{
    if (!UsesOf(from))
        from->reserved = NewSlot() + 1;
    ++*UsesOf(from);
    to->data = from->data;
    to->memoryHandle = from->memoryHandle;
    to->size = from->size;
    to->resident = 1;
    to->reserved = from->reserved;
}

bool BlockMemoryShared(const BlockEntry* block)
{
    const std::int32_t* uses = block->resident ? UsesOf(block) : nullptr;
    return uses && *uses > 1;
}

void ReleaseBlockData(BlockEntry* block)
{
    DropUse(block, true);
    block->data = nullptr;
    block->memoryHandle = 0;
    block->reserved = 0;
}

bool MakeBlockPrivate(SampleInfo* track, BlockEntry* block)
{
    if (!block->resident || block->reserved <= 0)
        return true; // never shared: no use count to look at
    std::uint8_t* memory = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gPrivateMutex);
        if (!BlockMemoryShared(block))
            return true;
        memory = static_cast<std::uint8_t*>(AllocGlobalBlock(block->size));
    }
    if (!memory) {
        ShowMessage("No global memory");
        return false;
    }
    std::uint8_t* const old = block->data;
    std::memcpy(memory, old, static_cast<std::size_t>(block->size));
    {
        // Another sharer may have taken a copy of its own meanwhile: then
        // this was the last use, and the old memory goes back.
        const std::lock_guard<std::mutex> lock(gPrivateMutex);
        DropUse(block, true);
    }
    block->data = memory;
    block->reserved = 0;
    if (track) {
        for (VPointer* pointer : Nodes<VPointer>(track->pointers)) {
            if (pointer->block != block || !pointer->pageStart)
                continue;
            pointer->current = memory + (pointer->current - old);
            pointer->pageStart = memory;
            pointer->pageEnd = memory + block->size;
        }
    }
    return true;
}

std::int32_t SharedMemoryCount()
{
    std::int32_t shared = 0;
    for (std::int32_t uses : gUses)
        shared += uses > 1 ? 1 : 0;
    return shared;
}

std::int32_t ShareSlotsInUse()
{
    return static_cast<std::int32_t>(gUses.size() - gFreeSlots.size());
}

} // namespace twr
