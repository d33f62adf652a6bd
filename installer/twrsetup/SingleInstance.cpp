/*
 * Takes a non-blocking exclusive flock on a per-user lock file in the constructor and gives it up
 * by closing the descriptor in the destructor. LockFilePath uses the runtime directory only when
 * it is an absolute path to a directory owned by the current user, else a uid-named file in /tmp.
 * When another process holds the lock, m_problem stays empty, which tells contention apart from an
 * unusable file.
 */
#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string SingleInstance::LockFilePath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid())
        return std::string(runtime) + "/twrsetup.lock";
    return "/tmp/twrsetup-" + std::to_string(::getuid()) + ".lock";
}

SingleInstance::SingleInstance()
{
    const std::string path = LockFilePath();
    // The lock file may live in a shared directory: never follow a link and
    // only use a regular file of our own.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        m_problem = "cannot use the lock file " + path;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        m_acquired = true;
    else if (errno != EWOULDBLOCK)
        m_problem = "cannot lock " + path + ": " + std::strerror(errno);
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
