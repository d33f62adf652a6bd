#pragma once

namespace twr {
struct Project;
} // namespace twr

// A check for the projects that the program-wide mouse state remembers from
// one event to the next: a project may have been closed in between. GUI
// thread only.

// True when the project is on the list of physical or virtual projects.
bool ProjectIsOpen(const twr::Project* project);
