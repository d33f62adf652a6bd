#pragma once

#include <cstdint>
#include <span>

class QWidget;
struct Project;
struct ProjectParams;

// Creating projects together with their document and window, and the
// project operations that go with a document's life. GUI thread only.

// The parameters the next new document takes instead of asking the user
// (null: ask with the New Project dialog), and the project the most recent
// document creation made.
extern const ProjectParams* gPendingProjectParams;
extern Project* gLastCreatedProject;
// A project built elsewhere (by a file loader) that the next new document
// takes over instead of building one; null normally.
extern Project* gPendingProject;

// The one way code creates a project with a window: a new document is made
// from params. Returns the project, or null when it could not be built (the
// caller shows "Could not open new project").
Project* NewProjectDocument(const ProjectParams& params);

// Gives a project built elsewhere a document and a window. The project is
// freed when that fails (false).
bool AdoptProjectDocument(Project* project);

// The current range becomes a cursor at 0 with half the first track's
// amplitude range; every shown section of every track shows the whole
// project, also as its last drawn window.
void InitViewWindows(Project* project);

// "Virtual...": asks for the track count and creates a new virtual project
// of length 1000 at 16 bits and 22050 Hz. Null when cancelled or failed.
Project* NewVirtualProject(QWidget* dialogParent);

// The "Rename Project..." command: asks for the new file name in the
// project's directory, renames the block files, stores the new name and
// directory. False when cancelled or failed.
bool RenameProjectWithDialog(Project* project, QWidget* dialogParent);

// "Delete HD-Project...": asks for an HD project file and deletes it and its
// block files unless the project is open.
void DeleteHdProject(QWidget* dialogParent);

// Splits a full path into its directory (with a trailing "/") and file name.
void SplitProjectPath(const char* path, std::span<char> directory, std::span<char> name);
