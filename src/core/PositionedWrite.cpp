/*
 * Writes a whole byte span at a file offset by calling pwrite until everything is written. Each
 * call starts at the offset plus what earlier calls took, so a short write resumes where it
 * stopped.
 */
#include "core/PositionedWrite.h"

#include <unistd.h>

#include <cerrno>

namespace twr {

PositionedWriteResult WriteAllAt(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    PositionedWriteResult result;
    while (result.written < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + result.written, bytes.size() - result.written,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(result.written)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero return for a nonempty request is reported as ENOSPC, so the loop cannot spin
            // on a file that takes nothing more.
            result.error = n == 0 ? ENOSPC : errno;
            break;
        }
        result.written += static_cast<std::size_t>(n);
    }
    return result;
}

} // namespace twr
