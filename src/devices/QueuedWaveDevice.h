#pragma once

#include "devices/BlockQueue.h"
#include "devices/WaveDevice.h"

#include <atomic>
#include <cstdint>

namespace twr {

// What the wave devices share: the format and notice of an open device, the
// queue of blocks waiting for the device thread, the queue of finished
// blocks for the user-interface thread, the counters, and the block the
// device thread is working on. A device adds its stream and moves the bytes.
class QueuedWaveDevice : public WaveDevice {
public:
    WaveDirection Direction() const override { return m_direction; }
    const WaveFormat& Format() const override { return m_format; }
    WaveHeader* TakeDone() override
    {
        WaveHeader* header = m_done.Pop();
        if (header)
            m_queued.fetch_sub(1);
        return header;
    }
    void SetPlaybackRate(std::uint32_t factor) override { m_rate.store(factor ? factor : 0x10000u); }
    bool Failed() const override { return m_failed.load(); }
    std::int64_t Underruns() const override { return m_underruns.load(); }
    std::int32_t Queued() const override { return m_queued.load(); }

protected:
    QueuedWaveDevice(WaveDirection direction, const WaveFormat& format, WaveNoticeFunction notice, void* context)
        : m_direction(direction), m_format(format), m_notice(notice), m_context(context)
    {}

    // The common part of Queue: the block waits for the device thread.
    // DeviceLost once the device failed, QueueFull when no slot is free.
    WaveResult Enqueue(WaveHeader* header)
    {
        if (m_failed.load())
            return WaveResult::DeviceLost;
        header->bytesRecorded = 0;
        if (!m_pending.Push(header))
            return WaveResult::QueueFull;
        m_queued.fetch_add(1);
        return WaveResult::Ok;
    }

    // Device thread: makes the next waiting block the current one (from its
    // start) unless one is current. False when none waits.
    bool NextBlock() noexcept
    {
        if (m_current)
            return true;
        m_current = m_pending.Pop();
        m_offset = 0;
        return m_current != nullptr;
    }

    // Device thread: the current block is finished; it goes back and the
    // notice runs.
    void HandBack() noexcept
    {
        m_lastWasFinal = (m_current->flags & kWaveHeaderLast) != 0;
        m_done.Push(m_current);
        m_current = nullptr;
        m_notice(m_context);
    }

    // With the device thread held off: the current block (an input block
    // with what it recorded) and every waiting one go back as finished.
    // True when any block went back; the caller decides about the notice.
    bool ReturnAll() noexcept
    {
        bool returned = false;
        if (m_current) {
            if (m_direction == WaveDirection::Input)
                m_current->bytesRecorded = m_offset;
            m_done.Push(m_current);
            m_current = nullptr;
            returned = true;
        }
        while (WaveHeader* header = m_pending.Pop()) {
            m_done.Push(header);
            returned = true;
        }
        m_offset = 0;
        m_starving = false;
        m_lastWasFinal = true;
        return returned;
    }

    void Notify() noexcept { m_notice(m_context); }

    const WaveDirection m_direction;
    const WaveFormat m_format;
    std::atomic<bool> m_failed{false};
    std::atomic<std::uint32_t> m_rate{0x10000u};
    std::atomic<std::int64_t> m_underruns{0};
    // The device thread's own (another thread's only while it is held off).
    WaveHeader* m_current = nullptr;
    std::uint32_t m_offset = 0;
    bool m_starving = false;
    bool m_lastWasFinal = true;

private:
    WaveNoticeFunction m_notice;
    void* m_context;
    BlockQueue m_pending;
    BlockQueue m_done;
    std::atomic<std::int32_t> m_queued{0};
};

} // namespace twr
