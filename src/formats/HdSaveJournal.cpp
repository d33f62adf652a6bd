/*
 * Writes, checks and replays the rollback journal of an HD save. WriteSaveJournal copies the old
 * bytes of each range out of the save's open files into a new journal: an eight-byte start mark,
 * then for each region a 32-bit name length, the name, a 64-bit offset, a 64-bit length and the
 * old bytes, then the closing mark. ReadSaveJournal accepts a journal only when both marks, the
 * recorded mark position, the region count and every region's bounds agree. RollBackSaveJournal
 * writes those regions back, then removes the journal. Numbers are stored as raw memory, in the
 * machine's own byte order.
 */
#include "formats/HdSaveJournal.h"

#include "core/PositionedWrite.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace twr {

namespace {

constexpr std::array<char, 8> kStart = {'T', 'W', 'R', 'J', 'R', 'N', 'L', '1'};
constexpr std::array<char, 8> kEnd = {'T', 'W', 'R', 'J', 'E', 'N', 'D', '1'};
// The closing mark: kEnd, the count of regions, where the mark starts.
constexpr std::int64_t kMarkBytes = 8 + 8 + 8;

// Closes its descriptor when it leaves scope, so every early return below closes what was opened;
// a negative value from a failed open is not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Syncs the directory so that creating or removing path's entry survives a crash; a directory that
// cannot be opened is skipped, and fsync's result is ignored.
void SyncDirectoryOf(const std::string& path)
{
    const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// errno is set from the result, to 0 on success too, so a chain of writes leaves the first
// failure's error for the caller.
bool WriteAt(int fd, std::int64_t offset, const void* data, std::size_t bytes)
{
    const PositionedWriteResult result =
        WriteAllAt(fd, offset, std::span(static_cast<const std::uint8_t*>(data), bytes));
    errno = result.error;
    return result.error == 0;
}

template <class T>
bool ReadValue(int fd, std::int64_t offset, T& value)
{
    return ::pread(fd, &value, sizeof value, static_cast<off_t>(offset)) == static_cast<ssize_t>(sizeof value);
}

// Copies bytes from in at inOffset to out at outOffset: the kernel's copy,
// else reading and writing. False with errno set (EIO for a short source).
bool CopyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset, std::int64_t bytes)
{
    while (bytes > 0) {
        auto from = static_cast<off_t>(inOffset);
        auto to = static_cast<off_t>(outOffset);
        // copy_file_range moves its own copies of the offsets; a return of 0, or an error other
        // than EINTR, hands the remaining bytes to the read-and-write loop below.
        const ssize_t n = ::copy_file_range(in, &from, out, &to, static_cast<std::size_t>(bytes), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        inOffset += n;
        outOffset += n;
        bytes -= n;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(bytes, 1 << 20)));
    while (bytes > 0) {
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(bytes, static_cast<std::int64_t>(buffer.size())));
        const ssize_t n = ::pread(in, buffer.data(), want, static_cast<off_t>(inOffset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A read of 0 bytes means the source ended before the range did, which is reported as
            // EIO.
            errno = n == 0 ? EIO : errno;
            return false;
        }
        if (!WriteAt(out, outOffset, buffer.data(), static_cast<std::size_t>(n)))
            return false;
        inOffset += n;
        outOffset += n;
        bytes -= n;
    }
    return true;
}

} // namespace

std::string SaveJournalName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return directory + "." + name + ".twr-journal";
}

bool WriteSaveJournal(const std::string& journal, std::span<const SaveJournalFile> files)
{
    // O_EXCL makes an existing journal, which may still need its rollback, a failure instead of
    // being overwritten.
    const Descriptor out(::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0)
        return false;
    std::int64_t at = 0;
    std::int64_t count = 0;
    bool ok = WriteAt(out.Get(), at, kStart.data(), kStart.size());
    at += static_cast<std::int64_t>(kStart.size());
    for (const SaveJournalFile& file : files) {
        for (const auto& [offset, length] : file.ranges) {
            if (!ok)
                break;
            const auto nameBytes = static_cast<std::uint32_t>(file.name.size());
            ok = WriteAt(out.Get(), at, &nameBytes, sizeof nameBytes) &&
                 WriteAt(out.Get(), at + 4, file.name.data(), file.name.size()) &&
                 WriteAt(out.Get(), at + 4 + nameBytes, &offset, sizeof offset) &&
                 WriteAt(out.Get(), at + 12 + nameBytes, &length, sizeof length);
            // A region's head is 20 bytes plus the name: a five-byte name with range (100, 50) at
            // position 8 takes 25 bytes, its old bytes start at 33 and the next region at 83.
            at += 20 + nameBytes;
            ok = ok && CopyRange(file.fd, offset, out.Get(), at, length);
            at += length;
            ++count;
        }
    }
    // The mark goes in only once every old byte is on the disk.
    ok = ok && ::fsync(out.Get()) == 0 && WriteAt(out.Get(), at, kEnd.data(), kEnd.size()) &&
         WriteAt(out.Get(), at + 8, &count, sizeof count) && WriteAt(out.Get(), at + 16, &at, sizeof at) &&
         ::fsync(out.Get()) == 0;
    // errno is kept across unlink, which may change it, and EIO is used when nothing set errno.
    if (!ok) {
        const int error = errno ? errno : EIO;
        ::unlink(journal.c_str());
        errno = error;
        return false;
    }
    SyncDirectoryOf(journal);
    return true;
}

bool ReadSaveJournal(const std::string& journal, std::vector<SaveJournalRegion>& regions)
{
    regions.clear();
    const Descriptor in(::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < static_cast<std::int64_t>(kStart.size()) + kMarkBytes)
        return false;
    // The closing mark is the last 24 bytes: in the example above the journal is 107 bytes long,
    // its mark starts at 83 and must record 83.
    const std::int64_t markAt = info.st_size - kMarkBytes;
    std::array<char, 8> start{};
    std::array<char, 8> end{};
    std::int64_t count = 0;
    std::int64_t bodyEnd = 0;
    if (!ReadValue(in.Get(), 0, start) || start != kStart || !ReadValue(in.Get(), markAt, end) || end != kEnd ||
        !ReadValue(in.Get(), markAt + 8, count) || !ReadValue(in.Get(), markAt + 16, bodyEnd) || bodyEnd != markAt ||
        count < 0)
        return false;
    auto at = static_cast<std::int64_t>(kStart.size());
    while (at < markAt) {
        std::uint32_t nameBytes = 0;
        SaveJournalRegion region;
        // Only a name of 1 to 4096 bytes whose head ends before the mark is accepted, so a damaged
        // length cannot make the reader allocate or read far past the body.
        if (!ReadValue(in.Get(), at, nameBytes) || nameBytes == 0 || nameBytes > 4096 || at + 20 + nameBytes > markAt)
            return false;
        region.file.resize(nameBytes);
        if (::pread(in.Get(), region.file.data(), nameBytes, static_cast<off_t>(at + 4)) !=
                static_cast<ssize_t>(nameBytes) ||
            !ReadValue(in.Get(), at + 4 + nameBytes, region.offset) ||
            !ReadValue(in.Get(), at + 12 + nameBytes, region.length) || region.offset < 0 || region.length < 0)
            return false;
        region.from = at + 20 + nameBytes;
        if (region.length > markAt - region.from)
            return false;
        at = region.from + region.length;
        regions.push_back(std::move(region));
    }
    // Each region starts where the last one ended and none crosses the mark, so the loop stops
    // exactly at the mark; the number read must equal the mark's count.
    if (static_cast<std::int64_t>(regions.size()) != count) {
        regions.clear();
        return false;
    }
    return true;
}

bool RollBackSaveJournal(const std::string& journal)
{
    std::vector<SaveJournalRegion> regions;
    if (ReadSaveJournal(journal, regions)) {
        const Descriptor in(::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (in.Get() < 0)
            return false;
        std::vector<std::string> files;
        // Each file is opened once, in the order of its first region, and gets all its regions
        // before it is synced.
        for (const SaveJournalRegion& region : regions)
            if (std::find(files.begin(), files.end(), region.file) == files.end())
                files.push_back(region.file);
        for (const std::string& file : files) {
            const Descriptor out(::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
            if (out.Get() < 0 && errno == ENOENT)
                continue; // a file deleted since has nothing to get back
            if (out.Get() < 0)
                return false;
            for (const SaveJournalRegion& region : regions)
                if (region.file == file && !CopyRange(in.Get(), region.from, out.Get(), region.offset, region.length))
                    return false;
            // The restored bytes are synced before the journal goes; a crash between the two could
            // otherwise leave the file without its old bytes and without the journal holding them.
            if (::fsync(out.Get()) != 0)
                return false;
        }
    }
    // Also reached when the journal could not be read, so an incomplete or damaged one is removed;
    // a journal that is already gone counts as removed.
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        return false;
    SyncDirectoryOf(journal);
    return true;
}

} // namespace twr
