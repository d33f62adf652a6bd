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
std::atomic<std::uint32_t> g_allocatedBytes = 0;
std::atomic<std::int32_t> g_liveGlobalBlocks = 0;
std::int32_t g_failRecordCountdown = 0;
std::int32_t g_failGlobalCountdown = 0;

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
    void* memory = InjectedFailure(g_failRecordCountdown) ? nullptr : std::malloc(bytes > 0 ? bytes : 1);
    if (!memory) {
        ShowMessage("No memory");
        return nullptr;
    }
    g_allocatedBytes += static_cast<std::uint32_t>(size);
    if (flags & kMemClear)
        std::memset(memory, 0, bytes);
    return memory;
}

void MyFree(void* pointer, std::int32_t size)
{
    if (!pointer)
        return;
    g_allocatedBytes -= static_cast<std::uint32_t>(size);
    std::free(pointer);
}

namespace {

void* TakeGlobalBlock(std::int32_t size, BlockContents contents)
{
    if (size < 0 || InjectedFailure(g_failGlobalCountdown))
        return nullptr;
    void* memory = nullptr;
    if (size == kArenaBlockSize && ArenaEnabled())
        memory = ArenaAllocBlock(contents);
    else if (contents == BlockContents::Zero)
        memory = std::calloc(size > 0 ? static_cast<std::size_t>(size) : 1, 1);
    else
        memory = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (memory)
        ++g_liveGlobalBlocks;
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
    --g_liveGlobalBlocks;
    if (!ArenaFreeBlock(pointer))
        std::free(pointer);
}

std::int32_t AllocatedBytes()
{
    return static_cast<std::int32_t>(g_allocatedBytes);
}
std::int32_t LiveGlobalBlocks()
{
    return g_liveGlobalBlocks;
}

void FailAllocationAfter(AllocKind kind, std::int32_t countdown)
{
    (kind == AllocKind::Record ? g_failRecordCountdown : g_failGlobalCountdown) = countdown;
}

void ResetAllocationFailures()
{
    g_failRecordCountdown = 0;
    g_failGlobalCountdown = 0;
}

} // namespace twr
