#include "view/OpenProjects.h"

#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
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
    if (!project || !gSystemLists)
        return false;
    return OnList(gSystemLists->physicalProjects, project) || OnList(gSystemLists->virtualProjects, project);
}

bool IsCursorOf(const Project* project, const PlayListEntry* cursor)
{
    if (!cursor || !ProjectIsOpen(project))
        return false;
    for (PlayListEntry* entry : Nodes<PlayListEntry>(const_cast<Project*>(project)->cursors)) {
        if (entry == cursor)
            return true;
    }
    return false;
}

int TrackOfObject(Project* project, const PlayListEntry* object)
{
    if (!object || !ProjectIsOpen(project))
        return -1;
    int index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* candidate : Nodes<PlayListEntry>(track->objects)) {
            if (candidate == object)
                return index;
        }
        ++index;
    }
    return -1;
}
