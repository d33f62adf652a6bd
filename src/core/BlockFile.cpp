#include "core/BlockFile.h"

#include "core/Alloc.h"
#include "core/ShowMessage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace twr {

namespace {

// Opens an existing regular file that is no symbolic link; -1 after a message.
int OpenExistingBlockFile(const char* name, int access)
{
    const int fd = ::open(name, access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP)
            ShowMessageF("HD block file is a symbolic link, not opened\n %s\n", name);
        else
            ShowMessageF("Cannot open File\n %s\n", name);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        ShowMessageF("Cannot open File\n %s\n", name);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void ReportWriteFailure(BlockFile* file)
{
    if (!file) {
        ShowMessage("Cannot write HD block file");
        return;
    }
    // A full or broken disk fails every page of an operation; one message
    // per run of failures is enough.
    if (!file->failed)
        ShowMessageF("Cannot write HD block file %s (%s)", file->name, std::strerror(errno));
    file->failed = 1;
}

bool Reopen(BlockFile* file)
{
    const int fd = ::open(file->name, O_RDWR | O_CLOEXEC);
    file->handle = fd >= 0 ? fd + 1 : 0;
    file->position = 0;
    return fd >= 0;
}

// rename() that fails instead of replacing an existing file (another
// project's block file must never be overwritten by a rename).
bool RenameWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: check first, then rename.
    struct stat existing {};
    if (::stat(to, &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from, to) == 0;
}

} // namespace

BlockFile* OpenBlockFile(const char* name, BlockFileOpen open)
{
    if (!name || !*name) {
        ShowMessage("No name for HD block file");
        return nullptr;
    }
    if (std::strlen(name) >= sizeof(BlockFile::name)) {
        ShowMessageF("Name of HD block file too long: %s", name);
        return nullptr;
    }
    auto* file = AllocRecord<BlockFile>();
    if (!file)
        return nullptr;
    std::memcpy(file->name, name, std::strlen(name) + 1);
    if (open == BlockFileOpen::Read) {
        const int fd = OpenExistingBlockFile(name, O_RDONLY);
        if (fd < 0) {
            FreeRecord(file);
            return nullptr;
        }
        file->handle = fd + 1;
        return file;
    }
    int flags = O_RDWR | O_CREAT | O_CLOEXEC;
    if (open == BlockFileOpen::Create)
        flags |= O_TRUNC;
    const int fd = ::open(name, flags, 0644);
    if (fd < 0) {
        ShowMessageF("Cannot create HD block file %s (%s)", name, std::strerror(errno));
        FreeRecord(file);
        return nullptr;
    }
    file->handle = fd + 1;
    file->writable = 1;
    return file;
}

bool MakeBlockFileWritable(BlockFile* file)
{
    if (!file || file->handle <= 0)
        return false;
    if (file->writable)
        return true;
    // Reopened by name, but never through a link and never created: the
    // file is the one that was read.
    const int fd = ::open(file->name, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (!file->failed)
            ShowMessageF("Project is read-only\n %s\n %s\n", file->name, std::strerror(errno));
        file->failed = 1;
        return false;
    }
    ::close(file->handle - 1);
    file->handle = fd + 1;
    file->writable = 1;
    return true;
}

void CloseBlockFile(BlockFile* file)
{
    if (!file)
        return;
    if (file->handle > 0)
        ::close(file->handle - 1);
    FreeRecord(file);
}

int BlockFileDescriptor(const BlockFile* file)
{
    return (file && file->handle > 0) ? file->handle - 1 : -1;
}

bool ResizeBlockFile(BlockFile* file, std::int64_t bytes)
{
    if (file && !MakeBlockFileWritable(file))
        return false;
    const int fd = BlockFileDescriptor(file);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        if (fd < 0)
            errno = EBADF;
        ReportWriteFailure(file);
        return false;
    }
    file->failed = 0;
    return true;
}

bool ReadBlockFile(BlockFile* file, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    const int fd = BlockFileDescriptor(file);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ShowMessageF("Cannot read HD block file %s (%s)", file->name, std::strerror(errno));
            return false;
        }
        if (n == 0) {
            std::memset(bytes.data() + done, 0, bytes.size() - done);
            done = bytes.size();
        }
        done += static_cast<std::size_t>(n);
    }
    if (fd < 0) {
        ShowMessageF("Cannot read HD block file %s", file ? file->name : "");
        return false;
    }
    file->position = offset + static_cast<std::int64_t>(bytes.size());
    return true;
}

bool WriteBlockFile(BlockFile* file, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    if (file && !MakeBlockFileWritable(file))
        return false;
    const int fd = BlockFileDescriptor(file);
    if (fd < 0) {
        errno = EBADF;
        ReportWriteFailure(file);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            ReportWriteFailure(file);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    file->failed = 0;
    file->position = offset + static_cast<std::int64_t>(bytes.size());
    return true;
}

namespace {

bool CopyByReading(BlockFile* from, std::int64_t fromOffset, BlockFile* to, std::int64_t toOffset, std::int64_t bytes)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(bytes, 1 << 20)));
    while (bytes > 0) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(bytes, static_cast<std::int64_t>(buffer.size())));
        const std::span<std::uint8_t> chunk(buffer.data(), n);
        if (!ReadBlockFile(from, fromOffset, chunk) || !WriteBlockFile(to, toOffset, chunk))
            return false;
        fromOffset += static_cast<std::int64_t>(n);
        toOffset += static_cast<std::int64_t>(n);
        bytes -= static_cast<std::int64_t>(n);
    }
    return true;
}

} // namespace

bool CopyBlockFileRegion(BlockFile* from, std::int64_t fromOffset, BlockFile* to, std::int64_t toOffset,
                         std::int64_t bytes)
{
    const int in = BlockFileDescriptor(from);
    const int out = BlockFileDescriptor(to);
    if (in < 0 || out < 0) {
        errno = EBADF;
        ReportWriteFailure(to);
        return false;
    }
    while (bytes > 0) {
        auto inOffset = static_cast<off_t>(fromOffset);
        auto outOffset = static_cast<off_t>(toOffset);
        const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, static_cast<std::size_t>(bytes), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return CopyByReading(from, fromOffset, to, toOffset, bytes);
        if (n < 0) {
            ReportWriteFailure(to);
            return false;
        }
        if (n == 0) // behind the end of the source: the rest reads as zeros
            return CopyByReading(from, fromOffset, to, toOffset, bytes);
        fromOffset += n;
        toOffset += n;
        bytes -= n;
    }
    to->failed = 0;
    return true;
}

bool RenameBlockFile(BlockFile* file, const char* newName)
{
    if (!file || !newName)
        return false;
    if (std::strlen(newName) >= sizeof file->name) {
        ShowMessageF("Error while renaming %s in %s !", file->name, newName);
        return false;
    }
    if (file->handle > 0)
        ::close(file->handle - 1);
    file->handle = 0;
    if (!RenameWithoutReplacing(file->name, newName)) {
        ShowMessageF("Error while renaming %s in %s !", file->name, newName);
        Reopen(file);
        return false;
    }
    char oldName[sizeof file->name];
    std::memcpy(oldName, file->name, sizeof oldName);
    std::memcpy(file->name, newName, std::strlen(newName) + 1);
    if (!Reopen(file)) {
        ShowMessageF("Cannot open File\n %s\n", newName);
        if (std::rename(newName, oldName) == 0)
            std::memcpy(file->name, oldName, sizeof oldName);
        Reopen(file);
        return false;
    }
    return true;
}

} // namespace twr
