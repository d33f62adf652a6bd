/*
 * Patches fixed-size text fields inside a file in place, overwriting each occurrence of the old
 * text with the new text plus a trailing slash and zero byte. ReplaceFile reads the file through
 * ReadAt in 2000-byte chunks that advance by 1900 bytes. It scans each chunk except its last 100
 * bytes and writes each patch at its file offset through WriteAt. Both helpers retry after EINTR
 * and after partial transfers.
 */
#include "ReplaceFile.h"

#include "FileDescriptor.h"
#include "LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// A chunk read at offset o covers o to o+1999 and the next one starts at o+1900, so positions 1900
// to 1999 of one chunk are scanned as 0 to 99 of the next.
constexpr std::size_t kChunk = 2000;
constexpr std::size_t kOverlap = 100;

ssize_t ReadAt(int fd, char* buffer, std::size_t count, off_t offset)
{
    std::size_t total = 0;
    while (total < count) {
        const ssize_t n = ::pread(fd, buffer + total, count - total, offset + static_cast<off_t>(total));
        // A read interrupted by a signal is retried; a zero-byte read is end of file and returns
        // the bytes gathered so far, which may be fewer than count.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(total);
}

bool WriteAt(int fd, const std::string& bytes, off_t offset)
{
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + total, bytes.size() - total, offset + static_cast<off_t>(total));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        total += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int ReplaceFile(const std::string& path, std::string_view oldText, std::string_view newText, std::size_t fieldSize)
{
    std::string patch(newText);
    // The new text gets exactly one '/' and a zero byte: "bin" becomes "bin/\0" (5 bytes), and
    // "bin/" gives the same 5 bytes.
    if (patch.empty() || patch.back() != '/')
        patch += '/';
    patch += '\0';
    // The size check happens before the file is opened, so a patch that does not fit never touches
    // the file.
    if (patch.size() > fieldSize) {
        WriteToLogFile("  Not patched: %s (the new text needs %zu bytes, the field holds %zu)", path.c_str(),
                       patch.size(), fieldSize);
        return -1;
    }

    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.Get() < 0) {
        WriteToLogFile("  Not patched: %s (cannot open it)", path.c_str());
        return -1;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return -1;
    const off_t fileSize = info.st_size;
    // An empty search text would match at every position, so it returns 0 replacements before any
    // scan.
    if (oldText.empty())
        return 0;

    int count = 0;
    std::vector<char> buffer(kChunk);
    off_t offset = 0;
    std::size_t bytesRead = 0;
    do {
        const ssize_t n = ReadAt(file.Get(), buffer.data(), kChunk, offset);
        if (n < 0)
            break;
        bytesRead = static_cast<std::size_t>(n);
        // A full chunk of 2000 bytes scans positions 0 to 1899; a last chunk of 500 bytes scans 0
        // to 399, and one of 80 bytes is scanned whole.
        const std::size_t scanEnd = bytesRead > kOverlap ? bytesRead - kOverlap : bytesRead;
        for (std::size_t pos = 0; pos < scanEnd;) {
            // A position is compared only when the whole old text lies within the bytes read.
            if (pos + oldText.size() > bytesRead ||
                std::memcmp(buffer.data() + pos, oldText.data(), oldText.size()) != 0) {
                ++pos;
                continue;
            }
            const off_t at = offset + static_cast<off_t>(pos);
            // The end used here is the size fstat gave before the scan; a patch that would pass it
            // is logged, and the scan skips past the old text.
            if (at + static_cast<off_t>(patch.size()) > fileSize) {
                WriteToLogFile("  Not patched: %s at offset %lld (the field runs past the end of the file)",
                               path.c_str(), static_cast<long long>(at));
                pos += oldText.size();
                continue;
            }
            if (!WriteAt(file.Get(), patch, at))
                return -1;
            // Keep the buffer as the file now is, so that the scan goes on
            // behind the written text.
            const std::size_t inBuffer = std::min(patch.size(), bytesRead - pos);
            std::memcpy(buffer.data() + pos, patch.data(), inBuffer);
            ++count;
            // Scanning resumes after the patch, so bytes just written are not matched again.
            pos += patch.size();
        }
        // Only a full chunk means more data may follow; a short read ends the loop.
        if (bytesRead == kChunk)
            offset += static_cast<off_t>(kChunk - kOverlap);
    } while (bytesRead == kChunk);
    // A read error breaks out of the scan, and the number of patches written so far is returned
    // rather than −1.
    return count;
}
