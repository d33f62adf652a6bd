#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace twr {

// The file access layer every reader of project and sample files uses: open
// with a message on failure, reads that report short counts, seeks. One open
// file per object; the file closes when the object dies. User-interface
// thread only.

enum class OpenMode {
    Existing, // an existing file, for reading
    Create,   // create or truncate, for reading and writing
};

enum class SeekFrom : int { Start = 1, Current = 2 };

class FileAccess {
public:
    // Opens path; on failure shows "Cannot open File\n %s\n" and returns none.
    static std::optional<FileAccess> Open(const char* path, OpenMode mode);

    FileAccess(FileAccess&& other) noexcept;
    FileAccess& operator=(FileAccess&& other) noexcept;
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;
    ~FileAccess();

    // Reads buffer.size() bytes. A short read shows
    // "Read error in File %s\nRequested: %ld Actual: %ld\n" and returns the
    // bytes actually read; while that message is being shown, a further
    // short read shows nothing and returns -1.
    std::int32_t ReadChecked(std::span<std::uint8_t> buffer, const char* path);
    // Reads buffer.size() bytes without a message: the count read, or -1
    // when it is short while a read-error message is being shown.
    std::int32_t ReadQuiet(std::span<std::uint8_t> buffer);
    // Moves the file position (Start: from the beginning, Current: relative)
    // and returns the new position; any other value of how does nothing.
    std::int64_t Seek(std::int64_t offset, SeekFrom how);
    std::int64_t Position() const;
    // Size of the file in bytes.
    std::int64_t Size() const;
    // Bytes between the current position and the end of the file.
    std::int64_t Remaining() const;
    void Close();

private:
    explicit FileAccess(std::FILE* file) : m_file(file) {}
    std::size_t ReadRaw(std::span<std::uint8_t> buffer);

    std::FILE* m_file = nullptr;
};

// Opens path read-only if it is a regular file (without waiting on a named
// pipe); the descriptor, or -1 with errno set (EINVAL for anything but a
// regular file).
int OpenRegularForReading(const char* path);

// True while a read-error message of the file access layer is on screen.
bool ReadErrorShowing();

} // namespace twr
