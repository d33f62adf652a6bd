/*
 * Turns wheel steps over a project window into zoom and scroll commands. The modifiers choose a
 * gesture, and the gesture plus the step direction choose a command id. RunWheelSteps makes the
 * section under the mouse active and records the sample and amplitude under the mouse. It then
 * runs the command once per step through the document. After a zoom, it shifts the active
 * section's window so the recorded value returns to the recorded offset. It then copies the window
 * and marks the project changed.
 */
#include "view/ViewWheel.h"

#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/SectionMath.h"
#include "view/CommandTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace twr;

namespace {

using namespace CommandId;

// The shown section whose rectangle holds the point; -1 for none.
int SectionIndexAt(const Project& project, const SectionRects& rects, int x, int y)
{
    // Only sections below both the project's count and the array size are checked; borders count
    // as inside, so on a shared border the lower index wins.
    for (int j = 0; j < project.sectionCount && j < kMaxSections; ++j) {
        const SectionRect& r = rects[static_cast<std::size_t>(j)];
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return j;
    }
    return -1;
}

// The band of the track under the point in the active section, or the first
// track's: all tracks share the windows, but each has its own rows.
const Section* BandAt(Project* project, int x, int y)
{
    const std::int32_t index = FindSectionIndexAt(project, x, y);
    // The Section under the point is used only when the point lies in the active section; a point
    // elsewhere or in no section falls back to the active section's first-track Section.
    if (index == project->activeSection)
        return FindSectionAt(project, x, y);
    return ActiveSection(project);
}

struct Anchor {
    std::int32_t column = 0; // offset of the mouse from the band's left or top edge
    std::int32_t value = 0;  // sample or amplitude under the mouse
};

Anchor TimeAnchor(const Section& band, int x)
{
    // The offset is clamped to 0..width, so a point beyond the band's edge anchors at the nearest
    // edge; a negative width clamps to 0.
    const std::int32_t column = std::clamp(x - band.left, 0, std::max(band.width, 0));
    return {column, XToSample(band, band.left + column)};
}

Anchor AmplitudeAnchor(const Section& band, int y)
{
    const std::int32_t row = std::clamp(y - band.top, 0, std::max(band.height, 0));
    return {row, YToAmplitude(band, band.top + row)};
}

// Moves the zoomed window, keeping its length, so the anchor's sample is at
// the anchor's column again.
void KeepSampleAt(Section& section, const Anchor& anchor, std::int32_t length)
{
    if (section.width <= 0)
        return;
    // Computed in 64 bits, because span times column can exceed 32 bits.
    const std::int64_t span = std::int64_t{section.last} - section.first;
    // Solves for first so that the anchor's sample sits column/width into the span: with span
    // 1000, width 500, column 100 and sample 5000, first is 4800.
    std::int64_t first = anchor.value - span * anchor.column / section.width;
    // Held within 0..length-span; a span longer than the project pins first to 0.
    first = std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(length - span, 0));
    section.first = static_cast<std::int32_t>(first);
    section.last = static_cast<std::int32_t>(first + span);
}

// The same for amplitudes, within the track's value range.
void KeepAmplitudeAt(Section& section, const Anchor& anchor, const SampleInfo& track)
{
    if (section.height <= 0)
        return;
    const std::int64_t span = std::int64_t{section.upper} - section.lower;
    // Rows count downward from the top, so the upper bound lies above the anchor by the row's
    // share of the span.
    std::int64_t upper = anchor.value + span * anchor.column / section.height;
    upper =
        std::clamp<std::int64_t>(upper, std::min<std::int64_t>(track.minValue + span, track.maxValue), track.maxValue);
    section.upper = static_cast<std::int32_t>(upper);
    section.lower = static_cast<std::int32_t>(upper - span);
}

void MakeActive(Project* project, int index)
{
    // A point in no section (-1) or in the already active section changes nothing.
    if (index < 0 || index == project->activeSection)
        return;
    project->activeSection = index;
    SetActiveFlags(project);
}

} // namespace

WheelGesture GestureFor(Qt::KeyboardModifiers modifiers)
{
    const bool amplitude = modifiers.testFlag(Qt::ShiftModifier);
    if (modifiers.testFlag(Qt::ControlModifier))
        return amplitude ? WheelGesture::ZoomAmplitude : WheelGesture::ZoomTime;
    return amplitude ? WheelGesture::ScrollAmplitude : WheelGesture::ScrollTime;
}

int WheelCommand(WheelGesture gesture, bool towardUser)
{
    switch (gesture) {
    case WheelGesture::ScrollTime:
        // Toward the user means later in time, lower in amplitude, or zooming out.
        return towardUser ? kHalfSectionRight : kHalfSectionLeft;
    case WheelGesture::ScrollAmplitude:
        return towardUser ? kLowerHalf : kHalfSectionUp;
    case WheelGesture::ZoomTime:
        return towardUser ? kZoomOut : kZoomIn;
    case WheelGesture::ZoomAmplitude:
        return towardUser ? kVerticalZoomOut : kVerticalZoomIn;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

void RunWheelSteps(CommandTarget& document, Project* project, const SectionRects& rects, int x, int y, int steps,
                   WheelGesture gesture)
{
    SampleInfo* track = FirstTrack(project);
    // Without a first track, or with zero steps, not even the section activation happens.
    if (!track || steps == 0)
        return;
    MakeActive(project, SectionIndexAt(*project, rects, x, y));
    const Section* band = BandAt(project, x, y);
    if (!band)
        return;
    // Both anchors are taken before the commands run, because afterwards the band shows a
    // different window.
    const Anchor time = TimeAnchor(*band, x);
    const Anchor amplitude = AmplitudeAnchor(*band, y);
    // Negative steps are the ones turned toward the user.
    const int command = WheelCommand(gesture, steps < 0);
    for (int i = 0; i < std::abs(steps); ++i)
        document.Execute(command);

    Section* active = ActiveSection(project);
    // Scroll gestures need no re-anchoring and end here.
    if (!active || (gesture != WheelGesture::ZoomTime && gesture != WheelGesture::ZoomAmplitude))
        return;
    if (gesture == WheelGesture::ZoomTime)
        KeepSampleAt(*active, time, project->length);
    else
        KeepAmplitudeAt(*active, amplitude, *track);
    // Only the active section's window is re-anchored; it is then copied with CopySectionWindow
    // and the project is marked changed, the same closing steps RunZoomCommand takes.
    CopySectionWindow(project, project->activeSection);
    MarkProjectChanged(project, ProjectChangeFlags::SectionWindows);
}
