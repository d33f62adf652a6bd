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
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>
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
std::function<BlockFileOldBytes(const std::string&, int)> gOldBytesSource;

// Takes a shared lock on a project's file for a reader. A save that holds
// the exclusive one is waited for (a killed save's lock goes with it); one
// that does not end in time is read past, with the old bytes it kept.
void LockShared(int fd)
{
    for (int tries = 0; tries < 3000; ++tries) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            return;
        ::usleep(10000);
    }
}

} // namespace

// Where the bytes of a block file live. A working file that shares the
// project's file (chunked) holds of each chunk the first held[c] bytes (all
// of it at kBlockFileChunkBytes: a write that runs on from where the held
// part ends copies nothing, so writing a region front to back copies only
// what precedes it in its first chunk); the other bytes, below
// sourceLimit, are read from source (the project's file, which a
// shortening moves down: what lies behind it was cut off). A project's
// file that a save cut short had half written reads the kept old bytes of
// the regions in old.
struct BlockFileLayout {
    bool chunked = false;
    int source = -1;
    std::string sourceName;
    std::int64_t sourceLimit = 0;
    std::int64_t size = 0;
    std::vector<std::int32_t> held;
    int oldFd = -1;
    std::vector<BlockFileOldRegion> old;
};

namespace {

std::int64_t ChunkCount(std::int64_t bytes)
{
    return (bytes + kBlockFileChunkBytes - 1) / kBlockFileChunkBytes;
}

// The descriptor that holds the project's bytes of the record.
int SavedFd(const BlockFile* file)
{
    if (file->layout && file->layout->chunked)
        return file->layout->source;
    return file->handle - 1;
}

// Frees the layout; closes the project's file when the record reads it no
// longer (keepSource false).
void DropLayout(BlockFile* file, bool closeSource)
{
    BlockFileLayout* layout = file->layout;
    if (!layout)
        return;
    if (closeSource && layout->chunked && layout->source >= 0)
        ::close(layout->source);
    if (layout->oldFd >= 0)
        ::close(layout->oldFd);
    file->layout = nullptr;
    std::unique_ptr<BlockFileLayout> owner(layout);
}

BlockFileLayout* LayoutOf(BlockFile* file)
{
    if (!file->layout)
        file->layout = std::make_unique<BlockFileLayout>().release();
    return file->layout;
}

// Reads from fd, zeros behind its end; false with errno set.
bool ReadAt(int fd, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            std::memset(bytes.data() + done, 0, bytes.size() - done);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the project's bytes of the record, with the old bytes a cut-short
// save kept in place of what it had written.
bool ReadSaved(const BlockFile* file, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    if (!ReadAt(SavedFd(file), offset, bytes))
        return false;
    const BlockFileLayout* layout = file->layout;
    if (!layout || layout->old.empty())
        return true;
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    for (const BlockFileOldRegion& region : layout->old) {
        const std::int64_t from = std::max(offset, region.offset);
        const std::int64_t to = std::min(end, region.offset + region.length);
        if (from >= to)
            continue;
        const auto at = static_cast<std::size_t>(from - offset);
        if (!ReadAt(layout->oldFd, region.from + (from - region.offset),
                    bytes.subspan(at, static_cast<std::size_t>(to - from))))
            return false;
    }
    return true;
}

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

// Gives a new working file the size of the project's file, sparse (no byte
// is written or reserved: that would cost as much as a small edit), after
// checking that the disk has room for all of it, so that a full disk (or a
// file-size limit) stops an edit before it changes anything rather than
// half way through. False with errno set.
bool SizeWorkingFile(int fd, std::int64_t bytes)
{
    struct statvfs disk {};
    if (::fstatvfs(fd, &disk) == 0 &&
        static_cast<std::int64_t>(disk.f_bavail) * static_cast<std::int64_t>(disk.f_frsize) < bytes) {
        errno = ENOSPC;
        return false;
    }
    return ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
}

// Copies the project's bytes of [offset, offset + bytes) into the working
// file at the same place: the kernel's copy (a reflink on file systems that
// share extents), or reading and writing where there are old bytes to put
// in or the kernel cannot. False with errno set.
bool CopySavedRun(BlockFile* file, std::int64_t offset, std::int64_t bytes)
{
    const int in = SavedFd(file);
    const int out = file->handle - 1;
    if (file->layout->old.empty()) {
        while (bytes > 0) {
            auto inOffset = static_cast<off_t>(offset);
            auto outOffset = static_cast<off_t>(offset);
            const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, static_cast<std::size_t>(bytes), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                break;
            if (n < 0)
                return false;
            if (n == 0)
                break; // behind the end of the project's file: read as zeros below
            offset += n;
            bytes -= n;
        }
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(bytes, 1 << 20)));
    while (bytes > 0) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(bytes, static_cast<std::int64_t>(buffer.size())));
        const std::span<std::uint8_t> run(buffer.data(), n);
        if (!ReadSaved(file, offset, run))
            return false;
        if (const PositionedWriteResult result = WriteAllAt(out, offset, run); result.error != 0) {
            errno = result.error;
            return false;
        }
        offset += static_cast<std::int64_t>(n);
        bytes -= static_cast<std::int64_t>(n);
    }
    return true;
}

// Makes the working file hold the chunks first .. last (inclusive) of a
// chunked record whole, copying the project's bytes it does not hold yet;
// consecutive chunks go in one copy.
bool OwnChunks(BlockFile* file, std::int64_t first, std::int64_t last)
{
    BlockFileLayout& layout = *file->layout;
    const std::int64_t copyEnd = std::min(layout.sourceLimit, layout.size);
    constexpr auto kWhole = static_cast<std::int32_t>(kBlockFileChunkBytes);
    std::int64_t c = first;
    while (c <= last) {
        if (layout.held[static_cast<std::size_t>(c)] == kWhole) {
            ++c;
            continue;
        }
        const std::int64_t from = c * kBlockFileChunkBytes + layout.held[static_cast<std::size_t>(c)];
        std::int64_t end = c + 1;
        while (end <= last && layout.held[static_cast<std::size_t>(end)] == 0)
            ++end;
        const std::int64_t to = std::min(end * kBlockFileChunkBytes, copyEnd);
        if (to > from && !CopySavedRun(file, from, to - from))
            return false;
        std::fill(layout.held.begin() + c, layout.held.begin() + end, kWhole);
        c = end;
    }
    return true;
}

void SetSize(BlockFileLayout& layout, std::int64_t bytes)
{
    layout.size = bytes;
    layout.sourceLimit = std::min(layout.sourceLimit, bytes);
    layout.held.resize(static_cast<std::size_t>(ChunkCount(bytes)), 0);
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
        LockShared(fd);
        if (gOldBytesSource) {
            BlockFileOldBytes old = gOldBytesSource(file->name, fd);
            if (old.fd >= 0 && !old.regions.empty()) {
                BlockFileLayout* layout = LayoutOf(file);
                layout->oldFd = old.fd;
                layout->old = std::move(old.regions);
            }
            else if (old.fd >= 0) {
                ::close(old.fd);
            }
        }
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
    // The project's file is never written: a working file beside it takes
    // the changes region by region, and the rest is read from the open
    // descriptor (the file the project was loaded from, even if a save has
    // replaced its name since). The working file has the track's length
    // from the start, so its size is always the track's.
    const std::string directory = DirectoryOf(file->name);
    if (::access(directory.empty() ? "." : directory.c_str(), W_OK) != 0) {
        if (!file->failed)
            ShowMessageF("Project is read-only\n %s\n", file->name);
        file->failed = 1;
        ++gFailures;
        return false;
    }
    struct stat info {};
    std::string path;
    const int fd = ::fstat(file->handle - 1, &info) == 0 ? CreateWorkFile(directory, path) : -1;
    if (fd < 0) {
        file->failed = 1;
        ++gFailures;
        return false;
    }
    if (path.size() >= sizeof file->name || !SizeWorkingFile(fd, info.st_size)) {
        const int error = path.size() >= sizeof file->name ? ENAMETOOLONG : errno;
        ::close(fd);
        ::unlink(path.c_str());
        if (!file->failed)
            ShowMessageF("Cannot write HD block file %s (%s)", path.c_str(), std::strerror(error ? error : EIO));
        file->failed = 1;
        ++gFailures;
        return false;
    }
    BlockFileLayout* layout = LayoutOf(file);
    layout->chunked = true;
    layout->source = file->handle - 1;
    layout->sourceName = file->name;
    layout->sourceLimit = info.st_size;
    layout->size = info.st_size;
    layout->held.assign(static_cast<std::size_t>(ChunkCount(info.st_size)), 0);
    file->handle = fd + 1;
    std::memcpy(file->name, path.c_str(), path.size() + 1);
    file->writable = 1;
    file->working = 1;
    file->failed = 0;
    return true;
}

bool FillBlockFile(BlockFile* file)
{
    if (!MakeBlockFileWritable(file))
        return false;
    if (!BlockFileSharesSaved(file))
        return true;
    BlockFileLayout& layout = *file->layout;
    if (!layout.held.empty() && !OwnChunks(file, 0, static_cast<std::int64_t>(layout.held.size()) - 1)) {
        ReportWriteFailure(file);
        return false;
    }
    DropLayout(file, true);
    file->failed = 0;
    return true;
}

void CloseBlockFile(BlockFile* file)
{
    if (!file)
        return;
    DropLayout(file, true);
    if (file->handle > 0)
        ::close(file->handle - 1);
    if (file->working)
        RemoveWorkFile(file->name);
    FreeRecord(file);
}

namespace {

// The record reads and writes the working file workFile, open as fd, from
// now on (the name fits the record: the callers checked).
void HoldWorkFile(BlockFile* file, int fd, const char* workFile)
{
    std::memcpy(file->name, workFile, std::strlen(workFile) + 1);
    file->handle = fd + 1;
    file->position = 0;
    file->writable = 1;
    file->working = 1;
    file->failed = 0;
}

} // namespace

bool TakeWorkFile(BlockFile* file, int fd, const char* workFile)
{
    if (!file || fd < 0 || !workFile || std::strlen(workFile) >= sizeof file->name) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    DropLayout(file, true);
    if (file->handle > 0)
        ::close(file->handle - 1);
    if (file->working)
        RemoveWorkFile(file->name);
    HoldWorkFile(file, fd, workFile);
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
    if (file->layout && file->layout->chunked)
        SetSize(*file->layout, bytes);
    file->failed = 0;
    return true;
}

bool ReadBlockFile(BlockFile* file, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    const int fd = BlockFileDescriptor(file);
    if (fd < 0) {
        ShowMessageF("Cannot read HD block file %s", file ? file->name : "");
        return false;
    }
    bool ok = true;
    const BlockFileLayout* layout = file->layout;
    if (!layout) {
        ok = ReadAt(fd, offset, bytes);
    }
    else if (!layout->chunked) {
        ok = ReadSaved(file, offset, bytes);
    }
    else {
        // Piece by piece from where each region lives; behind the end zeros.
        const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
        std::int64_t at = offset;
        while (ok && at < end) {
            const auto piece = bytes.subspan(static_cast<std::size_t>(at - offset));
            if (at >= layout->size) {
                std::memset(piece.data(), 0, piece.size());
                break;
            }
            const std::int64_t chunk = at / kBlockFileChunkBytes;
            const std::int64_t heldEnd = chunk * kBlockFileChunkBytes + layout->held[static_cast<std::size_t>(chunk)];
            std::int64_t to = std::min({end, (chunk + 1) * kBlockFileChunkBytes, layout->size});
            const bool saved = at >= heldEnd && at < layout->sourceLimit;
            to = saved ? std::min(to, layout->sourceLimit) : (at < heldEnd ? std::min(to, heldEnd) : to);
            const auto part = piece.first(static_cast<std::size_t>(to - at));
            ok = saved ? ReadSaved(file, at, part) : ReadAt(fd, at, part);
            at = to;
        }
    }
    if (!ok) {
        ShowMessageF("Cannot read HD block file %s (%s)", file->name, std::strerror(errno));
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
    BlockFileLayout* layout = file->layout && file->layout->chunked ? file->layout : nullptr;
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    std::int64_t first = 0;
    std::int64_t last = -1;
    if (layout && !bytes.empty()) {
        // Of its first chunk, the project's bytes between the part the
        // working file holds and the write are copied first; the bytes
        // behind the write are copied only when a later write leaves a gap
        // again or the file is filled.
        if (end > layout->size)
            layout->held.resize(static_cast<std::size_t>(ChunkCount(end)), 0);
        first = offset / kBlockFileChunkBytes;
        last = (end - 1) / kBlockFileChunkBytes;
        const std::int64_t heldEnd = first * kBlockFileChunkBytes + layout->held[static_cast<std::size_t>(first)];
        const std::int64_t gapEnd = std::min({offset, layout->sourceLimit, layout->size});
        if (gapEnd > heldEnd && !CopySavedRun(file, heldEnd, gapEnd - heldEnd)) {
            ReportWriteFailure(file);
            return false;
        }
    }
    if (const PositionedWriteResult result = WriteAllAt(fd, offset, bytes); result.error != 0) {
        errno = result.error;
        ReportWriteFailure(file);
        return false;
    }
    if (layout && last >= first) {
        for (std::int64_t c = first; c <= last; ++c) {
            auto& held = layout->held[static_cast<std::size_t>(c)];
            held = static_cast<std::int32_t>(
                std::max<std::int64_t>(held, std::min(end - c * kBlockFileChunkBytes, kBlockFileChunkBytes)));
        }
        layout->size = std::max(layout->size, end);
    }
    file->failed = 0;
    file->position = end;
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

namespace {

// The descriptor that holds the record's bytes at offset and how many bytes
// from there it holds in one piece (0 behind the end of the record); null
// layouts and old bytes have one piece.
std::pair<int, std::int64_t> PieceAt(const BlockFile* file, std::int64_t offset, std::int64_t bytes)
{
    const BlockFileLayout* layout = file->layout;
    if (!layout || !layout->chunked)
        return {file->handle - 1, bytes};
    if (offset >= layout->size)
        return {file->handle - 1, 0};
    const std::int64_t chunk = offset / kBlockFileChunkBytes;
    const std::int64_t heldEnd = chunk * kBlockFileChunkBytes + layout->held[static_cast<std::size_t>(chunk)];
    std::int64_t to = std::min({offset + bytes, (chunk + 1) * kBlockFileChunkBytes, layout->size});
    if (offset >= heldEnd && offset < layout->sourceLimit)
        return {layout->source, std::min(to, layout->sourceLimit) - offset};
    if (offset < heldEnd)
        to = std::min(to, heldEnd);
    return {file->handle - 1, to - offset};
}

} // namespace

bool CopyBlockFileRegion(BlockFile* from, std::int64_t fromOffset, BlockFile* to, std::int64_t toOffset,
                         std::int64_t bytes)
{
    if (to && !MakeBlockFileWritable(to))
        return false;
    const int out = BlockFileDescriptor(to);
    if (BlockFileDescriptor(from) < 0 || out < 0) {
        errno = EBADF;
        ReportWriteFailure(to);
        return false;
    }
    // The kernel copies piece by piece from where the source's bytes live;
    // a destination that shares a project's file, old bytes to put in, a
    // region behind the end or a kernel that cannot copy go through reads
    // and writes.
    if (to->layout || (from->layout && !from->layout->old.empty()))
        return CopyByReading(from, fromOffset, to, toOffset, bytes);
    while (bytes > 0) {
        const auto [in, piece] = PieceAt(from, fromOffset, bytes);
        if (piece <= 0)
            return CopyByReading(from, fromOffset, to, toOffset, bytes);
        auto inOffset = static_cast<off_t>(fromOffset);
        auto outOffset = static_cast<off_t>(toOffset);
        const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, static_cast<std::size_t>(piece), 0);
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
    DropLayout(file, true);
    if (file->working)
        RemoveWorkFile(file->name);
    std::memcpy(file->name, savedName, std::strlen(savedName) + 1);
    file->working = 0;
    file->writable = 0;
    if (file->handle > 0)
        LockShared(file->handle - 1);
}

bool ReadBlockFileFrom(BlockFile* file, const char* savedName)
{
    if (!file || !savedName || std::strlen(savedName) >= sizeof file->name)
        return false;
    const int fd = OpenExistingBlockFile(savedName, O_RDONLY);
    if (fd < 0)
        return false;
    LockShared(fd);
    DropLayout(file, true);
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

bool BlockFileSharesSaved(const BlockFile* file)
{
    return file && file->layout && file->layout->chunked;
}

int BlockFileSavedDescriptor(const BlockFile* file)
{
    return BlockFileSharesSaved(file) ? file->layout->source : -1;
}

bool BlockFileKeepsSavedLength(const BlockFile* file)
{
    if (!BlockFileSharesSaved(file))
        return false;
    const BlockFileLayout& layout = *file->layout;
    struct stat info {};
    return ::fstat(layout.source, &info) == 0 && info.st_size == layout.size && layout.sourceLimit == layout.size;
}

std::vector<std::pair<std::int64_t, std::int64_t>> BlockFileChangedRanges(const BlockFile* file)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    if (!BlockFileSharesSaved(file))
        return ranges;
    const BlockFileLayout& layout = *file->layout;
    for (std::size_t c = 0; c < layout.held.size(); ++c) {
        const std::int64_t from = static_cast<std::int64_t>(c) * kBlockFileChunkBytes;
        const std::int64_t to = std::min(from + layout.held[c], layout.size);
        if (to <= from)
            continue;
        if (!ranges.empty() && ranges.back().first + ranges.back().second == from)
            ranges.back().second += to - from;
        else
            ranges.emplace_back(from, to - from);
    }
    return ranges;
}

void SetBlockFileSavedInPlace(BlockFile* file, const char* savedName)
{
    if (!BlockFileSharesSaved(file) || !savedName || std::strlen(savedName) >= sizeof file->name)
        return;
    const int source = file->layout->source;
    DropLayout(file, false);
    ::close(file->handle - 1);
    RemoveWorkFile(file->name);
    file->handle = source + 1;
    std::memcpy(file->name, savedName, std::strlen(savedName) + 1);
    file->working = 0;
    file->writable = 0;
    file->position = 0;
}

namespace {

struct SourceIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
    long long size = 0;
};

bool IdentityOf(int fd, SourceIdentity& id)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    id = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
          static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec),
          static_cast<long long>(info.st_size)};
    return true;
}

} // namespace

std::string BlockFileChunkState(const BlockFile* file)
{
    SourceIdentity id;
    if (!BlockFileSharesSaved(file) || !IdentityOf(file->layout->source, id))
        return {};
    const BlockFileLayout& layout = *file->layout;
    // "size limit device inode seconds nanoseconds sourceSize first-end,..."
    std::string text = std::to_string(layout.size) + " " + std::to_string(layout.sourceLimit) + " " +
                       std::to_string(id.device) + " " + std::to_string(id.inode) + " " + std::to_string(id.seconds) +
                       " " + std::to_string(id.nanoseconds) + " " + std::to_string(id.size) + " ";
    // Chunks held whole as runs "first-end", one held in part as "chunk+bytes".
    std::string runs;
    constexpr auto kWhole = static_cast<std::int32_t>(kBlockFileChunkBytes);
    for (std::size_t c = 0; c < layout.held.size();) {
        if (layout.held[c] == 0) {
            ++c;
            continue;
        }
        runs += runs.empty() ? "" : ",";
        if (layout.held[c] < kWhole) {
            runs += std::to_string(c) + "+" + std::to_string(layout.held[c]);
            ++c;
            continue;
        }
        std::size_t end = c;
        while (end < layout.held.size() && layout.held[end] == kWhole)
            ++end;
        runs += std::to_string(c) + "-" + std::to_string(end);
        c = end;
    }
    return text + (runs.empty() ? "-" : runs);
}

bool TakeWorkFile(BlockFile* file, int fd, const char* workFile, const std::string& chunkState)
{
    if (chunkState.empty())
        return TakeWorkFile(file, fd, workFile);
    SourceIdentity want;
    SourceIdentity have;
    long long size = -1;
    long long limit = -1;
    std::string runs;
    std::istringstream fields(chunkState);
    fields >> size >> limit >> want.device >> want.inode >> want.seconds >> want.nanoseconds >> want.size >> runs;
    const bool parsed = file && fd >= 0 && file->handle > 0 && !file->working && !file->layout && !fields.fail() &&
                        size >= 0 && limit >= 0 && limit <= size && limit <= want.size &&
                        IdentityOf(file->handle - 1, have) && have.device == want.device && have.inode == want.inode &&
                        have.seconds == want.seconds && have.nanoseconds == want.nanoseconds &&
                        have.size == want.size && workFile && std::strlen(workFile) < sizeof file->name;
    std::vector<std::int32_t> held(parsed ? static_cast<std::size_t>(ChunkCount(size)) : 0, 0);
    bool ok = parsed;
    if (ok && runs != "-") {
        for (const char* at = runs.c_str(); ok && *at;) {
            char* next = nullptr;
            const long long first = std::strtoll(at, &next, 10);
            const char kind = *next;
            ok = (kind == '-' || kind == '+') && first >= 0 && static_cast<std::size_t>(first) < held.size();
            const long long value = ok ? std::strtoll(next + 1, &next, 10) : 0;
            ok = ok && (*next == ',' || *next == 0) &&
                 (kind == '-' ? first < value && static_cast<std::size_t>(value) <= held.size()
                              : value > 0 && value < kBlockFileChunkBytes);
            if (ok && kind == '-')
                std::fill(held.begin() + first, held.begin() + value, static_cast<std::int32_t>(kBlockFileChunkBytes));
            else if (ok)
                held[static_cast<std::size_t>(first)] = static_cast<std::int32_t>(value);
            at = ok && *next ? next + 1 : next;
        }
    }
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    BlockFileLayout* layout = LayoutOf(file);
    layout->chunked = true;
    layout->source = file->handle - 1;
    layout->sourceName = file->name;
    layout->sourceLimit = limit;
    layout->size = size;
    layout->held = std::move(held);
    HoldWorkFile(file, fd, workFile);
    return true;
}

BlockFileOldBytesSource::BlockFileOldBytesSource(std::function<BlockFileOldBytes(const std::string&, int)> source)
{
    gOldBytesSource = std::move(source);
}

BlockFileOldBytesSource::~BlockFileOldBytesSource()
{
    gOldBytesSource = nullptr;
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
