#pragma once

namespace twr {
struct PlayListEntry;
struct Project;
} // namespace twr

// Checks for records that the program-wide mouse state remembers from one
// event to the next: a project may have been closed and an entry freed in
// between. GUI thread only.

// True when the project is on the list of physical or virtual projects.
bool ProjectIsOpen(const twr::Project* project);
// True when the entry is one of the project's stored cursors.
bool IsCursorOf(const twr::Project* project, const twr::PlayListEntry* cursor);
// Index of the track holding the object, -1 when no track of the project does.
int TrackOfObject(twr::Project* project, const twr::PlayListEntry* object);
