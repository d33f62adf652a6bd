#pragma once

#include "project/SectionMath.h"

#include "core/Section.h"

#include <array>
#include <cstdint>

namespace twr {
struct Project;
struct SampleInfo;
} // namespace twr

// One section's rectangle in the view's client area (16-bit like the
// coordinates of the window system the layout was made for).
struct SectionRect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    friend bool operator==(const SectionRect&, const SectionRect&) = default;
};

using SectionRects = std::array<SectionRect, twr::kMaxSections>;

// Rows of the status line at the top of the client area.
inline constexpr int kStatusLineHeight = 17;

// Computes the section rectangles for a client area of width x height and,
// unless the project has no tracks, the pixel rectangle of every track's
// Section and of the position bars. Rectangles of sections not shown keep the
// base rectangle. Windows (upper, lower, first, last) are not touched.
SectionRects LayoutSections(twr::Project* project, int clientWidth, int clientHeight);

// Carries a layout made for the window's size in screen pixels over to
// device pixels (ratio 2 on a high-density screen): the section rectangles,
// the Sections of every track in the shown sections and the position bars.
// Windows are not touched; a ratio of 1 changes nothing.
void ScaleLayout(twr::Project* project, SectionRects& rects, double ratio);

// Sample <-> column and amplitude <-> row mappings of a Section. The forward
// mappings clamp to the Section; the inverse ones do not. A Section with an
// empty window (last == first, upper == lower) or zero size maps to its
// left / top edge instead of dividing by zero.
std::int32_t SampleToX(const twr::Section& section, std::int32_t sample);
std::int32_t AmplitudeToY(const twr::Section& section, std::int32_t value);
std::int32_t XToSample(const twr::Section& section, std::int32_t column);
std::int32_t YToAmplitude(const twr::Section& section, std::int32_t row);

// True when (x, y) lies in the Section's rectangle, borders included.
bool SectionContains(const twr::Section& section, std::int32_t x, std::int32_t y);
// The first Section, in track order and then section order, containing the
// point; null when none does. Only the shown sections are considered.
twr::Section* FindSectionAt(twr::Project* project, std::int32_t x, std::int32_t y);
// Index of the track of that Section, -1 for none.
std::int32_t FindTrackAt(twr::Project* project, std::int32_t x, std::int32_t y);
// Index (0..2) of the section of that Section, -1 for none.
std::int32_t FindSectionIndexAt(twr::Project* project, std::int32_t x, std::int32_t y);

// The first track's Section of the active section, or null without tracks.
twr::Section* ActiveSection(twr::Project* project);
// The first track of the project, or null.
twr::SampleInfo* FirstTrack(twr::Project* project);
