#pragma once

#include <cstdint>
#include <span>

class QWidget;
namespace twr {
struct Project;
struct ProjectParams;
} // namespace twr

// The project operations that go with a document's life (new virtual
// projects, renaming, moving and deleting project files). Documents and
// their windows are made through view/ProjectWindowHost.h. GUI thread only.

// "Virtual...": asks for the track count and creates a new virtual project
// of length 1000 at 16 bits and 22050 Hz. Null when cancelled or failed.
twr::Project* NewVirtualProject(QWidget* dialogParent);

// The "Rename Project..." command: asks for the new file name in the
// project's directory, renames the block files, stores the new name and
// directory. False when cancelled or failed.
bool RenameProjectWithDialog(twr::Project* project, QWidget* dialogParent);

// "Delete HD-Project...": asks for an HD project file and deletes it and its
// block files unless the project is open.
void DeleteHdProject(QWidget* dialogParent);

// Splits a full path into its directory (with a trailing "/") and file name.
void SplitProjectPath(const char* path, std::span<char> directory, std::span<char> name);
