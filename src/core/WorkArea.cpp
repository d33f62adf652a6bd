/*
 * Keeps the program's working files in a per-process session directory inside a hidden work area
 * beside each project. Sessions() maps each work-area path to its session path and the descriptor
 * of a lock file flocked for the program's life. Other runs treat a session as ended when that
 * lock can be taken. CreateWorkFile and AdoptWorkFile go through WorkSessionDirectory, which
 * creates the area and session on first use and registers EndWorkSessions with atexit.
 * SweepWorkArea and RecoverableSessions probe other sessions' locks to remove or report what ended
 * runs left.
 */
#include "core/WorkArea.h"

#include "core/ConfigPaths.h"
#include "core/SafeRename.h"
#include "core/ShowMessage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace twr {

namespace {

constexpr const char* kLockName = "lock";
constexpr const char* kListName = "twr-work-areas";

// One session of this process: its directory and the open descriptor holding the flock on its lock
// file (-1 when none).
struct Session {
    std::string path;
    int lockFd = -1;
};

std::map<std::string, Session>& Sessions()
{
    static std::map<std::string, Session> sessions;
    return sessions;
}

bool gListEnabled = false;

// Makes 48 random bits into 12 hex digits, which fit the 20-byte buffer with the terminator. The
// generator is seeded once per process.
std::string RandomTag()
{
    static std::mt19937_64 generator{std::random_device{}()};
    char text[20];
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFULL));
    return text;
}

// True for a real directory (no link) of this user.
bool OwnDirectory(const std::string& path)
{
    // lstat does not follow a final link, so a symlink that points at a directory fails S_ISDIR
    // and is rejected.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

void RemoveTree(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error); // never follows links inside
}

// The work area itself, made when missing; false after a message.
bool MakeWorkArea(const std::string& area)
{
    // A work area that already exists is accepted only when it is a real directory owned by this
    // user.
    if (::mkdir(area.c_str(), 0700) == 0 || (errno == EEXIST && OwnDirectory(area)))
        return true;
    if (errno == EEXIST)
        ShowMessageF("Work area is no directory of this program's own\n %s\n", area.c_str());
    else
        ShowMessageF("Cannot create work area\n %s\n %s\n", area.c_str(), std::strerror(errno));
    return false;
}

void AddToList(const std::string& area)
{
    if (!gListEnabled)
        return;
    // Reads the whole list first so each area is written at most once.
    for (const std::string& listed : ListedWorkAreas())
        if (listed == area)
            return;
    std::error_code error;
    const std::filesystem::path list = ConfigDirectory() / kListName;
    std::filesystem::create_directories(list.parent_path(), error);
    // Appends with O_NOFOLLOW, so a link planted at the list's name is not written through; a
    // failed open or write is silently ignored.
    const int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string line = area + "\n";
    (void)::write(fd, line.data(), line.size());
    ::close(fd);
}

// True when the session's program has ended: its lock can be taken.
bool SessionEnded(const std::string& session)
{
    const std::string lock = session + "/" + kLockName;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // Open errors other than a missing lock file count as running, so such a session is never
    // swept.
    if (fd < 0)
        return errno == ENOENT; // a session that never got its lock
    // flock locks belong to the open file description, so this fails while any process, this one
    // included, holds the session's lock through another descriptor.
    const bool ended = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return ended;
}

bool HoldsRecoverable(const std::string& session)
{
    std::error_code error;
    // A directory that cannot be read, or an error mid-way, ends the loop and counts as holding
    // nothing recoverable.
    for (std::filesystem::directory_iterator it(session, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with(kRecoveryFilePrefix))
            return true;
    return false;
}

} // namespace

std::string WorkAreaOf(const std::string& directory)
{
    // "" gives "./.twr-work", and "/proj" or "/proj/" gives "/proj/.twr-work".
    const std::string base = directory.empty() ? std::string(".") : directory;
    return (base.ends_with('/') ? base : base + "/") + kWorkAreaName;
}

std::string WorkSessionDirectory(const std::string& directory)
{
    const std::string area = WorkAreaOf(directory);
    auto& sessions = Sessions();
    auto found = sessions.find(area);
    // A cached session is reused only while its directory still exists as this user's own;
    // otherwise its lock is closed and a new one is made.
    if (found != sessions.end() && OwnDirectory(found->second.path))
        return found->second.path;
    if (found != sessions.end()) {
        if (found->second.lockFd >= 0)
            ::close(found->second.lockFd);
        sessions.erase(found);
    }
    if (!MakeWorkArea(area))
        return {};
    // EndWorkSessions is registered whenever no session is recorded at this point.
    if (sessions.empty())
        std::atexit(EndWorkSessions);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Names take the form "s<pid>-<12 hex digits>"; a name clash retries, up to 16 times, and
        // any other mkdir error gives up.
        std::string path = area + "/s" + std::to_string(::getpid()) + "-" + RandomTag();
        if (::mkdir(path.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const std::string lock = path + "/" + kLockName;
        // O_EXCL makes a fresh lock file; if it cannot be made or locked, the half-made session
        // directory is removed.
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0)
                ::close(fd);
            RemoveTree(path);
            break;
        }
        sessions[area] = Session{path, fd};
        AddToList(area);
        return path;
    }
    // errno may be zero here, and EIO then stands in so the message still names an error.
    ShowMessageF("Cannot create work area\n %s\n %s\n", area.c_str(), std::strerror(errno ? errno : EIO));
    return {};
}

int CreateWorkFile(const std::string& directory, std::string& path)
{
    path.clear();
    const std::string session = WorkSessionDirectory(directory);
    if (session.empty())
        return -1;
    // A process-wide counter; together with the random tag it makes clashes rare, and EEXIST
    // retries up to 16 times.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = session + "/w" + std::to_string(++serial) + "-" + RandomTag();
        // Mode 0666 is further reduced by the umask, and the file sits inside the 0700 session
        // directory.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            path = name;
            return fd;
        }
        if (errno != EEXIST) {
            ShowMessageF("Cannot create HD block file %s (%s)", name.c_str(), std::strerror(errno));
            return -1;
        }
    }
    ShowMessageF("Cannot create HD block file in %s", session.c_str());
    return -1;
}

int AdoptWorkFile(const std::string& directory, const std::string& from, std::string& path)
{
    path.clear();
    const std::string session = WorkSessionDirectory(directory);
    if (session.empty())
        return -1;
    struct stat info {};
    // The source must lie in a session directory, contain no "/../", and be a regular file of this
    // user; lstat keeps a link from passing as the file it points at.
    if (!IsWorkFile(from) || from.find("/../") != std::string::npos || ::lstat(from.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ShowMessageF("Cannot recover HD block file %s", from.c_str());
        return -1;
    }
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = session + "/r" + std::to_string(++serial) + "-" + RandomTag();
        // The move never replaces an existing name; a clash draws a new "r<serial>-<tag>" name,
        // with a counter separate from CreateWorkFile's.
        if (!RenameNoReplace(from.c_str(), name.c_str())) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            break;
        path = name;
        return fd;
    }
    ShowMessageF("Cannot recover HD block file %s (%s)", from.c_str(), std::strerror(errno ? errno : EIO));
    return -1;
}

bool IsWorkFile(const std::string& path)
{
    // Matches "/.twr-work/s" anywhere in the path, so only files under a session directory pass.
    const std::string marker = std::string("/") + kWorkAreaName + "/s";
    return path.find(marker) != std::string::npos;
}

void RemoveWorkFile(const std::string& path)
{
    if (IsWorkFile(path))
        ::unlink(path.c_str());
}

void SweepWorkArea(const std::string& directory, SweepKind kind)
{
    const std::string area = WorkAreaOf(directory);
    if (!OwnDirectory(area))
        return;
    std::error_code error;
    std::vector<std::string> ended;
    for (std::filesystem::directory_iterator it(area, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        // Only real "s…" directories of this user are considered; files and links are skipped.
        if (!it->path().filename().string().starts_with("s") || !OwnDirectory(path))
            continue;
        auto& sessions = Sessions();
        const bool ours = std::any_of(sessions.begin(), sessions.end(),
                                      [&path](const auto& entry) { return entry.second.path == path; });
        // Sessions of this process are skipped explicitly, and running ones fail SessionEnded.
        // KeepRecoverable also spares ended sessions that hold "recover-" entries.
        if (!ours && SessionEnded(path) && (kind == SweepKind::Everything || !HoldsRecoverable(path)))
            ended.push_back(path);
    }
    // Removal waits until the directory walk is over, so entries do not disappear under the
    // iterator.
    for (const std::string& path : ended)
        RemoveTree(path);
    ::rmdir(area.c_str()); // only when empty
}

void EndWorkSessions()
{
    // The session tree is removed first and the lock closed after. rmdir removes the work area
    // only when no other session or file is left in it.
    for (auto& [area, session] : Sessions()) {
        RemoveTree(session.path);
        if (session.lockFd >= 0)
            ::close(session.lockFd);
        ::rmdir(area.c_str());
    }
    Sessions().clear();
}

void EnableWorkAreaList()
{
    gListEnabled = true;
}

std::vector<std::string> ListedWorkAreas()
{
    std::vector<std::string> areas;
    std::ifstream in(ConfigDirectory() / kListName);
    // A missing list file gives an empty result; duplicate lines and entries that are not this
    // user's real directories are dropped.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && std::find(areas.begin(), areas.end(), line) == areas.end() && OwnDirectory(line))
            areas.push_back(line);
    return areas;
}

std::vector<std::string> RecoverableSessions(const std::string& workArea)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(workArea, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        // Same test as the sweep without the check on this process's sessions; they hold their
        // lock and so never count as ended.
        if (it->path().filename().string().starts_with("s") && OwnDirectory(path) && SessionEnded(path) &&
            HoldsRecoverable(path))
            found.push_back(path);
    }
    return found;
}

} // namespace twr
