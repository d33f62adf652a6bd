#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace twr {

struct PositionedWriteResult {
    std::size_t written = 0; // bytes written, all of them unless error is set
    int error = 0;           // errno of the failed write (ENOSPC when the file took nothing more), or 0
};

// Writes every byte at offset with pwrite, again after a signal interrupted
// it, until all are written or a write fails. Any thread.
PositionedWriteResult WriteAllAt(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes);

} // namespace twr
