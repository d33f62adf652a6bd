/*
 * Checks the object lists of tracks and projects against the rules given in the header: links that
 * agree in both directions, objectCount matching the number of objects, the per-object rules, and
 * start order. In debug builds, CheckObjectList and CheckObjectLists assert these checks after
 * edits.
 */
#include "edit/ObjectListCheck.h"

#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"

#include <cassert>
#include <limits>

namespace twr {

bool TrackObjectsConsistent(SampleInfo* track)
{
    if (!track)
        return true;
    if (!ListLinksIntact(track->objects) || CountNodes(track->objects) != track->objectCount)
        return false;
    // Starting from the smallest value lets the first object always pass. Equal starts pass too;
    // only a start that decreases fails.
    SampleIndex previous = std::numeric_limits<SampleIndex>::min();
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        if (!ObjectIsConsistent(object) || object->start < previous)
            return false;
        previous = object->start;
    }
    return true;
}

bool ProjectObjectsConsistent(Project* project)
{
    if (!project)
        return true;
    // Stops at the first broken track.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (!TrackObjectsConsistent(track))
            return false;
    }
    return true;
}

#ifndef NDEBUG
void CheckObjectList(SampleInfo* track)
{
    assert(TrackObjectsConsistent(track) && "an object edit left a track's object list broken");
}

void CheckObjectLists(Project* project)
{
    assert(ProjectObjectsConsistent(project) && "an object edit left an object list broken");
}
#endif

} // namespace twr
