/*
 * Chooses between the heap and an anonymous mapping by request size, and frees by the same rule.
 */
#include "core/SampleBufferAllocator.h"

#include <cstdlib>

#include <sys/mman.h>

namespace twr {

namespace {

// Requests of 2 MiB and more are mapped. FreeSampleBuffer must get the allocated byte count, so
// that it picks the same path.
constexpr std::size_t kMappedFrom = std::size_t{2} << 20;

} // namespace

void* AllocateSampleBuffer(std::size_t bytes)
{
    if (bytes < kMappedFrom) {
        // Zero bytes still asks for one, so a null result always means failure.
        void* memory = std::malloc(bytes > 0 ? bytes : 1);
        if (!memory)
            throw std::bad_alloc();
        return memory;
    }
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Only advice: without transparent huge pages the buffer works the same.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void FreeSampleBuffer(void* pointer, std::size_t bytes) noexcept
{
    if (!pointer)
        return;
    if (bytes < kMappedFrom)
        std::free(pointer);
    else
        ::munmap(pointer, bytes);
}

} // namespace twr
