/*
 * Wraps a stdio stream that may only be opened on a regular file, so that readers get a message
 * when opening fails, byte counts on short reads and 64-bit seeks. Reading goes through
 * OpenRegularForReading and then fdopen, while Create checks the file after fopen. One flag for
 * the whole file keeps a second read-error message from showing while one is already on screen,
 * and ReadQuiet returns -1 during that time too. Objects can only be moved, and they close their
 * stream in Close or on destruction.
 */
#include "formats/FileAccess.h"

#include "core/ShowMessage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <utility>

namespace twr {

namespace {

// Set while the read-error message is shown, so that a read triggered while
// it waits for OK does not stack a second one on top.
bool gReadErrorShowing = false;

} // namespace

bool ReadErrorShowing()
{
    return gReadErrorShowing;
}

int OpenRegularForReading(const char* path)
{
    // O_NONBLOCK: opening a named pipe must not wait for a writer. Only
    // regular files are read; a pipe, device or directory never ends or
    // never begins.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<FileAccess> FileAccess::Open(const char* path, OpenMode mode)
{
    std::FILE* file = nullptr;
    if (mode == OpenMode::Existing) {
        // A null path is never passed to open; it ends in the failure message below.
        const int fd = path ? OpenRegularForReading(path) : -1;
        if (fd >= 0) {
            file = ::fdopen(fd, "rb");
            // When fdopen fails, no stream owns the descriptor, so it is closed here.
            if (!file)
                ::close(fd);
        }
    }
    else {
        // "w+b" truncates an existing file. The fstat check then turns down a path that is not a
        // regular file and closes the stream.
        file = std::fopen(path, "w+b");
        struct stat info {};
        if (file && (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
            std::fclose(file);
            file = nullptr;
        }
    }
    if (!file) {
        ShowMessageF("Cannot open File\n %s\n", path);
        return std::nullopt;
    }
    return FileAccess(file);
}

FileAccess::FileAccess(FileAccess&& other) noexcept : m_file(std::exchange(other.m_file, nullptr))
{}

FileAccess& FileAccess::operator=(FileAccess&& other) noexcept
{
    if (this != &other) {
        // The self-check comes first, because otherwise the stream would be closed and then taken
        // over again.
        Close();
        m_file = std::exchange(other.m_file, nullptr);
    }
    return *this;
}

FileAccess::~FileAccess()
{
    Close();
}

void FileAccess::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

std::size_t FileAccess::ReadRaw(std::span<std::uint8_t> buffer)
{
    if (!m_file || buffer.empty())
        return 0;
    return std::fread(buffer.data(), 1, buffer.size(), m_file);
}

std::int32_t FileAccess::ReadChecked(std::span<std::uint8_t> buffer, const char* path)
{
    const std::size_t actual = ReadRaw(buffer);
    if (actual == buffer.size())
        return static_cast<std::int32_t>(actual);
    // The flag is set across ShowMessageF, so a read started while the message waits sees it and
    // returns -1 without showing a second message.
    if (gReadErrorShowing)
        return -1;
    gReadErrorShowing = true;
    ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path, static_cast<long>(buffer.size()),
                 static_cast<long>(actual));
    gReadErrorShowing = false;
    return static_cast<std::int32_t>(actual);
}

std::int32_t FileAccess::ReadQuiet(std::span<std::uint8_t> buffer)
{
    const std::size_t actual = ReadRaw(buffer);
    if (actual != buffer.size() && gReadErrorShowing)
        return -1;
    return static_cast<std::int32_t>(actual);
}

std::int64_t FileAccess::Seek(std::int64_t offset, SeekFrom how)
{
    if (!m_file)
        return -1;
    if (how == SeekFrom::Start)
        ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET);
    else if (how == SeekFrom::Current)
        ::fseeko(m_file, static_cast<off_t>(offset), SEEK_CUR);
    // The result of fseeko is not checked; the returned Position gives where the stream actually
    // is.
    return Position();
}

std::int64_t FileAccess::Position() const
{
    return m_file ? static_cast<std::int64_t>(::ftello(m_file)) : -1;
}

std::int64_t FileAccess::Size() const
{
    struct stat info {};
    if (!m_file || ::fstat(::fileno(m_file), &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_size);
}

std::int64_t FileAccess::Remaining() const
{
    const std::int64_t left = Size() - Position();
    // A position beyond the end counts as nothing left, for example Size 100 and Position 120 give
    // 0 rather than -20.
    return left > 0 ? left : 0;
}

} // namespace twr
