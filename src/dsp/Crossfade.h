#pragma once

#include "core/Types.h"

#include <functional>

namespace twr {

struct Project;
struct SampleInfo;

// The linear crossfade of the clip into a physical project, and "Build
// Loop", which uses it to smooth a loop. User-interface thread only.

// Crossfades count samples of destination from position with count samples
// of source from 0: the destination's weight falls from 2^31 in steps of
// 2^31 / count while the source's rises, y = (d * (wd >> 16) + s * (ws >> 16))
// >> 15. The first result equals the destination's sample. Same width on
// both tracks. The graphic data is not touched.
void CrossfadeTrack(SampleInfo* source, SampleInfo* destination, SampleIndex position, SampleCount count);

// "Crossfade" on a physical project: the clip's length L of samples before
// the current range's start fade from the project's own material into the
// clip's, track k with clip track k for every track both have; the graphic
// data of that stretch is rebuilt. Refusals with their messages, in order:
// no clip, the project is the clip, an empty clip, a clip longer than the
// range start, different bits of the first tracks. Takes the undo copy first
// and counts the change. True when it crossfaded.
bool CrossfadeWithClip(Project* project, Project* clip);

// Copies the project's current range into a new clip and returns the clip
// (null after the clip code's message when it cannot). "Build Loop" gets the
// clip "Copy" through this.
using ClipCopier = std::function<Project*(Project* project)>;

// "Build Loop" on a physical project with the current range [s, e): the
// range is stored as "F1"; the material [w, s) before the loop start (w the
// position of the stored cursor closest below s within the range's length
// before it, else s - (e - s) / 2, at least 0) is copied into the clip; the
// same number of samples before e are crossfaded with it; then "F1" is the
// current range again. "No range marked !" for an empty range. True when the
// crossfade ran.
bool BuildLoop(Project* project, const ClipCopier& copyRangeToClip);

} // namespace twr
