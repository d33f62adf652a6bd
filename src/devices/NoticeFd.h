#pragma once

#include "devices/WaveDevice.h"

namespace twr {

// Block-done notices as a readable file descriptor (an eventfd), for an
// event loop: the device thread's Raise only writes to the descriptor (no
// allocation, no lock), and the user-interface thread watches Fd() (the GUI
// with a QSocketNotifier, which turns each notice into a queued event), then
// calls Drain() and the engine's ProcessNotices().
//
//   NoticeFd notices;
//   engine.SetNoticeFunction(&NoticeFd::Raise, &notices);
class NoticeFd {
public:
    NoticeFd();
    ~NoticeFd();
    NoticeFd(const NoticeFd&) = delete;
    NoticeFd& operator=(const NoticeFd&) = delete;

    // -1 when the descriptor could not be made.
    int Fd() const { return m_fd; }
    // Device thread. context is the NoticeFd.
    static void Raise(void* context) noexcept;
    // User-interface thread: clears the pending notices; true when there were any.
    bool Drain() const;

private:
    int m_fd = -1;
};

} // namespace twr
