#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct Project;
struct SampleInfo;

// Whole-arrangement helpers for virtual projects. User-interface thread only.

// Counts a change of the arrangement: change counter + 1, modified.
void MarkArrangementChanged(Project* project);
// The largest end of any object of the project (0 without objects).
SampleIndex LargestObjectEnd(Project* project);
// When objects reach past the project's end, the length becomes 5/4 of the
// largest end, and section windows and stored ranges that showed the whole
// project show the whole new length. True when the project grew (marked as a
// change of length).
bool GrowToFitObjects(Project* project);
// Number of selected objects over all tracks.
std::int32_t SelectedObjectCount(Project* project);
// Track t of the project (0-based) or null; walks the list, so it also works
// on projects that were never registered.
SampleInfo* ProjectTrack(Project* project, std::int32_t t);

} // namespace twr
