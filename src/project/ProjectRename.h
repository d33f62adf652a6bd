#pragma once

#include <cstdint>

namespace twr {

struct Project;

// Gives a project a new name in its directory. No file is renamed: the
// tracks of an HD project read their files by descriptor (the project's
// saved files or working files of their own), and only a save writes files
// under a project's name, so an exchange of names (undo) never meets a
// user's file. 1, or 0 for null arguments.
std::int32_t RenameProjectFiles(Project* project, const char* newName);

} // namespace twr
