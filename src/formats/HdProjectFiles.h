#pragma once

#include <cstdint>
#include <string>

namespace twr {

struct Project;

// Renaming, moving and deleting projects together with the block files of
// their HD tracks.

// Stores directory and name (which may both be new) as the project's. No
// file is renamed: an HD project's tracks keep reading the files they read,
// and the next save writes the project under its new name (an HD project
// whose name changed counts as modified). 1 on success, 0 for null arguments.
std::int32_t MoveProject(Project* project, const char* directory, const char* name);

// MoveProject within the project's own directory.
std::int32_t RenameProject(Project* project, const char* newName);

// Another file in path's directory whose name differs from path's only in
// the case of its letters ("X.HDP" beside "X.hdp", "x.Hdp"): HD projects of
// such names would share block files (the names drop the extension, and
// some file systems ignore case), so they count as one project. "" when
// there is none.
std::string OtherSpellingOf(const std::string& path);

// Shows the refusal for writing path while other exists:
// "%s is not written: %s exists, and both would keep their samples in the
// same block files". Returns false.
bool RefuseOtherSpelling(const std::string& path, const std::string& other);

// Deletes the HD project file at path and the block files of every track it
// can have. Refused with a message while the project is open or when the
// file is no HD project; a block file that cannot be deleted is reported
// and the others still go. False when the project file was not deleted.
bool DeleteHdProjectFiles(const char* path);

} // namespace twr
