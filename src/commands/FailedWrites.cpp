#include "commands/FailedWrites.h"

#include "core/BlockFile.h"
#include "core/SystemLists.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

using namespace twr;

namespace {

void MarkAll(Project* project)
{
    if (!project)
        return;
    MarkSamplesChanged(project, kAllTracks, 0, project->length);
    MarkProjectChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Range | ProjectChangeFlags::Title);
}

} // namespace

WriteWatch WatchWrites(const Project* project)
{
    const Project* copy = FindUndoCopy();
    return {BlockFileFailures(), project ? project->serial : 0, copy ? copy->serial : 0};
}

bool TakeBackFailedWrites(const WriteWatch& watch)
{
    if (BlockFileFailures() == watch.failures)
        return false;
    // The command may have closed its project: it is looked up again.
    Project* project = watch.projectSerial ? FindProjectBySerial(watch.projectSerial) : nullptr;
    if (!project || project->IsVirtual() || !gSystemLists)
        return true;
    // Only an undo copy this command made holds the state before it.
    Project* copy = FindUndoCopy();
    const bool madeNow =
        copy && copy != project && copy->serial != watch.undoSerial && gSystemLists->undoOwner == project;
    const std::uint64_t copySerial = copy ? copy->serial : 0;
    if (madeNow)
        (void)TakeBackEdit(project); // the failed state is nothing to redo
    MarkAll(project);
    // With a history the copy may have gone with the step back.
    MarkAll(copySerial ? FindProjectBySerial(copySerial) : nullptr);
    return true;
}
