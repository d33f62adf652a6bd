#pragma once

#include <cstdint>

namespace twr {

struct Project;

// Renaming, moving and deleting projects together with the block files of
// their HD tracks.

// Renames the block files of HD tracks after directory and name (which may
// both be new) and stores them as the project's directory and name; each
// file is closed, renamed and reopened. 1 on success; 0 after a message,
// with every file back under its old name and the project unchanged.
std::int32_t MoveProject(Project* project, const char* directory, const char* name);

// MoveProject within the project's own directory.
std::int32_t RenameProject(Project* project, const char* newName);

// Deletes the HD project file at path and the block files of every track it
// can have. Refused with a message while the project is open or when the
// file is no HD project; a block file that cannot be deleted is reported
// and the others still go. False when the project file was not deleted.
bool DeleteHdProjectFiles(const char* path);

} // namespace twr
