/*
 * Turns pointer presses, drags, releases and double clicks into changes of a project's current
 * range, and works out which pixel rectangles the view inverts to redraw such a change.
 * PressMarking starts a marking in RangeMarking. DragMarking then extends the new range, shifts
 * it, or switches to resizing, and ReleaseMarking normalises it. Every change goes through
 * SetRange, which returns the range before and after. While marking, end and lower are the bounds
 * that follow the pointer, so start may exceed end and lower may exceed upper until the release
 * sorts them.
 */
#include "project/MarkedRangeOps.h"

#include "core/SampleInfo.h"
#include "core/Section.h"
#include "project/Project.h"
#include "project/Raster.h"

#include <algorithm>
#include <utility>

namespace twr {

namespace {

// Clamps into [0, length]. A negative length counts as 0, so the upper bound handed to std::clamp
// never falls below the lower one.
SampleIndex ClampToProject(const Project* project, SampleIndex position)
{
    return std::clamp(position, SampleIndex{0}, std::max(project->length, SampleIndex{0}));
}

// Strict on all four sides, so a press exactly on an edge starts a new range instead of moving
// this one.
bool StrictlyInside(const MarkedRange& range, const PointerPosition& pointer)
{
    return range.start < pointer.sample && pointer.sample < range.end && range.lower < pointer.amplitude &&
           pointer.amplitude < range.upper;
}

// Snaps first and clamps afterwards, so a snap target past the project end still ends at length.
SampleIndex SnappedPointer(Project* project, const PointerPosition& pointer)
{
    return ClampToProject(project, SnapPosition(project, pointer.sample, pointer.samplesPerPixel));
}

// Shift-drag: the range follows the pointer without leaving [0, length].
MarkedRange ShiftedRange(const Project* project, MarkedRange range, SampleIndex shift)
{
    // shift is positive when the pointer moved left. A range touching 0 ignores leftward steps,
    // and one touching the project end ignores rightward steps, so it is returned unchanged.
    if ((range.start <= 0 && shift >= 0) || (range.end >= project->length && shift <= 0))
        return range;
    const SampleIndex width = range.end - range.start;
    range.start -= shift;
    range.end -= shift;
    // Example: range 30..230 shifted by 50 gives -20..180, so it is pushed back to 0..200 with its
    // width of 200 kept.
    if (range.start < 0) {
        range.start = 0;
        range.end = width;
    }
    if (range.end > project->length) {
        range.end = project->length;
        range.start = project->length - width;
    }
    return range;
}

// The pointer left the range while it was pressed inside: the side it left
// by decides which bounds follow it from now on.
MarkedRange ResizedRange(Project* project, RangeMarking& state, MarkedRange range, SampleIndex pos, std::int32_t amp)
{
    // Leaving by the left side swaps the anchor: the old end becomes the fixed start and end
    // follows the pointer, because DragMarking only ever moves end; the release sorts start and
    // end again.
    if (pos < range.start) {
        state.mode = ResizeMode::HorizontalOnly;
        range.start = range.end;
        range.end = pos;
    }
    else if (pos > range.end) {
        state.mode = ResizeMode::HorizontalOnly;
        range.end = pos;
    }
    // The vertical checks run after the horizontal ones, so leaving through a corner ends in
    // VerticalOnly.
    if (amp <= range.lower) {
        state.mode = ResizeMode::VerticalOnly;
        range.lower = amp;
    }
    else if (amp >= range.upper) {
        state.mode = ResizeMode::VerticalOnly;
        // Same idea as the left side: upper takes the old lower as the fixed bound, and lower, the
        // bound DragMarking moves, takes the pointer's amplitude.
        range.upper = range.lower;
        range.lower = amp;
    }
    if (project->verticalFix) {
        const AmplitudeLimits limits = FirstTrackAmplitude(project);
        range.upper = limits.upper;
        range.lower = limits.lower;
    }
    return range;
}

void InvertOnce(std::vector<PixelRect>& rects, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom)
{
    // A strip with no width or no height is skipped. The corners are sorted so that left <= right
    // and top <= bottom, whatever order the edges arrive in.
    if (left != right && top != bottom)
        rects.push_back({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
}

} // namespace

AmplitudeLimits FirstTrackAmplitude(Project* project)
{
    AmplitudeLimits limits;
    // Without a project or a first track, the 16-bit defaults of AmplitudeLimits stay.
    if (SampleInfo* track = project ? GetTrack(project, 0) : nullptr) {
        limits.upper = track->maxValue;
        limits.lower = track->minValue;
    }
    return limits;
}

RangeChange SetRange(Project* project, const MarkedRange& range)
{
    if (!project)
        return {};
    // Returns old and new range so the caller can redraw the difference; a null project gives an
    // empty change.
    RangeChange change{project->currentRange, range};
    project->currentRange = range;
    return change;
}

MarkedRange NormalisedRange(Project* project, MarkedRange range)
{
    if (range.start > range.end)
        std::swap(range.start, range.end);
    // For a range IsCursor reports, the bounds are half the first track's limits: with the
    // defaults 32767 and -32768 that is 16383 and -16384 by integer division.
    if (range.IsCursor()) {
        const AmplitudeLimits limits = FirstTrackAmplitude(project);
        range.upper = limits.upper / 2;
        range.lower = limits.lower / 2;
    }
    else if (range.upper < range.lower) {
        std::swap(range.upper, range.lower);
    }
    return range;
}

MarkedRange ClickCursor(Project* project, SampleIndex position)
{
    // The zero bounds are replaced by NormalisedRange when IsCursor holds for the range.
    return NormalisedRange(project, MarkedRange{position, position, 0, 0});
}

RangeChange PressMarking(RangeMarking& state, Project* project, const PointerPosition& pointer)
{
    if (!project)
        return {};
    state.anchor = pointer.sample;
    state.marking = true;
    state.mode = ResizeMode::Free;
    project->selectedRange = nullptr;
    // The range is saved before anything below can change the current range.
    project->lastRange = project->currentRange;
    // Inside the range nothing changes yet; DragMarking later decides between moving and resizing,
    // and the returned change is empty.
    state.moving = StrictlyInside(project->currentRange, pointer);
    if (state.moving)
        return {project->currentRange, project->currentRange};
    const SampleIndex pos = SnappedPointer(project, pointer);
    MarkedRange range{pos, pos, pointer.amplitude, pointer.amplitude};
    if (project->verticalFix) {
        const AmplitudeLimits limits = FirstTrackAmplitude(project);
        range.upper = limits.upper;
        range.lower = limits.lower;
    }
    return SetRange(project, range);
}

RangeChange DragMarking(RangeMarking& state, Project* project, const PointerPosition& pointer, ShiftKey shift)
{
    if (!project)
        return {};
    const MarkedRange current = project->currentRange;
    if (!state.marking)
        return {current, current};
    const SampleIndex pos = SnappedPointer(project, pointer);
    // Extending a new range: only end and lower follow the pointer, and a mode set by ResizedRange
    // keeps the other axis fixed.
    if (!state.moving) {
        MarkedRange range = current;
        if (state.mode != ResizeMode::VerticalOnly)
            range.end = pos;
        if (state.mode != ResizeMode::HorizontalOnly)
            range.lower = project->verticalFix ? FirstTrackAmplitude(project).lower : pointer.amplitude;
        return SetRange(project, range);
    }
    if (shift == ShiftKey::Down) {
        // Example: anchor 500 and pointer snapped to 520 give delta -20, which ShiftedRange
        // subtracts, moving the range 20 samples right. The anchor then becomes 520, so each step
        // shifts by the distance since the previous one.
        const SampleIndex delta = state.anchor - pos;
        state.anchor = pos;
        return SetRange(project, ShiftedRange(project, current, delta));
    }
    // Without Shift the range stays put while the pointer is inside, with sample edges included.
    // Once the pointer leaves, moving ends for the rest of this marking and the range is resized
    // from the side it left.
    if (current.start <= pos && pos <= current.end && current.lower < pointer.amplitude &&
        pointer.amplitude < current.upper)
        return {current, current};
    state.moving = false;
    return SetRange(project, ResizedRange(project, state, current, pos, pointer.amplitude));
}

RangeChange ReleaseMarking(RangeMarking& state, Project* project)
{
    // The flags are cleared before the null check, so the marking ends even without a project.
    state.marking = false;
    state.moving = false;
    if (!project)
        return {};
    return SetRange(project, NormalisedRange(project, project->currentRange));
}

DoubleClickZoom DoubleClickRange(Project* project, const PointerPosition& pointer, const Section& section,
                                 MarkedRange& zoomTo)
{
    if (!project)
        return DoubleClickZoom::ZoomOut;
    const MarkedRange range = project->currentRange;
    project->lastRange = range;
    // True when the section's first..last lie within the range, so the section shows no more than
    // the range; a double click then zooms out instead.
    const bool showsExactly = section.first >= range.start && range.end >= section.last;
    if (!StrictlyInside(range, pointer) || showsExactly)
        return DoubleClickZoom::ZoomOut;
    zoomTo = range;
    MarkedRange cursor = range;
    cursor.end = cursor.start;
    // The change SetRange returns is dropped here; the caller is told through the return value and
    // zoomTo.
    SetRange(project, cursor);
    return DoubleClickZoom::RangeToSection;
}

RangeChange ExtendRangeToPosition(Project* project, SampleIndex position)
{
    if (!project)
        return {};
    MarkedRange range = project->currentRange;
    // A position equal to start leaves the range as it is, and the returned change reports no
    // change.
    if (position > range.start) {
        range.end = position;
    }
    else if (position < range.start) {
        range.end = range.start;
        range.start = position;
    }
    return SetRange(project, range);
}

std::vector<PixelRect> RangeInversionRects(const PixelRect& before, RangeShape beforeShape, const PixelRect& after,
                                           RangeShape afterShape)
{
    std::vector<PixelRect> rects;
    const bool cursor = beforeShape == RangeShape::Cursor || afterShape == RangeShape::Cursor;
    const bool sameRows = before.top == after.top && before.bottom == after.bottom;
    const bool sameColumns = before.left == after.left && before.right == after.right;
    // Example: columns 10..20 before and 40..60 after, same rows. The strips 10..40 and 20..60
    // overlap on 20..40, which is inverted twice and restored, leaving 10..20 cleared and 40..60
    // drawn.
    if (!cursor && sameRows) {
        // Inverting twice restores a pixel, so the two edge strips turn the
        // old picture into the new one even when the ranges do not overlap.
        InvertOnce(rects, before.left, before.top, after.left, before.bottom);
        InvertOnce(rects, before.right, before.top, after.right, before.bottom);
    }
    else if (!cursor && sameColumns && (before.top == after.top || before.bottom == after.bottom)) {
        InvertOnce(rects, before.left, before.top, before.right, after.top);
        InvertOnce(rects, before.left, before.bottom, before.right, after.bottom);
    }
    else {
        rects.push_back(before);
        rects.push_back(after);
    }
    return rects;
}

} // namespace twr
