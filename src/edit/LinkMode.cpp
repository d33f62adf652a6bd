#include "edit/LinkMode.h"

#include "core/RecordSerial.h"
#include "edit/TrackCount.h"
#include "project/Project.h"

namespace twr {

namespace {

// The armed project by its serial: a project freed after arming is not found
// again, so the link never reaches a released project (nor a later project
// at the same address).
std::uint64_t gArmedSerial = kNoSerial;

} // namespace

LinkMode CurrentLinkMode()
{
    Project* project = FindProjectBySerial(gArmedSerial);
    if (!project)
        gArmedSerial = kNoSerial;
    return {project != nullptr, project};
}

void ArmLinkMode(Project* project)
{
    if (!project)
        return;
    gArmedSerial = project->serial;
}

Project* CompleteLinkMode(Project* focused)
{
    const LinkMode mode = CurrentLinkMode();
    if (!mode.armed || !focused)
        return nullptr;
    DisarmLinkMode();
    return LinkProjects(focused, mode.project) ? mode.project : nullptr;
}

void DisarmLinkMode()
{
    gArmedSerial = kNoSerial;
}

} // namespace twr
