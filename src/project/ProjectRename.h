#pragma once

#include <cstdint>

namespace twr {

struct Project;

// Gives a project a new name in its directory: the block files of its HD
// tracks (samples and graphic values) are renamed to the names built from
// the new one and stay open. On a failure ("Error while renaming %s in %s !")
// every file renamed so far gets its old name back, the project keeps its
// name and 0 is returned. RAM and virtual projects only change the name.
std::int32_t RenameProjectFiles(Project* project, const char* newName);

} // namespace twr
