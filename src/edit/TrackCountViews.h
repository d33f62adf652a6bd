#pragma once

#include <cstdint>

struct Project;

// The section bookkeeping a change of the track count needs, kept with the
// project so that it also runs without windows. User-interface thread only.

// The current range becomes a cursor at 0 with half the first track's
// amplitude range, and every shown section of every track shows the whole
// project (also as its last drawn window).
void ResetViewWindows(Project* project);

// Every track's section `index` takes the first track's sample and
// amplitude window.
void CopyFirstTrackWindow(Project* project, std::int32_t index);

// Marks the project's active section in every track.
void SetSectionActiveFlags(Project* project);
