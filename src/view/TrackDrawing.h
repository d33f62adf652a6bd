#pragma once

#include "core/Types.h"

namespace twr {
struct Project;
struct Section;
struct SampleInfo;
} // namespace twr

// Colour value meaning "this layer is not drawn".
inline constexpr twr::ColourRef kNoColour = 0xFFFFFFFF;

// The first track carries the time labels of the grid.
enum class TrackRole { First, Other };

// Draws one track into one of its Sections: the background, then the
// waveform from the samples or, when more than 128 samples fall on a column,
// from the graphic data; empty tracks show "EMPTY". Records the drawn window
// in the Section and clears its play mark. Bands lower than 1 pixel, and
// projects without a view or device context, draw nothing. GUI thread only.
void DrawTrackSection(twr::Project* project, twr::SampleInfo* track, twr::Section& section, TrackRole role,
                      twr::ColourRef waveColour, twr::ColourRef backColour);
