#pragma once

#include <cstdint>

namespace twr {

struct Project;

// "Link Projects" is completed in two steps: the command arms link mode with
// its project, and the next project window that receives the focus links
// the armed project into its own. The armed project is held by its serial and
// never used after it is released: freeing it ends link mode. User-interface
// thread only.
struct LinkMode {
    bool armed = false;
    Project* project = nullptr; // the armed project while armed
};

// The program's link mode now.
LinkMode CurrentLinkMode();

// "Link Projects" on a project: arms link mode with it (re-arms with a new
// project when already armed). A null project changes nothing.
void ArmLinkMode(Project* project);

// A project window received the focus. While link mode is armed and the
// window has a project: link mode ends and LinkProjects(focused, armed)
// runs, whatever its outcome. Returns the armed project when the link was
// made (it is then without tracks and its window is to be closed), else null.
Project* CompleteLinkMode(Project* focused);

// Ends link mode without linking.
void DisarmLinkMode();

} // namespace twr
