#include "core/Alloc.h"

#include "core/BlockArena.h"
#include "core/ShowMessage.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace twr {

namespace {

// Kept unsigned so that a caller passing a wrong size to MyFree wraps the
// counter instead of overflowing a signed integer.
// Atomic: pointers are made and freed by the track workers too (TrackWorkers.h).
std::atomic<std::uint32_t> gAllocatedBytes = 0;
std::atomic<std::int32_t> gLiveGlobalBlocks = 0;
std::int32_t gFailRecordCountdown = 0;
std::int32_t gFailGlobalCountdown = 0;

bool InjectedFailure(std::int32_t& countdown)
{
    if (countdown <= 0)
        return false;
    return --countdown == 0;
}

} // namespace

void* MyAlloc(std::int32_t size, std::uint32_t flags)
{
    if (size < 0) {
        ShowMessage("\n Fatal Error: negative memory-allocation \n");
        return nullptr;
    }
    // The whole size is used: the records of this program are small, and cutting
    // a larger request to 16 bits would hand out a block smaller than asked for.
    const auto bytes = static_cast<std::size_t>(size);
    void* memory = InjectedFailure(gFailRecordCountdown) ? nullptr : std::malloc(bytes > 0 ? bytes : 1);
    if (!memory) {
        ShowMessage("No memory");
        return nullptr;
    }
    gAllocatedBytes += static_cast<std::uint32_t>(size);
    if (flags & kMemClear)
        std::memset(memory, 0, bytes);
    return memory;
}

void MyFree(void* pointer, std::int32_t size)
{
    if (!pointer)
        return;
    gAllocatedBytes -= static_cast<std::uint32_t>(size);
    std::free(pointer);
}

namespace {

void* TakeGlobalBlock(std::int32_t size, BlockContents contents)
{
    if (size < 0 || InjectedFailure(gFailGlobalCountdown))
        return nullptr;
    void* memory = nullptr;
    if (size == kArenaBlockSize && ArenaEnabled())
        memory = ArenaAllocBlock(contents);
    else if (contents == BlockContents::Zero)
        memory = std::calloc(size > 0 ? static_cast<std::size_t>(size) : 1, 1);
    else
        memory = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (memory)
        ++gLiveGlobalBlocks;
    return memory;
}

} // namespace

void* AllocGlobalBlock(std::int32_t size)
{
    return TakeGlobalBlock(size, BlockContents::Any);
}

void* AllocZeroedGlobalBlock(std::int32_t size)
{
    return TakeGlobalBlock(size, BlockContents::Zero);
}

void* MyAllocGlobalPtr(std::int32_t size)
{
    void* memory = AllocGlobalBlock(size);
    if (!memory)
        ShowMessage("No global memory in MyAllocGlobalPtr");
    return memory;
}

void MyFreeGlobalPtr(void* pointer)
{
    if (!pointer)
        return;
    --gLiveGlobalBlocks;
    if (!ArenaFreeBlock(pointer))
        std::free(pointer);
}

std::int32_t AllocatedBytes()
{
    return static_cast<std::int32_t>(gAllocatedBytes);
}
std::int32_t LiveGlobalBlocks()
{
    return gLiveGlobalBlocks;
}

void FailAllocationAfter(AllocKind kind, std::int32_t countdown)
{
    (kind == AllocKind::Record ? gFailRecordCountdown : gFailGlobalCountdown) = countdown;
}

void ResetAllocationFailures()
{
    gFailRecordCountdown = 0;
    gFailGlobalCountdown = 0;
}

} // namespace twr
