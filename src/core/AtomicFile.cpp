
#include "core/AtomicFile.h"
#include "core/PositionedWrite.h"
#include "core/ShowMessage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace twr {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kDirectWrite = 256 << 10;
// Written data is handed to the disk in pieces of this size while the file
// grows, so that the final sync waits for the last piece only instead of
// starting to write the whole file when everything has been produced.
constexpr std::int64_t kWriteBehind = std::int64_t{8} << 20;

std::string DirectoryOf(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// The temporary files being written, so that SIGINT and SIGTERM can remove
// them before the program ends (only async-signal-safe calls there).
constexpr int kMaxLiveTemps = 32;
constexpr std::size_t kTempNameSize = 4096;
char gLiveTemps[kMaxLiveTemps][kTempNameSize];
volatile std::sig_atomic_t gLiveUsed[kMaxLiveTemps];

extern "C" void RemoveTempsAndEnd(int signal)
{
    for (int i = 0; i < kMaxLiveTemps; ++i)
        if (gLiveUsed[i])
            ::unlink(gLiveTemps[i]);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Installs the handler for signals that nobody else handles.
void CatchEndingSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveTempsAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

int RegisterTemp(const std::string& name)
{
    if (name.size() >= kTempNameSize)
        return -1;
    CatchEndingSignals();
    for (int i = 0; i < kMaxLiveTemps; ++i) {
        if (!gLiveUsed[i]) {
            std::memcpy(gLiveTemps[i], name.c_str(), name.size() + 1);
            gLiveUsed[i] = 1;
            return i;
        }
    }
    return -1;
}

void UnregisterTemp(int slot)
{
    if (slot >= 0)
        gLiveUsed[slot] = 0;
}

// Removes temporaries of the same target that an earlier run left when it
// was killed: each live one is locked by its writer, so a temporary that can
// be locked is stale.
void RemoveStaleTemps(const std::string& directory, const std::string& prefix)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        RemoveIfUnlocked(it->path().c_str());
    }
}

} // namespace

AtomicFile::AtomicFile(std::string targetPath) : m_target(std::move(targetPath))
{
    const std::string name = std::filesystem::path(m_target).filename().string();
    if (name.empty()) {
        Fail(EISDIR, Stage::Create);
        return;
    }
    const std::string prefix = "." + name + ".tmp";
    RemoveStaleTemps(DirectoryOf(m_target), prefix);
    m_temp = DirectoryOf(m_target) + "/" + prefix + "XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        Fail(errno, Stage::Create);
        m_temp.clear();
        return;
    }
    m_slot = RegisterTemp(m_temp);
    (void)::flock(m_fd, LOCK_EX | LOCK_NB);
    TakeOverModeAndOwner();
}

void AtomicFile::TakeOverModeAndOwner()
{
    struct stat old {};
    if (::stat(m_target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        // mkstemp creates the file 0600; give it the mode a plain create would.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
        return;
    }
    // Owner first: changing it may clear the set-id bits the mode restores.
    // A user who may not give the file away keeps it as their own.
    struct stat made {};
    if (::fstat(m_fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(m_fd, old.st_mode & 07777);
}

AtomicFile::~AtomicFile()
{
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    if (m_fd >= 0)
        ::close(m_fd);
    UnregisterTemp(m_slot);
}

std::string AtomicFile::ErrorText() const
{
    return m_error ? std::string(std::strerror(m_error)) : std::string();
}

void AtomicFile::Fail(int error, Stage stage)
{
    if (m_error == 0) {
        m_error = error ? error : EIO;
        m_stage = stage;
    }
}

void AtomicFile::WriteAll(std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (m_error == 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        else {
            done += static_cast<std::size_t>(n);
        }
    }
    m_onDisk += static_cast<std::int64_t>(done);
    if (m_error == 0 && m_onDisk - m_flushedTo >= kWriteBehind) {
        // Starts the write-back of what is written so far and does not wait
        // for it; a file system without the call just syncs at Commit.
        (void)::sync_file_range(m_fd, m_flushedTo, m_onDisk - m_flushedTo, SYNC_FILE_RANGE_WRITE);
        m_flushedTo = m_onDisk;
    }
}

void AtomicFile::Flush()
{
    WriteAll(m_buffer);
    m_buffer.clear();
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes)
{
    if (m_error != 0)
        return;
    m_written += static_cast<std::int64_t>(bytes.size());
    // Large pieces (sample pages) go straight to the file; small records
    // collect in the buffer, which grows only as far as it is used.
    if (bytes.size() >= kDirectWrite) {
        Flush();
        WriteAll(bytes);
        return;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    if (m_buffer.size() >= kBufferSize)
        Flush();
}

void AtomicFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    if (m_error != 0 || bytes.empty())
        return;
    const PositionedWriteResult result = WriteAllAt(m_fd, offset, bytes);
    if (result.error != 0) {
        Fail(result.error);
        return;
    }
    m_written += static_cast<std::int64_t>(bytes.size());
    // Regions are filled front to back: the write-back of a stretch starts
    // once a write reaches its end.
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    const std::int64_t stretch = offset / kWriteBehind * kWriteBehind;
    if (end / kWriteBehind != offset / kWriteBehind)
        (void)::sync_file_range(m_fd, stretch, end - stretch, SYNC_FILE_RANGE_WRITE);
}

void AtomicFile::SeekTo(std::int64_t offset)
{
    Flush();
    if (m_error != 0)
        return;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        Fail(errno);
        return;
    }
    m_onDisk = offset;
    m_flushedTo = offset;
}

void AtomicFile::WriteZeros(std::size_t count)
{
    static constexpr std::array<std::uint8_t, 512> kZeros{};
    while (count > 0) {
        const std::size_t n = std::min(count, kZeros.size());
        Write(std::span<const std::uint8_t>(kZeros.data(), n));
        count -= n;
    }
}

void AtomicFile::WriteI32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<std::uint8_t, 4> bytes{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                            static_cast<std::uint8_t>(bits >> 16),
                                            static_cast<std::uint8_t>(bits >> 24)};
    Write(bytes);
}

void AtomicFile::WriteTag(const char (&tag)[5])
{
    Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(tag), 4));
}

bool AtomicFile::Commit()
{
    if (m_fd < 0) {
        Fail(EBADF, Stage::Create);
        return false;
    }
    Flush();
    if (m_error == 0 && ::fsync(m_fd) != 0)
        Fail(errno, Stage::Write);
    // The file stays open (and locked) until it has its name, so that no
    // other writer takes it for a stale temporary.
    if (m_error == 0 && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail(errno, Stage::Replace);
    if (m_error == 0) {
        m_temp.clear();
        UnregisterTemp(m_slot);
        m_slot = -1;
    }
    if (::close(m_fd) != 0)
        Fail(errno);
    m_fd = -1;
    if (m_error != 0)
        return false;
    // Make the rename itself durable.
    const int dir = ::open(DirectoryOf(m_target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ShowWriteFailure(const char* path, const std::string& reason)
{
    ShowMessageF("Project not saved\n %s\n %s\n", path, reason.c_str());
    return false;
}

void RemoveIfUnlocked(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path);
    ::close(fd);
}

} // namespace twr
