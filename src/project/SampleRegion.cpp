/*
 * Turns a project's current range into an ordered region clamped to [0, length] and checks a
 * project's kind and tracks. RequireRange relies on CurrentRegion to refuse an empty region.
 */
#include "project/SampleRegion.h"

#include "core/ShowMessage.h"
#include "project/Project.h"

#include <algorithm>

namespace twr {

SampleRegion CurrentRegion(const Project* project)
{
    if (!project || !project->currentRange.Exists())
        return {};
    const MarkedRange& range = project->currentRange;
    // The bounds are ordered first, so a range marked right to left still gives low <= high. A
    // negative length counts as 0. Example: start 900, end 300, length 500 gives {300, 500}.
    const SampleIndex low = std::clamp(std::min(range.start, range.end), 0, std::max(project->length, 0));
    const SampleIndex high = std::clamp(std::max(range.start, range.end), 0, std::max(project->length, 0));
    return {low, high};
}

bool RequireRange(const Project* project, SampleRegion& region)
{
    region = CurrentRegion(project);
    // A cursor, a missing range or a range lying wholly past the end leaves a region with no
    // samples.
    if (region.Count() <= 0) {
        ShowMessage("No range marked !");
        return false;
    }
    return true;
}

bool IsPhysicalWithTracks(const Project* project)
{
    return project && !project->IsVirtual() && project->trackCount > 0 && !project->tracks.IsEmpty();
}

} // namespace twr
