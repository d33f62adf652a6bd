/*
 * Computes zoom and scroll changes to a section's sample window (first..last) and amplitude window
 * (lower..upper), and sets, copies and resets those windows across the sections of every track in
 * a project. MoveSectionWindow picks the horizontal or vertical handler by where the move sits in
 * SectionMove, and each handler keeps the window inside the limits it is given. The project-wide
 * functions walk project->tracks and work on each track's sections array, reading the project's
 * length, currentRange and activeSection. None of them redraws anything; they only change the
 * numbers later drawing reads.
 */
#include "project/SectionMath.h"

#include "core/SampleInfo.h"
#include "project/Project.h"

#include <algorithm>

namespace twr {

namespace {

// Places a window of l samples at the end of the project. A window longer
// than the project starts at 0 rather than before it.
void PlaceAtEnd(Section& s, std::int32_t l, std::int32_t length)
{
    // Example: length 1000 and l 300 give 700..1000; l 1500 gives 0..1000, so the window shrinks
    // to the project.
    s.first = std::max(length - l, 0);
    s.last = length;
}

// l is the window width and is kept by every move except OnePixelOneSample, ZoomIn, ZoomOut and
// RangeToSection; a move that would pass 0 or length pins the window to that edge.
bool ChangeHorizontal(Section& s, const SectionLimits& limits, SectionMove move)
{
    const std::int32_t length = limits.length;
    const std::int32_t l = s.last - s.first;
    switch (move) {
    case SectionMove::ToBeginning:
        s.last = l;
        s.first = 0;
        return true;
    case SectionMove::Left:
        // Example: 500..800 (l 300) moves to 200..500; from 200..500 it pins to 0..300.
        if (l < s.first) {
            s.first -= l;
            s.last -= l;
        }
        else {
            s.first = 0;
            s.last = l;
        }
        return true;
    case SectionMove::HalfLeft:
        if (l / 2 <= s.first) {
            s.first -= l / 2;
            s.last -= l / 2;
        }
        else {
            s.first = 0;
            s.last = l;
        }
        return true;
    case SectionMove::OnePixelOneSample:
        // width is the section's column count, so the window spans one sample per column, cut
        // short at the project end.
        s.last = std::min(s.first + s.width, length);
        return true;
    case SectionMove::ZoomIn:
        // Halves the window around its centre: 0..1000 becomes 250..750. A window under 4 samples
        // stays as it is, because l / 4 is 0.
        s.first += l / 4;
        s.last -= l / 4;
        return true;
    case SectionMove::RangeToSection: {
        // A marked range becomes the window exactly, ordered; a cursor (start == end) keeps the
        // width centred on it, clipped at 0 and length. Example: cursor 100 with l 400 gives
        // 0..300.
        const MarkedRange& range = limits.range;
        if (range.start < 0)
            return false; // no range
        if (range.start != range.end) {
            s.first = std::min(range.start, range.end);
            s.last = std::max(range.start, range.end);
        }
        else {
            s.first = std::max(range.start - l / 2, 0);
            s.last = std::min(range.end + l / 2, length);
        }
        return true;
    }
    case SectionMove::ZoomOut:
        // Doubles the width around the centre, clipped: 250..750 in a project of 1000 becomes
        // 0..1000.
        s.first = std::max(s.first - l / 2, 0);
        s.last = std::min(s.last + l / 2, length);
        return true;
    case SectionMove::ShowAll:
        s.first = 0;
        s.last = length;
        return true;
    case SectionMove::HalfRight:
        if (s.last + l / 2 <= length) {
            s.first += l / 2;
            s.last += l / 2;
        }
        else {
            PlaceAtEnd(s, l, length);
        }
        return true;
    case SectionMove::Right:
        if (s.last + l <= length) {
            s.first += l;
            s.last += l;
        }
        else {
            PlaceAtEnd(s, l, length);
        }
        return true;
    case SectionMove::ToEnd:
        PlaceAtEnd(s, l, length);
        return true;
    default:
        // Vertical moves reach this only by a direct call; MoveSectionWindow sends them to
        // ChangeVertical.
        return false;
    }
}

bool ChangeVertical(Section& s, const SectionLimits& limits, SectionMove move)
{
    const std::int32_t max = limits.maxValue;
    const std::int32_t min = limits.minValue;
    // v is the window height, kept by every move except Single, the zooms, VerticalRangeToSection
    // and VerticalShowAll.
    const std::int32_t v = s.upper - s.lower;
    switch (move) {
    case SectionMove::ToBottom:
        s.lower = max - v;
        s.upper = max;
        return true;
    case SectionMove::Up:
        // Shifts only while upper + v stays below max; otherwise the window is pinned against max.
        // Example: max 32767, v 1000, upper 20000 shifts to 21000.
        if (max - v > s.upper) {
            s.upper += v;
            s.lower += v;
        }
        else {
            s.upper = max;
            s.lower = max - v;
        }
        return true;
    case SectionMove::HalfUp:
        if (max - v / 2 > s.upper) {
            s.upper += v / 2;
            s.lower += v / 2;
        }
        else {
            s.upper = max;
            s.lower = max - v;
        }
        return true;
    case SectionMove::Single:
        s.upper = std::min(s.lower + s.height, max);
        return true;
    case SectionMove::VerticalZoomIn:
        s.upper -= v / 4;
        s.lower += v / 4;
        return true;
    case SectionMove::VerticalRangeToSection: {
        const MarkedRange& range = limits.range;
        // Needs a range and a range with height; the window becomes the range's upper and lower,
        // ordered.
        if (range.start < 0 || range.upper == range.lower)
            return false;
        s.upper = std::max(range.upper, range.lower);
        s.lower = std::min(range.upper, range.lower);
        return true;
    }
    case SectionMove::VerticalZoomOut:
        s.upper = std::min(s.upper + v / 2, max);
        s.lower = std::max(s.lower - v / 2, min);
        return true;
    case SectionMove::VerticalShowAll:
        s.upper = max;
        s.lower = min;
        return true;
    case SectionMove::LowerHalf:
        // Shifts down only with room for the whole step above min; otherwise the window is pinned
        // to start at min.
        if (v / 2 <= s.lower - min) {
            s.upper -= v / 2;
            s.lower -= v / 2;
        }
        else {
            s.lower = min;
            s.upper = min + v;
        }
        return true;
    case SectionMove::Lower:
        if (v <= s.lower - min) {
            s.upper -= v;
            s.lower -= v;
        }
        else {
            s.lower = min;
            s.upper = min + v;
        }
        return true;
    case SectionMove::LowerEnd:
        s.lower = min;
        s.upper = min + v;
        return true;
    default:
        return false;
    }
}

} // namespace

bool MoveSectionWindow(Section& section, SectionMove move, const SectionLimits& limits)
{
    // The split rests on the order of SectionMove: every horizontal move is declared up to ToEnd
    // and every vertical one after it, so reordering the enum changes the routing.
    if (move <= SectionMove::ToEnd)
        return ChangeHorizontal(section, limits, move);
    return ChangeVertical(section, limits, move);
}

void SetSplitRangeWindows(Project* project)
{
    if (!project)
        return;
    const std::int32_t length = project->length;
    // Without a range (negative start) the sections show the project start.
    const std::int32_t start = std::clamp(std::min(project->currentRange.start, project->currentRange.end), 0, length);
    const std::int32_t end = std::clamp(std::max(project->currentRange.start, project->currentRange.end), 0, length);
    // Section 0's amplitude window is left as is and is handed to sections 1 and 2.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        Section* s = track->sections;
        s[0].first = 0;
        s[0].last = length;
        // Only two centres exist, for section 1 (range start) and section 2 (range end).
        const std::int32_t centres[2] = {start, end};
        for (int j = 1; j < kMaxSections; ++j) {
            s[j].upper = s[0].upper;
            s[j].lower = s[0].lower;
            // Example: centre 5000 and width 800 give 4600..5400; centre 100 gives 0..500, a
            // narrower window clipped at 0.
            s[j].last = std::min(centres[j - 1] + s[j].width / 2, length);
            s[j].first = std::max(centres[j - 1] - s[j].width / 2, 0);
        }
    }
}

namespace {

void CopyWindow(const Section& from, Section& to)
{
    to.upper = from.upper;
    to.lower = from.lower;
    to.first = from.first;
    to.last = from.last;
}

} // namespace

void CopySectionWindow(Project* project, int index)
{
    auto* first = static_cast<SampleInfo*>(project ? FirstNode(&project->tracks) : nullptr);
    // Nothing happens without a project, without a track or with an index outside the sections
    // array; the first track is the source.
    if (!first || index < 0 || index >= kMaxSections)
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (track != first)
            CopyWindow(first->sections[index], track->sections[index]);
    }
}

void CopySectionWindows(Project* project, int from, int to)
{
    // An index outside 0..kMaxSections-1 on either side makes this a no-op.
    if (!project || from < 0 || to < 0 || from >= kMaxSections || to >= kMaxSections)
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        CopyWindow(track->sections[from], track->sections[to]);
}

void SetActiveFlags(Project* project)
{
    if (!project)
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // An activeSection outside the array leaves every section inactive.
        for (int j = 0; j < kMaxSections; ++j)
            track->sections[j].active = j == project->activeSection ? 1 : 0;
    }
}

void InitViewWindows(Project* project)
{
    auto* first = static_cast<SampleInfo*>(project ? FirstNode(&project->tracks) : nullptr);
    if (!first)
        return;
    project->currentRange = {0, 0, first->maxValue / 2, first->minValue / 2};
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // Only the sectionCount shown sections are reset, capped at the array size; each track
        // uses its own amplitude limits.
        for (std::int32_t s = 0; s < project->sectionCount && s < kMaxSections; ++s) {
            Section& section = track->sections[s];
            section.upper = section.drawnUpper = track->maxValue;
            section.lower = section.drawnLower = track->minValue;
            section.first = section.drawnFirst = 0;
            section.last = section.drawnLast = project->length;
        }
    }
}

} // namespace twr
