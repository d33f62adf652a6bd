#pragma once

#include "core/Types.h"

namespace twr {

struct Project;
struct SampleInfo;

// The common frame of the operations that change a physical project's
// samples: which region they work on, the "No range marked !" refusal, and
// counting the change. User-interface thread only.

// The current range as [start, end) with start <= end, held within the project.
struct SampleRegion {
    SampleIndex start = 0;
    SampleIndex end = 0;
    SampleCount Count() const { return end - start; }
};
SampleRegion CurrentRegion(const Project* project);

// The current range, or nothing after "No range marked !" when it is empty.
bool RequireRange(const Project* project, SampleRegion& region);

// A physical project with at least one track.
bool IsPhysicalWithTracks(const Project* project);

// Counts a change of the project's data: the change counter goes up and the
// project is marked as not saved.
void MarkChanged(Project* project);

} // namespace twr
