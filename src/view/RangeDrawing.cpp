/*
 * Redraws a change of the marked range in every section of every track by inverting pixels,
 * undoing the old range and drawing the new one without a full redraw, and inverts or redraws the
 * cursor flags. When both ranges are areas with pixels in a section, only the strips
 * RangeInversionRects derives from the two rectangles are inverted; otherwise both ranges are
 * inverted whole, relying on inversion undoing itself.
 */
#include "view/RangeDrawing.h"

#include "core/SampleInfo.h"
#include "core/Section.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <optional>

using namespace twr;

namespace {

// The pixels InvertRange covers for an area range; none when they are empty.
std::optional<PixelRect> AreaRect(const Section& s, const MarkedRange& range)
{
    // Same corners and inclusive +1 edges as the area case of InvertRange, so the strips line up
    // with what it drew.
    PixelRect rect;
    rect.left = SampleToX(s, std::min(range.start, range.end));
    rect.top = AmplitudeToY(s, std::max(range.upper, range.lower));
    rect.right = SampleToX(s, std::max(range.start, range.end)) + 1;
    rect.bottom = AmplitudeToY(s, std::min(range.upper, range.lower)) + 1;
    if (rect.right < rect.left || rect.bottom < rect.top)
        return std::nullopt;
    return rect;
}

void DrawChangeInSection(Project* project, DeviceContext& dc, const Section& s, const MarkedRange& before,
                         const MarkedRange& after)
{
    const bool areas = before.Exists() && after.Exists() && !before.IsCursor() && !after.IsCursor();
    const std::optional<PixelRect> oldRect = areas ? AreaRect(s, before) : std::nullopt;
    const std::optional<PixelRect> newRect = areas ? AreaRect(s, after) : std::nullopt;
    // Cursors, missing ranges or empty rectangles fall back to undoing before and drawing after;
    // InvertRange ignores a range with a negative start.
    if (!oldRect || !newRect) {
        InvertRange(project, s, before);
        InvertRange(project, s, after);
        return;
    }
    for (const PixelRect& strip : RangeInversionRects(*oldRect, RangeShape::Area, *newRect, RangeShape::Area))
        dc.InvertRect(strip.left, strip.top, strip.right, strip.bottom);
}

} // namespace

void DrawRangeChange(Project* project, const RangeChange& change)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc || !change.Changed())
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j)
            DrawChangeInSection(project, *dc, track->sections[j], change.before, change.after);
    }
    DrawStatusLine(project);
    dc->Release();
}

void InvertCursorFlag(Project* project, std::int32_t position)
{
    DeviceContext* dc = ProjectDc(project);
    SampleInfo* first = FirstTrack(project);
    if (!dc || !first)
        return;
    const DeviceContext::State saved = dc->SaveState();
    dc->SelectPen(kColourBlack);
    // In Not mode the flag is drawn by inverting, so a second call at the same position removes
    // it; its shape matches the flags of DrawCursorStrip.
    dc->SetDrawMode(DrawMode::Not);
    for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
        const Section& s = first->sections[j];
        if (position < s.first || position > s.last)
            continue;
        const std::int32_t x = SampleToX(s, position);
        const std::int32_t base = s.top - 2;
        dc->Line(x, base - 10, x, base - 1);
        dc->Line(x - 1, base - 10, x - 1, base - 5);
    }
    dc->RestoreState(saved);
    dc->Release();
}

void RedrawCursorStrips(Project* project)
{
    DeviceContext* dc = ProjectDc(project);
    SampleInfo* first = FirstTrack(project);
    if (!dc || !first)
        return;
    DrawStatusLine(project);
    for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j)
        DrawCursorStrip(project, first->sections[j]);
    dc->Release();
}
