#include "core/BlockFile.h"

#include "core/Alloc.h"
#include "core/PositionedWrite.h"
#include "core/SafeRename.h"
#include "core/ShowMessage.h"
#include "core/WorkArea.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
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

std::uint64_t gFailures = 0;
std::function<std::string(const std::string&)> gReadRedirect;

void ReportWriteFailure(BlockFile* file)
{
    ++gFailures;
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

std::string DirectoryOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return {};
    return slash == path ? std::string("/") : std::string(path, static_cast<std::size_t>(slash - path));
}

bool CopyAllByReading(int in, int out, std::int64_t bytes)
{
    std::vector<std::uint8_t> buffer(1 << 20);
    std::int64_t offset = 0;
    while (offset < bytes) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(bytes - offset, 1 << 20));
        const ssize_t n = ::pread(in, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? ::ftruncate(out, static_cast<off_t>(bytes)) == 0 : false;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(n)) {
            const ssize_t w = ::pwrite(out, buffer.data() + done, static_cast<std::size_t>(n) - done,
                                       static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                return false;
            }
            done += static_cast<std::size_t>(w);
        }
        offset += n;
    }
    return true;
}

// Copies the whole of in into the empty file out: a reflink where the file
// system shares extents, else the kernel's copy, else reading and writing.
bool CopyWholeFile(int in, int out)
{
    struct stat info {};
    if (::fstat(in, &info) != 0)
        return false;
    const std::int64_t bytes = info.st_size;
    if (bytes == 0 || ::ioctl(out, FICLONE, in) == 0)
        return true;
    std::int64_t done = 0;
    while (done < bytes) {
        auto inOffset = static_cast<off_t>(done);
        auto outOffset = static_cast<off_t>(done);
        const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, static_cast<std::size_t>(bytes - done), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return CopyAllByReading(in, out, bytes);
        if (n <= 0)
            return n == 0 ? CopyAllByReading(in, out, bytes) : false;
        done += n;
    }
    return true;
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
        if (gReadRedirect) {
            const std::string actual = gReadRedirect(name);
            if (actual.size() < sizeof file->name)
                std::memcpy(file->name, actual.c_str(), actual.size() + 1);
        }
        const int fd = OpenExistingBlockFile(file->name, O_RDONLY);
        if (fd < 0) {
            FreeRecord(file);
            return nullptr;
        }
        file->handle = fd + 1;
        return file;
    }
    // A new track's samples go to a working file; the name is the
    // project's, and its files are written only by a save.
    std::string path;
    const int fd = CreateWorkFile(DirectoryOf(name), path);
    if (fd < 0 || path.size() >= sizeof file->name) {
        if (fd >= 0) {
            ::close(fd);
            RemoveWorkFile(path);
            ShowMessageF("Name of HD block file too long: %s", path.c_str());
        }
        FreeRecord(file);
        return nullptr;
    }
    std::memcpy(file->name, path.c_str(), path.size() + 1);
    file->handle = fd + 1;
    file->writable = 1;
    file->working = 1;
    return file;
}

bool MakeBlockFileWritable(BlockFile* file)
{
    if (!file || file->handle <= 0)
        return false;
    if (file->writable && file->working)
        return true;
    // The project's file is never written: its samples are copied into a
    // working file first, read from the open descriptor (the file the
    // project was loaded from, even if a save has replaced its name since).
    const std::string directory = DirectoryOf(file->name);
    if (::access(directory.empty() ? "." : directory.c_str(), W_OK) != 0) {
        if (!file->failed)
            ShowMessageF("Project is read-only\n %s\n %s\n", file->name, std::strerror(errno));
        file->failed = 1;
        ++gFailures;
        return false;
    }
    std::string path;
    const int fd = CreateWorkFile(directory, path);
    if (fd < 0) {
        file->failed = 1;
        ++gFailures;
        return false;
    }
    if (path.size() >= sizeof file->name || !CopyWholeFile(file->handle - 1, fd)) {
        const int error = path.size() >= sizeof file->name ? ENAMETOOLONG : errno;
        ::close(fd);
        ::unlink(path.c_str());
        if (!file->failed)
            ShowMessageF("Cannot write HD block file %s (%s)", path.c_str(), std::strerror(error ? error : EIO));
        file->failed = 1;
        ++gFailures;
        return false;
    }
    ::close(file->handle - 1);
    file->handle = fd + 1;
    std::memcpy(file->name, path.c_str(), path.size() + 1);
    file->writable = 1;
    file->working = 1;
    file->failed = 0;
    return true;
}

void CloseBlockFile(BlockFile* file)
{
    if (!file)
        return;
    if (file->handle > 0)
        ::close(file->handle - 1);
    if (file->working)
        RemoveWorkFile(file->name);
    FreeRecord(file);
}

bool TakeWorkFile(BlockFile* file, int fd, const char* workFile)
{
    if (!file || fd < 0 || !workFile || std::strlen(workFile) >= sizeof file->name) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (file->handle > 0)
        ::close(file->handle - 1);
    if (file->working)
        RemoveWorkFile(file->name);
    std::memcpy(file->name, workFile, std::strlen(workFile) + 1);
    file->handle = fd + 1;
    file->position = 0;
    file->writable = 1;
    file->working = 1;
    file->failed = 0;
    return true;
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
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        errno = EBADF;
        ReportWriteFailure(file);
        return false;
    }
    // Growing reserves the space now (file systems without fallocate get the
    // zeros written), so that no later write of the operation runs out of it.
    int error = 0;
    if (bytes > info.st_size) {
        error = ::posix_fallocate(fd, info.st_size, static_cast<off_t>(bytes) - info.st_size);
        if (error != 0)
            (void)::ftruncate(fd, info.st_size); // what a failed reservation added goes again
    }
    else if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        error = errno;
    }
    if (error != 0) {
        errno = error;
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
    if (const PositionedWriteResult result = WriteAllAt(fd, offset, bytes); result.error != 0) {
        errno = result.error;
        ReportWriteFailure(file);
        return false;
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
    if (to && !MakeBlockFileWritable(to))
        return false;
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

BlockFileReadRedirect::BlockFileReadRedirect(std::function<std::string(const std::string&)> redirect)
{
    gReadRedirect = std::move(redirect);
}

BlockFileReadRedirect::~BlockFileReadRedirect()
{
    gReadRedirect = nullptr;
}

std::uint64_t BlockFileFailures()
{
    return gFailures;
}

void SetBlockFileSaved(BlockFile* file, const char* savedName)
{
    if (!file || !savedName || std::strlen(savedName) >= sizeof file->name)
        return;
    if (file->working)
        RemoveWorkFile(file->name);
    std::memcpy(file->name, savedName, std::strlen(savedName) + 1);
    file->working = 0;
    file->writable = 0;
}

bool ReadBlockFileFrom(BlockFile* file, const char* savedName)
{
    if (!file || !savedName || std::strlen(savedName) >= sizeof file->name)
        return false;
    const int fd = OpenExistingBlockFile(savedName, O_RDONLY);
    if (fd < 0)
        return false;
    if (file->handle > 0)
        ::close(file->handle - 1);
    if (file->working)
        RemoveWorkFile(file->name);
    file->handle = fd + 1;
    file->position = 0;
    std::memcpy(file->name, savedName, std::strlen(savedName) + 1);
    file->working = 0;
    file->writable = 0;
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
    // The descriptor stays open across the rename; an existing file of the
    // new name is never replaced.
    if (!RenameNoReplace(file->name, newName)) {
        ShowMessageF("Error while renaming %s in %s !", file->name, newName);
        return false;
    }
    std::memcpy(file->name, newName, std::strlen(newName) + 1);
    return true;
}

} // namespace twr
