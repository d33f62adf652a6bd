/*
 * Tells whether a remembered project pointer is still open by comparing it by address with every
 * entry of both project lists.
 */
#include "view/OpenProjects.h"

#include "core/MinList.h"
#include "core/SystemLists.h"
#include "project/Project.h"

using namespace twr;

namespace {

bool OnList(MinList& list, const Project* project)
{
    for (Project* candidate : Nodes<Project>(list)) {
        if (candidate == project)
            return true;
    }
    return false;
}

} // namespace

bool ProjectIsOpen(const Project* project)
{
    // Null, or no system lists, counts as closed.
    if (!project || !gSystemLists)
        return false;
    return OnList(gSystemLists->physicalProjects, project) || OnList(gSystemLists->virtualProjects, project);
}
