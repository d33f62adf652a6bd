/*
 * Maps a project window's client area to section rectangles, track bands and position bars, and
 * converts between pixel positions and sample positions or amplitudes inside one band.
 * LayoutSections writes each track's Section geometry and every bar from the client size and the
 * section count; ScaleLayout rescales the rectangles and that stored geometry by a ratio; the
 * converters and hit tests then read it. Rectangle coordinates saturate to 16 bits and converter
 * results to 32 bits, so far-off values clamp instead of wrapping.
 */
#include "view/ViewGeometry.h"

#include "core/SampleInfo.h"
#include "project/Project.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace twr;

namespace {

// Truncation toward zero of a floating-point result, saturated to 32 bits so
// windows far outside the section cannot overflow.
std::int32_t TruncToInt32(double value)
{
    // NaN passes through std::clamp unchanged and cannot be cast, so it is caught first and gives
    // 0.
    if (std::isnan(value))
        return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, kLow, kHigh)));
}

// Saturates instead of wrapping, e.g. 40000 gives 32767 and -40000 gives -32768.
std::int16_t Narrow(int value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

SectionRect WithTop(SectionRect rect, int top)
{
    rect.top = Narrow(top);
    return rect;
}

} // namespace

namespace {

// lround rounds halves away from zero: 5 at ratio 1.5 is 7.5 and gives 8.
int ScaleCoordinate(int value, double ratio)
{
    return static_cast<int>(std::lround(value * ratio));
}

// Scales a band's edges, so that neighbouring bands still meet.
void ScaleBand(Section& section, double ratio)
{
    const int left = ScaleCoordinate(section.left, ratio);
    const int top = ScaleCoordinate(section.top, ratio);
    // Width comes from the scaled right edge, not from the scaled width: a band at left 10, width
    // 5 and a neighbour at left 15, at ratio 1.5, both reach column lround(22.5) = 23.
    section.width = ScaleCoordinate(section.left + section.width, ratio) - left;
    section.height = ScaleCoordinate(section.top + section.height, ratio) - top;
    section.left = left;
    section.top = top;
}

} // namespace

void ScaleLayout(Project* project, SectionRects& rects, double ratio)
{
    // A ratio of 1 changes nothing and a ratio of zero or below is refused; the rectangles are
    // scaled even when there are no tracks.
    if (!project || ratio == 1.0 || ratio <= 0)
        return;
    for (SectionRect& rect : rects) {
        rect = {Narrow(ScaleCoordinate(rect.left, ratio)), Narrow(ScaleCoordinate(rect.top, ratio)),
                Narrow(ScaleCoordinate(rect.right, ratio)), Narrow(ScaleCoordinate(rect.bottom, ratio))};
    }
    // As in the layout, bands and bars exist only with tracks.
    if (project->trackCount <= 0 || project->tracks.IsEmpty())
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j)
            ScaleBand(track->sections[j], ratio);
    }
    // Every one of the kMaxSections bars is scaled, not only those of the shown sections, as
    // LayoutSections places all of them.
    for (int j = 0; j < kMaxSections; ++j) {
        ScaleBand(project->verticalBars[j], ratio);
        ScaleBand(project->horizontalBars[j], ratio);
    }
}

SectionRects LayoutSections(Project* project, int clientWidth, int clientHeight)
{
    SectionRects rects{};
    if (!project)
        return rects;

    // The base area is inset 3 pixels at the left, 4 at the right and 3 at the bottom, and begins
    // below the status line.
    const SectionRect base{3, Narrow(kStatusLineHeight), Narrow(clientWidth - 4), Narrow(clientHeight - 3)};
    const int hmid = (base.bottom - base.top) / 2 + base.top;
    const int wmid = (base.right - base.left) / 2 + base.left;
    const bool isVirtual = project->IsVirtual();

    rects.fill(base);
    // Section 0 starts 10 rows into the base; with two sections it ends at the vertical middle and
    // section 1 starts 12 rows below it, and a third section splits that lower half at wmid with a
    // 3-pixel gap.
    rects[0] = WithTop(base, base.top + 10);
    if (project->sectionCount >= 2) {
        rects[0].bottom = Narrow(hmid);
        rects[1] = WithTop(base, hmid + 12);
    }
    if (project->sectionCount >= 3) {
        rects[1].right = Narrow(wmid);
        rects[2] = WithTop(base, hmid + 12);
        rects[2].left = Narrow(wmid + 3);
    }
    // Virtual projects have no vertical position bar: their bands take its place.
    if (isVirtual) {
        for (int j = 0; j < kMaxSections; ++j) {
            // In a three-section layout section 1 is widened by 18 instead of 22.
            const int widen = (project->sectionCount >= 3 && j == 1) ? 18 : 22;
            rects[j].right = Narrow(rects[j].right + widen);
        }
    }

    if (project->trackCount <= 0 || project->tracks.IsEmpty())
        return rects;

    // Track height comes from section 0's rectangle for all sections, after 22 rows for the bottom
    // bar, with 3 rows between bands: 422 rows and 4 tracks give 100 per track and bands of 97;
    // bandHeight never drops below 1.
    const int trackHeight = (rects[0].bottom - rects[0].top - 22) / project->trackCount;
    const int bandHeight = std::max(trackHeight - 3, 1);
    int t = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            Section& section = track->sections[j];
            section.left = rects[j].left + 1;
            // The band leaves 23 columns at the right, where the vertical bar sits 13 columns in
            // from the rectangle's edge.
            section.width = rects[j].right - rects[j].left - 23;
            section.top = rects[j].top + t * trackHeight + 3;
            section.height = bandHeight;
        }
        ++t;
    }
    for (int j = 0; j < kMaxSections; ++j) {
        Section& vertical = project->verticalBars[j];
        vertical.left = rects[j].right - 13;
        vertical.width = 10;
        vertical.top = rects[j].top + 6;
        vertical.height = rects[j].bottom - rects[j].top - 28;
        Section& horizontal = project->horizontalBars[j];
        horizontal.left = rects[j].left + 3;
        horizontal.width = rects[j].right - rects[j].left - 27;
        horizontal.top = rects[j].bottom - 13;
        horizontal.height = 10;
    }
    return rects;
}

std::int32_t SampleToX(const Section& section, std::int32_t sample)
{
    // Samples up to first map to the left edge and samples past last to the right edge, so when
    // first equals last the division is never reached. Inside, +0.5 rounds to the nearest column:
    // first 0, last 1000, width 500, left 10, sample 250 gives 135.5, so column 135.
    if (sample <= section.first)
        return section.left;
    if (sample > section.last)
        return section.left + section.width;
    const double span = static_cast<double>(section.last) - section.first;
    return TruncToInt32((static_cast<double>(sample) - section.first) * section.width / span + section.left + 0.5);
}

std::int32_t AmplitudeToY(const Section& section, std::int32_t value)
{
    // Rows grow downward: upper maps to top and lower to top + height; upper 100, lower -100,
    // height 200, top 0, value 50 gives row 50.
    if (value < section.lower)
        return section.top + section.height;
    if (value > section.upper)
        return section.top;
    const double span = static_cast<double>(section.upper) - section.lower;
    if (span == 0)
        return section.top;
    return TruncToInt32((static_cast<double>(section.upper) - value) * section.height / span + section.top);
}

std::int32_t XToSample(const Section& section, std::int32_t column)
{
    // Unlike SampleToX there is no clamping, so columns left of the band give samples before
    // first: first 0, last 1000, left 10, width 500, column 135 gives trunc(1000 * 125 / 500) =
    // 250.
    if (section.width == 0)
        return section.first;
    const double span = static_cast<double>(section.last) - section.first;
    return TruncToInt32(section.first +
                        std::trunc(span * (static_cast<double>(column) - section.left) / section.width));
}

std::int32_t YToAmplitude(const Section& section, std::int32_t row)
{
    // With zero height every row reads as upper; otherwise row top gives upper and row top +
    // height gives lower.
    if (section.height == 0)
        return section.upper;
    const double span = static_cast<double>(section.upper) - section.lower;
    return TruncToInt32(section.upper - span * (static_cast<double>(row) - section.top) / section.height);
}

bool SectionContains(const Section& section, std::int32_t x, std::int32_t y)
{
    // Both edges are inclusive, so a band covers width + 1 columns and height + 1 rows.
    return x >= section.left && x <= section.left + section.width && y >= section.top &&
           y <= section.top + section.height;
}

namespace {

struct Hit {
    Section* section = nullptr;
    std::int32_t track = -1;
    std::int32_t index = -1;
};

// Tracks are scanned in list order and sections in index order, and the first band that contains
// the point wins; on a miss the section is null and track and index stay -1.
Hit HitSection(Project* project, std::int32_t x, std::int32_t y)
{
    if (!project)
        return {};
    std::int32_t t = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            if (SectionContains(track->sections[j], x, y))
                return {&track->sections[j], t, j};
        }
        ++t;
    }
    return {};
}

} // namespace

Section* FindSectionAt(Project* project, std::int32_t x, std::int32_t y)
{
    return HitSection(project, x, y).section;
}

std::int32_t FindTrackAt(Project* project, std::int32_t x, std::int32_t y)
{
    return HitSection(project, x, y).track;
}

std::int32_t FindSectionIndexAt(Project* project, std::int32_t x, std::int32_t y)
{
    return HitSection(project, x, y).index;
}

Section* ActiveSection(Project* project)
{
    SampleInfo* first = FirstTrack(project);
    if (!first)
        return nullptr;
    // An out-of-range activeSection is clamped to 0 .. kMaxSections - 1, and the first track's
    // Section of that index is returned.
    const int index = std::clamp(project->activeSection, 0, kMaxSections - 1);
    return &first->sections[index];
}

SampleInfo* FirstTrack(Project* project)
{
    if (!project)
        return nullptr;
    return static_cast<SampleInfo*>(FirstNode(&project->tracks));
}
