#pragma once

#include "core/Types.h"

namespace twr {

struct Project;

// The region of samples a command works on, and the checks commands make
// before they change a project. User-interface thread only.

// The current range as [start, end) with start <= end, held within the
// project; empty when the project has no range (a negative start) or there
// is no project.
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

} // namespace twr
