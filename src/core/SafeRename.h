#pragma once

namespace twr {

// Gives the file at `from` the name `to` only when no file of that name
// exists: an existing target is never replaced (renameat2 with
// RENAME_NOREPLACE; on file systems without it, a hard link under the new
// name and the old name removed). False with errno set (EEXIST for an
// existing target). Symbolic links are renamed as links, never followed.
// Any thread.
[[nodiscard]] bool RenameNoReplace(const char* from, const char* to);

} // namespace twr
