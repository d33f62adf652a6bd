#pragma once

#include "core/MarkedRange.h"
#include "core/Types.h"

#include <cstdint>
#include <vector>

namespace twr {

struct Project;
struct Section;

// The model side of marking ranges and cursors with the mouse. The view turns
// the pointer into a sample position and an amplitude (XToSample,
// YToAmplitude), calls these functions, and draws the difference between the
// range before and after (RangeInversionRects). All positions are samples,
// amplitudes sample values. User-interface thread only.

// Amplitude bounds of a project's first track (16-bit bounds without one).
struct AmplitudeLimits {
    std::int32_t upper = 32767;
    std::int32_t lower = -32768;
};
AmplitudeLimits FirstTrackAmplitude(Project* project);

// A change of the current range: what the view has to redraw.
struct RangeChange {
    MarkedRange before;
    MarkedRange after;
    bool Changed() const { return !(before == after); }
};

// Replaces the current range (the model part of SetRange; the view inverts
// the difference and rewrites the status line).
RangeChange SetRange(Project* project, const MarkedRange& range);

// The range as left by a release: start <= end; a cursor gets half the first
// track's maximum and minimum as bounds; otherwise upper >= lower.
MarkedRange NormalisedRange(Project* project, MarkedRange range);
// What a plain click at position leaves: a cursor there with half bounds.
MarkedRange ClickCursor(Project* project, SampleIndex position);

// Where the pointer is, in model terms.
struct PointerPosition {
    SampleIndex sample = 0;
    std::int32_t amplitude = 0;
    double samplesPerPixel = 1.0; // for snapping to object borders
};

enum class ShiftKey { Up, Down };
enum class ResizeMode { Free, HorizontalOnly, VerticalOnly };

// Program-wide mouse marking state, from a left press to the next press.
struct RangeMarking {
    bool marking = false; // left button down in a Section
    bool moving = false;  // the press was inside the current range
    ResizeMode mode = ResizeMode::Free;
    SampleIndex anchor = 0; // sample of the last press or shift step
};

// Left press in a Section: remembers the last range and clears the selected
// range. Outside the current range a new range begins at the snapped
// position (a cursor, amplitude at the pointer or the full first-track
// amplitude with the vertical fix); inside it the range waits to be moved or
// resized.
RangeChange PressMarking(RangeMarking& state, Project* project, const PointerPosition& pointer);
// Mouse move while marking: extends the new range; with Shift inside a range
// moves it (never past 0 or the project end, length kept); without Shift
// resizes from the side where the pointer left the range.
RangeChange DragMarking(RangeMarking& state, Project* project, const PointerPosition& pointer, ShiftKey shift);
// Left release: normalises the range and ends the marking.
RangeChange ReleaseMarking(RangeMarking& state, Project* project);

// Left double click: what the section does.
enum class DoubleClickZoom { RangeToSection, ZoomOut };
// Remembers the last range. Inside the range, when the section does not show
// exactly the range, the range collapses to a cursor at its start and the
// section is to be zoomed to the old range (returned in `zoomTo`).
DoubleClickZoom DoubleClickRange(Project* project, const PointerPosition& pointer, const Section& section,
                                 MarkedRange& zoomTo);

// Shift-press on a cursor flag at position p: the end moves to p when p lies
// after the start; otherwise the range becomes p ... old start.
RangeChange ExtendRangeToPosition(Project* project, SampleIndex position);

// Pixel rectangle, right column and bottom row excluded.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
enum class RangeShape { Cursor, Area };
// Rectangles to invert so that the old range's picture becomes the new one's:
// only the strips between moved edges when the other pair of edges agrees,
// otherwise both rectangles whole.
std::vector<PixelRect> RangeInversionRects(const PixelRect& before, RangeShape beforeShape, const PixelRect& after,
                                           RangeShape afterShape);

} // namespace twr
