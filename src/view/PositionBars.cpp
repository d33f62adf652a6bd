/*
 * Turns presses and moves on a project's position bars into scrolling of the first track's section
 * windows. A press hit-tests the bars, makes that section active and either runs a one-step zoom
 * command or arms a drag. Each later move shifts the window by what the mouse travel covers on the
 * bar, pins it within the project's limits and redraws. The file-wide drag state links the calls:
 * DragBar acts only between a PressBar that armed a drag and ReleaseBar.
 */
#include "view/PositionBars.h"

#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "core/Section.h"
#include "project/Project.h"
#include "view/ProjectDrawing.h"
#include "view/SectionZoom.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace twr;

namespace {

BarDragState gBarDrag;

// The time axis spans the whole project, so pixels on the bar map to project samples, not window
// samples.
Section HorizontalBarWindow(const Project& project, int j)
{
    Section bar = project.horizontalBars[j];
    bar.first = 0;
    bar.last = project.length;
    return bar;
}

Section VerticalBarWindow(const Project& project, const SampleInfo& first, int j)
{
    Section bar = project.verticalBars[j];
    bar.upper = first.maxValue;
    bar.lower = first.minValue;
    return bar;
}

void MakeActive(Project* project, int j)
{
    project->activeSection = j;
    SetActiveFlags(project);
}

bool PressHorizontal(Project* project, int j, std::int32_t x)
{
    MakeActive(project, j);
    const Section& window = FirstTrack(project)->sections[j];
    const Section bar = HorizontalBarWindow(*project, j);
    const std::int32_t xa = SampleToX(bar, window.first);
    const std::int32_t xb = SampleToX(bar, window.last);
    if (x < xa)
        RunZoomCommand(project, CommandId::kSectionLeft);
    else if (x > xb)
        RunZoomCommand(project, CommandId::kSectionRight);
    // The drag zone reaches 2 pixels past the visible part, so a press just beside it both scrolls
    // and starts a drag.
    if (xa - 2 <= x && x <= xb + 2) {
        gBarDrag.origin = x;
        gBarDrag.dragging = true;
    }
    return true;
}

bool PressVertical(Project* project, int j, std::int32_t y)
{
    MakeActive(project, j);
    SampleInfo* first = FirstTrack(project);
    const Section& window = first->sections[j];
    const Section bar = VerticalBarWindow(*project, *first, j);
    const std::int32_t ya = AmplitudeToY(bar, window.upper);
    const std::int32_t yb = AmplitudeToY(bar, window.lower);
    if (y < ya)
        RunZoomCommand(project, CommandId::kSectionUp);
    else if (y > yb)
        RunZoomCommand(project, CommandId::kLower);
    if (ya <= y && y <= yb) {
        gBarDrag.origin = y;
        gBarDrag.dragging = true;
    }
    return true;
}

void DragHorizontal(Project* project, Section& s, int j, std::int32_t x)
{
    // Positive d means the mouse moved left, which moves the window towards the start.
    const std::int32_t d = gBarDrag.origin - x;
    if (d == 0)
        return;
    const Section bar = HorizontalBarWindow(*project, j);
    if (bar.width == 0)
        return;
    const std::int32_t length = project->length;
    const std::int32_t l = s.last - s.first;
    // Pixels scale to samples by the bar's width: length 100000, bar.width 500 and d = 10 give ds
    // = 2000.
    const auto ds = static_cast<std::int32_t>(std::trunc(static_cast<double>(length) * std::abs(d) / bar.width));
    if (d > 0) {
        if (s.first - ds > 0) {
            s.first -= ds;
            s.last -= ds;
        }
        else {
            // Pinned at the start; the window keeps its length l.
            s.first = 0;
            s.last = l;
        }
    }
    else {
        if (s.last + ds < length) {
            s.first += ds;
            s.last += ds;
        }
        else {
            // Pinned at the end; the start stays at 0 when l is longer than the project.
            s.first = std::max(length - l, 0);
            s.last = length;
        }
    }
    // Moving the origin makes each move incremental: the next shift covers only the travel from
    // here.
    gBarDrag.origin = x;
}

void DragVertical(Project* project, Section& s, int j, std::int32_t y)
{
    const std::int32_t d = gBarDrag.origin - y;
    if (d == 0)
        return;
    const SampleInfo& first = *FirstTrack(project);
    const Section bar = VerticalBarWindow(*project, first, j);
    const std::int32_t max = first.maxValue;
    const std::int32_t min = first.minValue;
    const std::int32_t v = s.upper - s.lower;
    // The bar's top row maps to max, so max minus the amplitude |d| rows lower is the amplitude
    // that |d| pixels cover.
    const std::int32_t dv = max - YToAmplitude(bar, bar.top + std::abs(d));
    // Positive d means the mouse moved up, which raises the window; when pinned at max or min the
    // height v is kept.
    if (d > 0) {
        if (s.upper + dv < max) {
            s.upper += dv;
            s.lower += dv;
        }
        else {
            s.upper = max;
            s.lower = max - v;
        }
    }
    else {
        if (s.lower - dv > min) {
            s.upper -= dv;
            s.lower -= dv;
        }
        else {
            s.lower = min;
            s.upper = min + v;
        }
    }
    gBarDrag.origin = y;
}

} // namespace

int HitTestBars(Project* project, std::int32_t x, std::int32_t y)
{
    if (!project)
        return -1;
    for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
        if (!project->IsVirtual() && SectionContains(project->verticalBars[j], x, y))
            return j;
        if (SectionContains(project->horizontalBars[j], x, y))
            return j + kMaxSections;
    }
    return -1;
}

bool PressBar(Project* project, std::int32_t x, std::int32_t y)
{
    gBarDrag.dragging = false;
    const int hit = HitTestBars(project, x, y);
    gBarDrag.pressedBar = hit;
    // A hit with no first track still counts as handled, though nothing scrolls or drags.
    if (hit < 0 || !FirstTrack(project))
        return hit >= 0;
    if (hit >= kMaxSections)
        return PressHorizontal(project, hit - kMaxSections, x);
    return PressVertical(project, hit, y);
}

void DragBar(Project* project, std::int32_t x, std::int32_t y)
{
    if (!gBarDrag.dragging || gBarDrag.pressedBar < 0 || !FirstTrack(project))
        return;
    const bool horizontal = gBarDrag.pressedBar >= kMaxSections;
    const int j = horizontal ? gBarDrag.pressedBar - kMaxSections : gBarDrag.pressedBar;
    if (j >= project->sectionCount)
        return;
    Section& s = FirstTrack(project)->sections[j];
    if (horizontal)
        DragHorizontal(project, s, j, x);
    else if (!project->IsVirtual())
        DragVertical(project, s, j, y);
    else
        return;
    // CopySectionWindow runs before the redraw, which picks sections by comparing each with its
    // last drawn window.
    CopySectionWindow(project, j);
    RedrawChangedSections(project, WithBars::Yes);
}

void ReleaseBar()
{
    gBarDrag = BarDragState{};
}

const BarDragState& CurrentBarDrag()
{
    return gBarDrag;
}
