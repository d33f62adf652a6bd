#pragma once

#include "core/MarkedRange.h"
#include "core/Section.h"

#include <cstdint>

namespace twr {

struct Project;

// The ways zoom and scroll change the window of a section: first the sample
// window (left to right), then the amplitude window (top to bottom).
enum class SectionMove {
    ToBeginning,
    Left,
    HalfLeft,
    OnePixelOneSample,
    ZoomIn,
    RangeToSection,
    ZoomOut,
    ShowAll,
    HalfRight,
    Right,
    ToEnd,
    ToBottom,
    Up,
    HalfUp,
    Single,
    VerticalZoomIn,
    VerticalRangeToSection,
    VerticalZoomOut,
    VerticalShowAll,
    LowerHalf,
    Lower,
    LowerEnd,
};

// What a section window moves within: the project's length in samples, its
// current range (start < 0: none) and the track's amplitude limits.
struct SectionLimits {
    std::int32_t length = 0;
    MarkedRange range{};
    std::int32_t minValue = 0;
    std::int32_t maxValue = 0;
};

// Changes the sample or amplitude window of the section. False, with the
// window unchanged, when the move needs a range and there is none (or, for
// the vertical one, the range has no height).
bool MoveSectionWindow(Section& section, SectionMove move, const SectionLimits& limits);

// The windows of "Split Range" on every track: section 0 shows the whole
// project, sections 1 and 2 show the range start and end at one sample per
// column with section 0's amplitude window. Uses the sections' widths.
void SetSplitRangeWindows(Project* project);

// Copies upper, lower, first and last of the first track's Section `index`
// into Section `index` of every other track.
void CopySectionWindow(Project* project, int index);
// For every track copies the windows of Section `from` into Section `to`.
void CopySectionWindows(Project* project, int from, int to);
// active = 1 in the Sections of the active section, 0 elsewhere.
void SetActiveFlags(Project* project);
// The current range becomes a cursor at 0 with half the first track's
// amplitude range; every shown section of every track shows the whole
// project, also as its last drawn window.
void InitViewWindows(Project* project);

} // namespace twr
