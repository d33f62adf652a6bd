#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

namespace twr {

// The counting allocator every record of the program comes from (unless it
// comes from a pool), and the allocator of large memory blocks (sample blocks,
// pool blocks, device buffers). Both report failures through ShowMessage and
// return null. User-interface thread only.

inline constexpr std::uint32_t kMemAny = 1;   // no effect, kept for callers' clarity
inline constexpr std::uint32_t kMemClear = 2; // zero-fill the record

// Returns size bytes or null. A negative size shows
// "\n Fatal Error: negative memory-allocation \n"; heap exhaustion shows "No memory".
// On success the size is added to the byte counter.
[[nodiscard]] void* MyAlloc(std::int32_t size, std::uint32_t flags);
// Returns a record from MyAlloc; size must be the allocated size.
void MyFree(void* pointer, std::int32_t size);

// Large memory block; failure shows "No global memory in MyAllocGlobalPtr".
[[nodiscard]] void* MyAllocGlobalPtr(std::int32_t size);
// Same block without any message: callers that have their own failure text
// (the sample blocks) use this one.
[[nodiscard]] void* AllocGlobalBlock(std::int32_t size);
// The same, filled with zero bytes (cheaply: fresh memory already is).
[[nodiscard]] void* AllocZeroedGlobalBlock(std::int32_t size);
void MyFreeGlobalPtr(void* pointer);

// Bytes currently handed out by MyAlloc and not yet returned.
std::int32_t AllocatedBytes();
// Large blocks currently alive (for leak checks in tests).
std::int32_t LiveGlobalBlocks();

// Failure injection for tests: the countdown-th next allocation of that kind
// fails as if the system had no memory (1 = the very next one). 0 disables.
enum class AllocKind { Record, Global };
void FailAllocationAfter(AllocKind kind, std::int32_t countdown);
void ResetAllocationFailures();

// A record of plain type T from MyAlloc, zero-filled; null on failure.
template <class T>
[[nodiscard]] T* AllocRecord()
{
    static_assert(std::is_trivially_destructible_v<T>);
    void* memory = MyAlloc(static_cast<std::int32_t>(sizeof(T)), kMemClear);
    return memory ? static_cast<T*>(memory) : nullptr;
}

template <class T>
void FreeRecord(T* record)
{
    if (record)
        MyFree(record, static_cast<std::int32_t>(sizeof(T)));
}

} // namespace twr
