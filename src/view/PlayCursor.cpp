/*
 * Draws the play cursor as an inverted one-pixel column in every shown Section of every track,
 * erasing the old column only where playMark says it is still on the screen. With autoscroll on,
 * the first track's windows move first, each moved one is passed to CopySectionWindow and the
 * changed Sections are redrawn before the erase and draw. m_lastDrawn holds the position of the
 * column now shown, -1 for none.
 */
#include "view/PlayCursor.h"

#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "project/Project.h"
#include "project/SectionMath.h"
#include "view/DeviceContext.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <algorithm>

using namespace twr;

namespace {

void InvertColumn(DeviceContext& dc, const Section& s, SampleIndex position)
{
    const std::int32_t x = SampleToX(s, position);
    dc.InvertRect(x, s.top, x + 1, s.top + s.height + 1);
}

// No range when start is negative; the two borders may come in either order.
bool ShowsBothBorders(const Section& s, const MarkedRange& range)
{
    if (range.start < 0)
        return false;
    const std::int32_t low = std::min(range.start, range.end);
    const std::int32_t high = std::max(range.start, range.end);
    return s.first <= low && s.last >= high;
}

} // namespace

// Window 1000..2000 in a project of 10000: position 500 gives 500..1500 and 2500 gives 2500..3500;
// at slow speed 1800 passes 1750 and gives 1500..2500, but with length 2300 the window is pinned
// to 1300..2300 since 2300 - 500 < 2000.
bool AutoscrollWindow(Section& s, SampleIndex position, std::int32_t length, const MarkedRange& range,
                      AutoscrollSpeed speed)
{
    const std::int32_t first = s.first;
    const std::int32_t last = s.last;
    const std::int32_t width = last - first;
    if (position < first) {
        s.first = std::max(position, 0);
        s.last = std::min(length, position + width);
    }
    else if (position > last) {
        s.last = std::min(length, position + width);
        s.first = std::max(s.last - width, 0);
    }
    else if (speed == AutoscrollSpeed::Slow && position > first + 3 * width / 4 && !ShowsBothBorders(s, range)) {
        if (length - width / 2 < last) {
            s.first = std::max(length - width, 0);
            s.last = length;
        }
        else {
            s.first += width / 2;
            s.last += width / 2;
        }
    }
    return s.first != first || s.last != last;
}

void PlayCursor::Autoscroll(Project* project, SampleIndex position)
{
    SampleInfo* first = FirstTrack(project);
    if (!first)
        return;
    const AutoscrollSpeed speed =
        (gSettings.optionFlags & kOptionQuickAutoscroll) ? AutoscrollSpeed::Quick : AutoscrollSpeed::Slow;
    bool moved = false;
    for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
        if (AutoscrollWindow(first->sections[j], position, project->length, project->currentRange, speed)) {
            CopySectionWindow(project, j);
            moved = true;
        }
    }
    // Bands drawn anew lose their cursor; the others keep it for the erase below.
    if (moved)
        RedrawChangedSections(project, WithBars::Yes);
}

void PlayCursor::Update(Project* project, SampleIndex position)
{
    if (position == m_lastDrawn)
        return;
    // Without a device context the position is still noted, so an unchanged position returns early
    // next time.
    DeviceContext* dc = project ? ProjectDc(project) : nullptr;
    if (!dc) {
        m_lastDrawn = position;
        return;
    }
    if (position >= 0 && (gSettings.optionFlags & kOptionAutoscroll))
        Autoscroll(project, position);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            Section& s = track->sections[j];
            // Only Sections whose playMark is still set have their old column erased; the flag is
            // then cleared whether or not the new position is drawn there.
            if (s.playMark && m_lastDrawn >= 0)
                InvertColumn(*dc, s, m_lastDrawn);
            s.playMark = 0;
            // A position outside the window has no place in the section.
            if (position >= 0 && position >= s.first && position <= s.last) {
                InvertColumn(*dc, s, position);
                s.playMark = 1;
            }
        }
    }
    dc->Release();
    m_lastDrawn = position;
}
