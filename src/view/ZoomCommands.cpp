/*
 * Applies zoom and scroll commands to the active Section of the first track. Horizontal commands
 * move first/last within 0..project length, and vertical ones move upper/lower within the track's
 * value range. RunZoomCommand copies a changed window with CopySectionWindow and marks the project
 * changed. The file also changes the number of shown sections and sets the split-range windows of
 * every track.
 */
#include "view/ZoomCommands.h"

#include "core/SampleInfo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "view/CommandIds.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <array>

namespace {

using namespace CommandId;

// The 22 command ids handled here: eleven horizontal ones, then eleven vertical ones.
constexpr std::array<int, 22> kZoomCommands{
    kSectionToBeginning, kSectionLeft, kHalfSectionLeft, kOnePixelOneSample, kZoomIn, kRangeToSection,
    kZoomOut, kShowAll, kHalfSectionRight, kSectionRight, kSectionToEnd,
    kSectionToBottom, kSectionUp, kHalfSectionUp, kSingle, kVerticalZoomIn, kVerticalRangeToSection,
    kVerticalZoomOut, kVerticalShowAll, kLowerHalf, kLower, kLowerEnd};

// Places a window of l samples at the end of the project. A window longer
// than the project starts at 0 rather than before it.
void PlaceAtEnd(Section& s, std::int32_t l, std::int32_t length)
{
    s.first = std::max(length - l, 0);
    s.last = length;
}

bool ChangeHorizontal(Section& s, const Project& project, int command)
{
    const std::int32_t length = project.length;
    // l is the window length in samples; the scroll moves keep it, and zooming, 1:1, range and
    // show-all set a new one.
    const std::int32_t l = s.last - s.first;
    switch (command) {
    case kSectionToBeginning:
        s.last = l;
        s.first = 0;
        return true;
    case kSectionLeft:
        // Shifts a whole window left when there is room; otherwise the window starts at 0 with its
        // length kept, so first 300 with l 500 gives 0..500.
        if (l < s.first) {
            s.first -= l;
            s.last -= l;
        } else {
            s.first = 0;
            s.last = l;
        }
        return true;
    case kHalfSectionLeft:
        if (l / 2 <= s.first) {
            s.first -= l / 2;
            s.last -= l / 2;
        } else {
            s.first = 0;
            s.last = l;
        }
        return true;
    case kOnePixelOneSample:
        // One sample per pixel: the window becomes width samples from first, cut at the project
        // end.
        s.last = std::min(s.first + s.width, length);
        return true;
    case kZoomIn:
        // Drops a quarter from each end, halving the window: 1000..3000 becomes 1500..2500.
        s.first += l / 4;
        s.last -= l / 4;
        return true;
    case kRangeToSection: {
        const MarkedRange& range = project.currentRange;
        // A negative start marks no range; the command then reports no change.
        if (range.start < 0)
            return false;  // no range
        if (range.start != range.end) {
            s.first = std::min(range.start, range.end);
            s.last = std::max(range.start, range.end);
        } else {
            // A range with equal ends (a cursor) gets the current window length centred on it, cut
            // at 0 and at the project end.
            s.first = std::max(range.start - l / 2, 0);
            s.last = std::min(range.end + l / 2, length);
        }
        return true;
    }
    case kZoomOut:
        // Adds half the length on each side, doubling it unless an end is reached: 1500..2500
        // becomes 1000..3000.
        s.first = std::max(s.first - l / 2, 0);
        s.last = std::min(s.last + l / 2, length);
        return true;
    case kShowAll:
        s.first = 0;
        s.last = length;
        return true;
    case kHalfSectionRight:
        // A step that would pass the end places the window flush with the project end instead.
        if (s.last + l / 2 <= length) {
            s.first += l / 2;
            s.last += l / 2;
        } else {
            PlaceAtEnd(s, l, length);
        }
        return true;
    case kSectionRight:
        if (s.last + l <= length) {
            s.first += l;
            s.last += l;
        } else {
            PlaceAtEnd(s, l, length);
        }
        return true;
    case kSectionToEnd:
        PlaceAtEnd(s, l, length);
        return true;
    default:
        return false;
    }
}

bool ChangeVertical(Section& s, const Project& project, const SampleInfo& track, int command)
{
    const std::int32_t max = track.maxValue;
    const std::int32_t min = track.minValue;
    const std::int32_t v = s.upper - s.lower;
    switch (command) {
    case kSectionToBottom:
        // Places the window so its upper edge is the track maximum, keeping its height v.
        s.lower = max - v;
        s.upper = max;
        return true;
    case kSectionUp:
        // Moves up a whole height while upper is below max - v; otherwise it is pinned to max.
        // With max 32767, v 1000 and upper 30000, upper becomes 31000.
        if (max - v > s.upper) {
            s.upper += v;
            s.lower += v;
        } else {
            s.upper = max;
            s.lower = max - v;
        }
        return true;
    case kHalfSectionUp:
        if (max - v / 2 > s.upper) {
            s.upper += v / 2;
            s.lower += v / 2;
        } else {
            s.upper = max;
            s.lower = max - v;
        }
        return true;
    case kSingle:
        // One amplitude step per row: upper becomes lower plus height, capped at max.
        s.upper = std::min(s.lower + s.height, max);
        return true;
    case kVerticalZoomIn:
        // Drops a quarter of the height from each end.
        s.upper -= v / 4;
        s.lower += v / 4;
        return true;
    case kVerticalRangeToSection: {
        const MarkedRange& range = project.currentRange;
        // Needs a range whose amplitudes differ; otherwise the command returns false and nothing
        // changes.
        if (range.start < 0 || range.upper == range.lower)
            return false;
        s.upper = std::max(range.upper, range.lower);
        s.lower = std::min(range.upper, range.lower);
        return true;
    }
    case kVerticalZoomOut:
        // Each side is clamped on its own, so near an end the height grows by less than double.
        s.upper = std::min(s.upper + v / 2, max);
        s.lower = std::max(s.lower - v / 2, min);
        return true;
    case kVerticalShowAll:
        s.upper = max;
        s.lower = min;
        return true;
    case kLowerHalf:
        // Moves down half a height while lower stays at or above min; otherwise the window sits on
        // min.
        if (v / 2 <= s.lower - min) {
            s.upper -= v / 2;
            s.lower -= v / 2;
        } else {
            s.lower = min;
            s.upper = min + v;
        }
        return true;
    case kLower:
        if (v <= s.lower - min) {
            s.upper -= v;
            s.lower -= v;
        } else {
            s.lower = min;
            s.upper = min + v;
        }
        return true;
    case kLowerEnd:
        s.lower = min;
        s.upper = min + v;
        return true;
    default:
        return false;
    }
}

}  // namespace

std::span<const int> ZoomCommandIds()
{
    return kZoomCommands;
}

bool ChangeSectionWindow(Project* project, int command)
{
    // Both directions act on the first track's active Section; without either, false is returned.
    SampleInfo* track = FirstTrack(project);
    Section* section = ActiveSection(project);
    if (!track || !section)
        return false;
    // Ids from kSectionToBeginning to kSectionToEnd count as horizontal, which relies on their
    // numeric order.
    if (command >= kSectionToBeginning && command <= kSectionToEnd)
        return ChangeHorizontal(*section, *project, command);
    return ChangeVertical(*section, *project, *track, command);
}

void RunZoomCommand(Project* project, int command)
{
    // Only a command that reports a change is copied on and marks the project changed.
    if (!ChangeSectionWindow(project, command))
        return;
    CopySectionWindow(project, project->activeSection);
    MarkProjectChanged(project, ProjectChangeFlags::SectionWindows);
}

bool SetSectionCount(Project* project, int count)
{
    // A null project, a count outside 1..kMaxSections, or the current count changes nothing and
    // returns false.
    if (!project || count < 1 || count > kMaxSections || project->sectionCount == count)
        return false;
    const int previous = project->sectionCount;
    // With one section left, the first one becomes the active one.
    if (count == 1) {
        project->activeSection = 0;
        SetActiveFlags(project);
    } else if (count == 2) {
        // Going from one section to two, the new second section starts with the first's windows.
        if (previous == 1)
            CopySectionWindows(project, 0, 1);
        // With two sections the third is no longer shown, so when it was active the first becomes
        // active.
        if (project->activeSection == 2) {
            project->activeSection = 0;
            SetActiveFlags(project);
        }
    } else {
        // Going to three sections: from one, both new sections copy section 0; from two, the third
        // copies the second.
        if (previous == 1) {
            CopySectionWindows(project, 0, 1);
            CopySectionWindows(project, 0, 2);
        } else {
            CopySectionWindows(project, 1, 2);
        }
    }
    // The count is set only after the windows have been copied.
    project->sectionCount = count;
    return true;
}

void SetSplitRangeWindows(Project* project)
{
    if (!project)
        return;
    const std::int32_t length = project->length;
    // Without a range (negative start) the sections show the project start.
    const std::int32_t start = std::clamp(std::min(project->currentRange.start, project->currentRange.end), 0, length);
    const std::int32_t end = std::clamp(std::max(project->currentRange.start, project->currentRange.end), 0, length);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        Section* s = track->sections;
        // Section 0 shows the whole project. Sections 1 and 2 are centred on the range start and
        // end at their own widths and take section 0's amplitude window; width 400 around 1000
        // gives 800..1200.
        s[0].first = 0;
        s[0].last = length;
        const std::int32_t centres[2] = {start, end};
        for (int j = 1; j < kMaxSections; ++j) {
            s[j].upper = s[0].upper;
            s[j].lower = s[0].lower;
            // The cuts at 0 and at length can make a window shorter than its width near the
            // project's ends.
            s[j].last = std::min(centres[j - 1] + s[j].width / 2, length);
            s[j].first = std::max(centres[j - 1] - s[j].width / 2, 0);
        }
    }
}
