/*
 * Wraps an eventfd as a wake-up for an event loop. Raise adds one to its counter from the device
 * thread, and Drain reads the counter back to zero on the user-interface thread.
 */
#include "devices/NoticeFd.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace twr {

NoticeFd::NoticeFd() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{}

NoticeFd::~NoticeFd()
{
    if (m_fd >= 0)
        close(m_fd);
}

void NoticeFd::Raise(void* context) noexcept
{
    // The descriptor is read before the check so that a failed eventfd, which stores -1, writes
    // nothing.
    const int fd = static_cast<NoticeFd*>(context)->m_fd;
    const std::uint64_t one = 1;
    if (fd < 0)
        return;
    // A full counter only means that notices are already pending.
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

bool NoticeFd::Drain() const
{
    std::uint64_t count = 0;
    // One read of an eventfd returns the whole counter and resets it to zero; with EFD_NONBLOCK
    // the read fails instead of blocking when nothing is pending, so Drain returns false.
    return m_fd >= 0 && read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

} // namespace twr
