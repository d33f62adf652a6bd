#include "core/SafeRename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace twr {

bool RenameNoReplace(const char* from, const char* to)
{
    if (!from || !to) {
        errno = EINVAL;
        return false;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // link() fails with EEXIST on an existing target, so nothing is replaced
    // even when another process creates the target meanwhile.
    if (::link(from, to) != 0)
        return false;
    if (::unlink(from) != 0) {
        const int error = errno;
        ::unlink(to);
        errno = error;
        return false;
    }
    return true;
}

} // namespace twr
