#include "edit/LinkMode.h"

#include "edit/TrackCount.h"
#include "project/Project.h"

namespace {

LinkMode gLinkMode;

// Freeing the armed project ends link mode, so the link never reaches a
// released project.
void ForgetFreedProject(Project* project)
{
    if (gLinkMode.project == project)
        DisarmLinkMode();
}

} // namespace

const LinkMode& CurrentLinkMode()
{
    return gLinkMode;
}

void ArmLinkMode(Project* project)
{
    if (!project)
        return;
    gProjectFreedHook = &ForgetFreedProject;
    gLinkMode.armed = true;
    gLinkMode.project = project;
}

Project* CompleteLinkMode(Project* focused)
{
    if (!gLinkMode.armed || !focused)
        return nullptr;
    Project* armed = gLinkMode.project;
    DisarmLinkMode();
    return LinkProjects(focused, armed) ? armed : nullptr;
}

void DisarmLinkMode()
{
    gLinkMode = {};
}
