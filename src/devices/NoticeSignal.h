#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace twr {

// The small event pump of headless code: a device thread raises the signal
// after each finished block (Raise is a WaveNoticeFunction: no lock, no
// allocation); the user-interface thread waits for it and then lets the
// engine take the finished blocks. The GUI instead posts a queued event from
// its own notice function.
class NoticeSignal {
public:
    // Device thread. context is the NoticeSignal.
    static void Raise(void* context) noexcept;
    // User-interface thread: true when a notice arrived since the last call,
    // waiting up to timeout for one.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::atomic<std::uint32_t> m_raised{0};
    std::uint32_t m_seen = 0;
};

} // namespace twr
