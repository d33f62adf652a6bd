#pragma once

#include "core/Types.h"
#include "project/MarkedRangeOps.h"

namespace twr {

struct Project;
struct SampleInfo;

// Moving a border of the current range to a zero crossing of the first
// track. The range is taken as [left, right] with left <= right; after the
// move the two are swapped if needed, and the range keeps its amplitude
// bounds. Nothing happens for a virtual project or one of length 0. The
// view redraws the returned change. User-interface thread only.
enum class ZeroCrossingMove {
    StartToNext,     // "Beginning of Range -> 0"
    EndToNext,       // "End of Range -> 0"
    StartToPrevious, // "Beginning of Range <- 0"
    EndToPrevious,   // "End of Range <- 0"
};

RangeChange MoveToZeroCrossing(Project* project, ZeroCrossingMove move);

// The first q > p whose sample has the sign opposite to s[p] (a reference 0
// matches any non-zero sample); length - 1 when there is none.
SampleIndex NextZeroCrossing(SampleInfo* track, SampleIndex p);
// q + 1 for the first q from p - 2 down to 2 whose sample has the sign
// opposite to s[p - 1]; 2 when there is none.
SampleIndex PreviousZeroCrossing(SampleInfo* track, SampleIndex p);

} // namespace twr
