#pragma once

#include "core/Types.h"

namespace twr {

struct SampleInfo;

// The two ways of adding one track's samples to another's, 8 or 16 bits
// (both tracks of one width). Each then repeats itself on the graphic
// children (positions and count divided by 128) when both tracks have one.
// Failures to open a pointer are reported and leave the track unchanged.
// User-interface thread only.

// Averaging mix (merging tracks): destination[position + i] =
// (source[position + i] + destination[position + i]) >> 1 for count samples.
// Nothing for a source of length 0.
void AddSample(SampleInfo* source, SampleInfo* destination, SampleIndex position, SampleCount count);

// Clipping sum ("Mix with Clip"): destination[destinationPosition + i] =
// clamp(destination[...] + source[sourcePosition + i]) to the destination's
// minimum and maximum value, for count samples.
void MixInto(SampleInfo* source, SampleInfo* destination, SampleIndex sourcePosition, SampleIndex destinationPosition,
             SampleCount count);

} // namespace twr
