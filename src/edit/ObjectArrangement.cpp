/*
 * Whole-project helpers for virtual projects: counting an arrangement change, finding the furthest
 * object end, growing the project to hold it, counting selected objects and finding a track by
 * index. Each walks the project's track list and each track's object list. GrowToFitObjects also
 * rewrites section windows and stored ranges that covered the old length.
 */
#include "edit/ObjectArrangement.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/ObjectListCheck.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <algorithm>
#include <limits>

namespace twr {

namespace {

void WidenWholeViews(Project* project, SampleIndex oldLength, SampleIndex newLength)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (Section& section : track->sections) {
            // A section whose window width equals the old length showed the whole project, so its
            // last is moved to the new length while its first stays.
            if (section.last - section.first == oldLength)
                section.last = newLength;
        }
    }
    for (PlayListEntry* range : Nodes<PlayListEntry>(project->ranges)) {
        // Matching ranges are reset to start at 0; an old length of 0 matches no range.
        if (range->sourceEnd - range->sourceStart == oldLength && oldLength > 0) {
            range->sourceStart = 0;
            range->sourceEnd = newLength;
        }
    }
}

} // namespace

void MarkArrangementChanged(Project* project)
{
    if (!project)
        return;
    ++project->changeCounter;
    project->modified = 1;
    CheckObjectLists(project);
}

SampleIndex LargestObjectEnd(Project* project)
{
    SampleIndex largest = 0;
    if (!project)
        return largest;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
            largest = std::max(largest, object->end);
    }
    return largest;
}

bool GrowToFitObjects(Project* project)
{
    const SampleIndex largest = LargestObjectEnd(project);
    if (!project || largest <= project->length)
        return false;
    // Computed in 64 bits and clamped: a largest end of 8000 over a length of 6000 gives 10000.
    const std::int64_t grown = static_cast<std::int64_t>(largest) * 5 / 4;
    const auto newLength =
        static_cast<SampleIndex>(std::min<std::int64_t>(grown, std::numeric_limits<SampleIndex>::max()));
    WidenWholeViews(project, project->length, newLength);
    project->length = newLength;
    MarkProjectChanged(project, ProjectChangeFlags::Length);
    return true;
}

std::int32_t SelectedObjectCount(Project* project)
{
    std::int32_t count = 0;
    if (!project)
        return count;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
            count += (object->flags & kObjectSelected) ? 1 : 0;
    }
    return count;
}

SampleInfo* ProjectTrack(Project* project, std::int32_t t)
{
    if (!project || t < 0)
        return nullptr;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // Counts down while walking: t of 2 returns the third track, and a list shorter than t + 1
        // gives null.
        if (t-- == 0)
            return track;
    }
    return nullptr;
}

} // namespace twr
