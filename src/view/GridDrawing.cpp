/*
 * Draws the grid of one Section: vertical time lines at a rounded step with optional position
 * labels, and horizontal amplitude lines with their values. ComputeTimeSteps picks the step and
 * the first line position, and both DrawTimeLines and TimeGridPositions use it, so the listed
 * positions match the drawn ones. DrawGrid checks the view and device context, saves the DC state,
 * selects the grid pen and resets gLabelThreshold before the time lines, then restores the state.
 * gLabelThreshold is file-level state that moves right with each label drawn.
 */
#include "view/GridDrawing.h"

#include "core/Section.h"
#include "core/ShowMessage.h"
#include "project/Project.h"
#include "project/TimeUnits.h"
#include "view/DeviceContext.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindows.h"
#include "view/ViewGeometry.h"
#include "view/ViewSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace twr;

namespace {

// Time labels of one Section never start left of this column: the end of the
// previous label plus 10 pixels.
std::int32_t gLabelThreshold = 0;

// Raster kind under which the time step follows the zoom, the same as with the raster off.
constexpr std::int32_t kRasterObjects = 1;
// Caps steps at half the int32 range, so the casts to int32 stay in range and doubling a step
// below the cap cannot overflow int32.
constexpr std::int64_t kMaxStep = std::numeric_limits<std::int32_t>::max() / 2;

// The time step before any rounding, and the first grid position.
struct TimeSteps {
    std::int64_t step;
    std::int64_t firstLine;
};

// In milliseconds or SMPTE units, the step is converted to milliseconds, rounded by NiceStep and
// converted back with truncation. For example, rate 44100 and step 3000 give 68 ms, then 50 ms,
// then 2205 samples. Bars keep the step as given, and other units round it in samples. A
// non-positive rate returns the step unchanged, which avoids a division by zero. The result can be
// 0, for example for a step under 1 ms.
std::int64_t RoundStepToUnit(const Project& project, std::int64_t step)
{
    switch (project.timeUnit) {
    case kUnitMilliseconds:
    case kUnitSmpte: {
        if (project.sampleRate <= 0)
            return step;
        const auto ms = static_cast<std::int32_t>(std::min<std::int64_t>(step * 1000 / project.sampleRate, kMaxStep));
        const std::int32_t niceMs = NiceStep(ms);
        return static_cast<std::int64_t>(std::trunc(project.sampleRate * static_cast<double>(niceMs) * 0.001));
    }
    case kUnitBars:
        return step;
    default:
        return NiceStep(static_cast<std::int32_t>(std::min(step, kMaxStep)));
    }
}

// Expects width > 0, which both callers check. With no usable raster, the step is about 150
// pixels' worth of samples: 441000 visible samples over 600 pixels give 110250, then 100000 in
// sample units. The first line is the first step multiple strictly after first. With the raster
// on, the raster step is doubled until there are at most width/3 lines. Rounding the aligned
// position up to first keeps the offset line inside the Section.
TimeSteps ComputeTimeSteps(const Project& project, const Section& s)
{
    // Computed in 64 bits so that last minus first cannot overflow.
    const std::int64_t visible = static_cast<std::int64_t>(s.last) - s.first;
    if (!project.rasterOn || project.rasterKind == kRasterObjects) {
        std::int64_t step = std::max<std::int64_t>(visible * 150 / s.width, 1);
        // Rounding may give 0, so the clamp to 1 keeps the loops advancing.
        step = std::max<std::int64_t>(RoundStepToUnit(project, step), 1);
        return {step, step * (s.first / step + 1)};
    }
    std::int64_t step = std::max<std::int32_t>(project.rasterStep, 1);
    // Example: raster step 100, 100000 visible samples and width 300 (limit 100 lines) go 100,
    // 200, 400, 800, 1600, ending with 62 lines.
    while (visible / step > s.width / 3 && step < kMaxStep)
        step *= 2;
    std::int64_t firstLine = (s.first / step) * step + project.rasterOffset;
    if (firstLine < s.first)
        firstLine += step;
    return {step, firstLine};
}

// A label is drawn only at or right of gLabelThreshold, which then moves to the label's end plus
// 10 pixels. Labels that would crowd the previous one are skipped, not overlapped. The text is
// clipped 2 pixels short of the right edge.
void DrawTimeLines(Project* project, DeviceContext& dc, const Section& s, GridLines lines, TimeLabels labels,
                   ColourRef colour)
{
    const TimeSteps steps = ComputeTimeSteps(*project, s);
    for (std::int64_t p = steps.firstLine; p < s.last; p += steps.step) {
        // Skips positions left of the Section, which a negative raster offset can still produce.
        if (p < s.first || p > s.last)
            continue;
        const std::int32_t x = SampleToX(s, static_cast<std::int32_t>(p));
        if (lines == GridLines::Yes)
            dc.Line(x, s.top, x, s.top + s.height + 2);
        if (labels == TimeLabels::Yes && x >= gLabelThreshold) {
            const std::string text = FormatPosition(project, static_cast<std::int32_t>(p), CurrentSmpteFrameRate());
            const int width = DrawClippedText(project, x, s.top, text, s.left + s.width - x - 2, colour);
            gLabelThreshold = x + width + 10;
        }
    }
}

// Maps value linearly, with upper at the top row and lower at the bottom. With upper 32767, lower
// -32768 and height 100, value 0 lands on row top+49. The caller guarantees span > 0. The text is
// drawn only when the row is at least 8 pixels above the bottom.
void DrawAmplitudeLine(Project* project, DeviceContext& dc, const Section& s, std::int64_t value, ColourRef colour)
{
    const double span = static_cast<double>(s.upper) - s.lower;
    const std::int32_t row =
        static_cast<std::int32_t>(std::trunc((static_cast<double>(s.upper) - value) * s.height / span)) + s.top;
    if (row < s.top + s.height - 8) {
        char text[24];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        DrawClippedText(project, s.left + 1, row, text, s.width - 2, colour);
    }
    dc.Line(s.left, row, s.left + s.width, row);
}

// The step is NiceStep of about 40 pixels' worth of amplitude: span 65535 over 200 pixels gives
// 13107, then 10000. Lines are drawn at 0 and upward, then from -step downward, so 0 is drawn
// once. A value equal to upper is not drawn.
void DrawAmplitudeLines(Project* project, DeviceContext& dc, const Section& s, ColourRef colour)
{
    const std::int64_t span = static_cast<std::int64_t>(s.upper) - s.lower;
    if (span <= 0 || s.height <= 0)
        return;
    const std::int64_t step = NiceStep(
        static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(1, span * 40 / s.height), kMaxStep)));
    for (std::int64_t value = 0; value < s.upper; value += step) {
        if (value >= s.lower)
            DrawAmplitudeLine(project, dc, s, value, colour);
    }
    for (std::int64_t value = -step; value >= s.lower; value -= step) {
        if (value <= s.upper)
            DrawAmplitudeLine(project, dc, s, value, colour);
    }
}

} // namespace

// Worked in 64 bits and clamped. For example, 4700 has leading digit 4 and 3 further digits,
// giving 2000. 99 gives 50. 0 stays 0.
std::int32_t NiceStep(std::int32_t value)
{
    if (value < 1)
        return value;
    std::int32_t digits = 0;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    std::int64_t result = value < 2 ? 1 : value < 5 ? 2 : 5;
    for (std::int32_t i = 0; i < digits; ++i)
        result *= 10;
    return static_cast<std::int32_t>(std::min<std::int64_t>(result, std::numeric_limits<std::int32_t>::max()));
}

// Width <= 0 returns before ComputeTimeSteps would divide by it. Amplitude lines need lines on,
// the raster off and a non-virtual project.
void DrawGrid(Project* project, const Section& section, GridLines lines, TimeLabels timeLabels)
{
    if (!ProjectViewWidget(project)) {
        ShowMessage("No pi_TwrView in invertra");
        return;
    }
    DeviceContext* dc = ProjectDc(project);
    if (!dc) {
        ShowMessage("No pDc in DrawGrid");
        return;
    }
    if (section.width <= 0)
        return;
    const ViewColours colours = CurrentViewColours();
    const DeviceContext::State saved = dc->SaveState();
    dc->SelectPen(colours.grid, colours.gridStyle);
    // Reset so that labels from the previously drawn Section do not block this one.
    gLabelThreshold = section.left;
    DrawTimeLines(project, *dc, section, lines, timeLabels, colours.grid);
    if (lines == GridLines::Yes && !project->rasterOn && !project->IsVirtual())
        DrawAmplitudeLines(project, *dc, section, colours.grid);
    dc->RestoreState(saved);
}

// Uses the same steps and bounds as DrawTimeLines. The result is empty when width <= 0 or when no
// line falls in [first, last).
std::vector<std::int32_t> TimeGridPositions(const Project& project, const Section& section)
{
    std::vector<std::int32_t> positions;
    if (section.width <= 0)
        return positions;
    const TimeSteps steps = ComputeTimeSteps(project, section);
    for (std::int64_t p = steps.firstLine; p < section.last; p += steps.step) {
        if (p >= section.first)
            positions.push_back(static_cast<std::int32_t>(p));
    }
    return positions;
}
