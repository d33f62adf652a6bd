#pragma once

#include <cstdint>

namespace twr {
struct Project;
struct RangeChange;
} // namespace twr

// Showing changes of a project's marked range and stored cursors without
// redrawing the waveform: the range is inverted, so only the difference
// between the old and the new picture is drawn. Nothing is drawn for a
// project that is not shown. GUI thread only.

// Draws a change of the current range in every Section of every track: when
// both ranges are areas whose rectangles share their rows (or their columns
// and one horizontal edge), only the strips between the moved edges are
// inverted; otherwise the old range is inverted away and the new one
// inverted whole. Then the status line is rewritten.
void DrawRangeChange(twr::Project* project, const twr::RangeChange& change);

// Inverts the flag of a stored cursor at the position in the cursor strip of
// every shown section.
void InvertCursorFlag(twr::Project* project, std::int32_t position);
// Draws the cursor strips of every shown section and the status line anew.
void RedrawCursorStrips(twr::Project* project);
