#pragma once

#include "core/Types.h"

#include <functional>

namespace twr {

struct Project;
struct SampleInfo;

// The common frame of the operations that change a physical project's
// samples: running over its tracks and counting the change (the region they
// work on and the range checks are in project/SampleRegion.h).
// User-interface thread only.

// Runs work(track, index) for every track of the project: the tracks at the
// same time when all of them are in RAM (core/TrackWorkers.h: track 0 on
// this thread with the progress bar, messages shown in track order), one
// after the other otherwise. work touches its own track only.
void ForEachTrack(Project* project, const std::function<void(SampleInfo* track, std::int32_t index)>& work);

// The graphic levels of every track for [position, position + count), the
// tracks as ForEachTrack runs them.
void BuildGraphicOfTracks(Project* project, SampleIndex position, SampleCount count);

// Counts a change of the samples of every track over [start, end) (the
// project is marked as not saved) and marks them and the title for the
// windows, which draw only that span anew.
void MarkSamplesEdited(Project* project, SampleIndex start, SampleIndex end);

} // namespace twr
