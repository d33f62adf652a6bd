#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace twr {

// A fixed-size single-producer, single-consumer ring of bytes: no lock and no
// allocation after construction, so a device thread may fill it while
// another thread empties it. Writes are all or nothing.
class ByteRing {
public:
    explicit ByteRing(std::size_t capacity) : m_bytes(capacity + 1) {}

    std::size_t Capacity() const { return m_bytes.size() - 1; }

    // Producer side: copies data in whole, or nothing (false) when it does not fit.
    bool Write(std::span<const std::uint8_t> data) noexcept
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        const std::size_t size = m_bytes.size();
        const std::size_t used = tail >= head ? tail - head : size - head + tail;
        if (data.size() > size - 1 - used)
            return false;
        const std::size_t first = std::min(data.size(), size - tail);
        std::memcpy(m_bytes.data() + tail, data.data(), first);
        std::memcpy(m_bytes.data(), data.data() + first, data.size() - first);
        m_tail.store((tail + data.size()) % size, std::memory_order_release);
        return true;
    }

    // Consumer side: the bytes that can be read in one piece (up to the end
    // of the storage), then Consume to give them back.
    std::span<const std::uint8_t> Readable() const noexcept
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        const std::size_t end = tail >= head ? tail : m_bytes.size();
        return {m_bytes.data() + head, end - head};
    }
    // Bytes waiting to be read, in one piece or two.
    std::size_t Available() const noexcept
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        return tail >= head ? tail - head : m_bytes.size() - head + tail;
    }
    void Consume(std::size_t bytes) noexcept
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        m_head.store((head + bytes) % m_bytes.size(), std::memory_order_release);
    }
    // Consumer side: copies out exactly out.size() bytes; false (nothing
    // read) when fewer are waiting.
    bool Read(std::span<std::uint8_t> out) noexcept
    {
        if (Available() < out.size())
            return false;
        std::size_t done = 0;
        while (done < out.size()) {
            const std::span<const std::uint8_t> piece = Readable();
            const std::size_t n = std::min(piece.size(), out.size() - done);
            std::memcpy(out.data() + done, piece.data(), n);
            Consume(n);
            done += n;
        }
        return true;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};

} // namespace twr
