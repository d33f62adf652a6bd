#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace twr {

// Whole-track sample buffers of several megabytes: mapped directly and
// marked for huge pages, so that first writes cost a few hundred page
// faults instead of one per 4 KB page. Smaller requests use the heap.
[[nodiscard]] void* AllocateSampleBuffer(std::size_t bytes);
void FreeSampleBuffer(void* pointer, std::size_t bytes) noexcept;

// A vector allocator for sample copies that are written in full right after
// they are made: new elements stay uninitialised (clearing hundreds of
// megabytes first would cost as much as the work itself), and the memory
// comes from AllocateSampleBuffer.
template <class T>
struct SampleBufferAllocator {
    using value_type = T;
    SampleBufferAllocator() = default;
    template <class U>
    SampleBufferAllocator(const SampleBufferAllocator<U>&) noexcept
    {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateSampleBuffer(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeSampleBuffer(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const SampleBufferAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace twr
