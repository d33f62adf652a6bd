#include "devices/NoticeSignal.h"

#include <thread>

namespace twr {

void NoticeSignal::Raise(void* context) noexcept
{
    static_cast<NoticeSignal*>(context)->m_raised.fetch_add(1, std::memory_order_release);
}

bool NoticeSignal::Wait(std::chrono::milliseconds timeout)
{
    const auto due = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::uint32_t raised = m_raised.load(std::memory_order_acquire);
        if (raised != m_seen) {
            m_seen = raised;
            return true;
        }
        if (std::chrono::steady_clock::now() >= due)
            return false;
        // A short sleep keeps headless waits cheap; blocks last tens of
        // milliseconds, so a notice is never late by much.
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

} // namespace twr
