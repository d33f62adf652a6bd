#pragma once

#include "devices/WaveDevice.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace twr {

// A fixed-size single-producer, single-consumer queue of block headers
// between the user-interface thread and a device thread: no allocation and
// no lock, so a device callback may use its end of it.
class BlockQueue {
public:
    static constexpr std::size_t kCapacity = 64;

    // Producer side. False when the queue is full.
    bool Push(WaveHeader* header) noexcept
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) % kCapacity;
        if (next == m_head.load(std::memory_order_acquire))
            return false;
        m_slots[tail] = header;
        m_tail.store(next, std::memory_order_release);
        return true;
    }
    // Consumer side. Null when empty.
    WaveHeader* Pop() noexcept
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return nullptr;
        WaveHeader* header = m_slots[head];
        m_head.store((head + 1) % kCapacity, std::memory_order_release);
        return header;
    }
    bool Empty() const noexcept
    {
        return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
    }

private:
    std::array<WaveHeader*, kCapacity> m_slots{};
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};

} // namespace twr
