#include "view/TrackDrawing.h"

#include "core/BlockEntry.h"
#include "core/SampleInfo.h"
#include "core/Section.h"
#include "core/TrackReader.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/GridDrawing.h"
#include "view/ObjectDrawing.h"
#include "view/ProjectDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

using namespace twr;

namespace {

// In draw mode 1 a compressed column looks at no more than this many samples.
constexpr std::int32_t kMode1SamplesPerColumn = 100;

// The samples of one track as values, from the track reader's pages. Reads
// past the end of the track (or of its blocks) return silence.
class SampleReader {
public:
    SampleReader(SampleInfo* track, std::int32_t first)
        : m_reader(track, first), m_width(static_cast<std::size_t>(track->bytesPerSample))
    {
        if (first >= 0 && first < track->length && m_reader.Ok() && (m_width == 1 || m_width == 2))
            m_remaining = track->length - first;
    }

    bool IsOpen() const { return m_remaining > 0; }

    std::int32_t Next()
    {
        if (!Fill())
            return 0;
        const std::int32_t value = m_width == 1 ? static_cast<std::int8_t>(m_bytes[0]) : Word(m_bytes.data());
        Consume(1);
        return value;
    }

    // Maximum and minimum of the next count samples into mx and mn.
    void Scan(std::int32_t count, std::int32_t& mx, std::int32_t& mn)
    {
        while (count > 0 && Fill()) {
            const std::int32_t n = std::min(count, InPage());
            std::int32_t hi = mx;
            std::int32_t lo = mn;
            // One loop per width, so that the loop body has no branch.
            const std::uint8_t* at = m_bytes.data();
            if (m_width == 1) {
                for (std::int32_t i = 0; i < n; ++i) {
                    hi = std::max(hi, static_cast<std::int32_t>(static_cast<std::int8_t>(at[i])));
                    lo = std::min(lo, static_cast<std::int32_t>(static_cast<std::int8_t>(at[i])));
                }
            }
            else {
                for (std::int32_t i = 0; i < n; ++i, at += 2) {
                    const std::int32_t value = Word(at);
                    hi = std::max(hi, value);
                    lo = std::min(lo, value);
                }
            }
            mx = hi;
            mn = lo;
            Consume(n);
            count -= n;
        }
    }

    // Moves count samples forward without looking at them.
    void Skip(std::int32_t count)
    {
        if (count >= m_remaining) {
            m_remaining = 0;
            m_bytes = {};
            return;
        }
        while (count > 0 && Fill()) {
            const std::int32_t n = std::min(count, InPage());
            Consume(n);
            count -= n;
        }
    }

private:
    // True when a sample is at hand, fetching the next page when needed.
    bool Fill()
    {
        if (m_remaining <= 0)
            return false;
        if (m_bytes.empty())
            m_bytes = m_reader.Next(std::numeric_limits<std::size_t>::max());
        if (m_bytes.empty())
            m_remaining = 0;
        return m_remaining > 0;
    }

    std::int32_t InPage() const { return static_cast<std::int32_t>(m_bytes.size() / m_width); }

    void Consume(std::int32_t count)
    {
        m_bytes = m_bytes.subspan(static_cast<std::size_t>(count) * m_width);
        m_remaining -= count;
    }

    static std::int32_t Word(const std::uint8_t* at)
    {
        std::int16_t value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    TrackReader m_reader;
    std::size_t m_width;
    std::span<const std::uint8_t> m_bytes; // the rest of the current page
    std::int32_t m_remaining = 0;          // samples up to the track's end
};

// Everything the column loops need about one band.
struct Band {
    DeviceContext* dc;
    const SampleInfo* track;
    Section& section;
    double span; // upper - lower
    std::int32_t zeroRow;
    bool fullRange; // the window spans the track's whole amplitude range
};

std::int32_t Trunc(double value)
{
    return static_cast<std::int32_t>(std::trunc(value));
}

// Row offset of an amplitude from the zero row.
std::int32_t ScaledRow(const Band& band, std::int32_t value)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * band.section.height;
    if (band.fullRange)
        return static_cast<std::int32_t>(product >> band.track->bits);
    return Trunc(static_cast<double>(product) / band.span);
}

// The rows of a line from bottomRow up to topRow as the line primitive draws
// them: without the end point, a single pixel when both are the same.
ColumnSpan LineRows(std::int32_t bottomRow, std::int32_t topRow)
{
    if (bottomRow == topRow)
        return {topRow, topRow};
    if (bottomRow > topRow)
        return {topRow + 1, bottomRow};
    return {bottomRow, topRow - 1};
}

// The columns of the band; with a background colour the band's rectangle is
// filled with it first (in the same pass).
void DrawCompressed(Band& band, SampleReader& reader, bool examineAll, double step, ColourRef background)
{
    const Section& s = band.section;
    const bool symmetric = band.track->graphicLevel != 0;
    std::vector<ColumnSpan> columns(static_cast<std::size_t>(s.width) + 1);
    std::int32_t previous = s.first - 1;
    ColumnSpan rows;
    for (std::int32_t i = 0; i <= s.width; ++i) {
        const std::int32_t pos = s.first + Trunc(i * step);
        if (pos != previous) {
            const std::int32_t count = pos - previous;
            const std::int32_t examined = examineAll ? count : std::min(count, kMode1SamplesPerColumn);
            std::int32_t mx = 0;
            std::int32_t mn = 0;
            reader.Scan(examined, mx, mn);
            reader.Skip(count - examined);
            if (symmetric)
                mn = -mx;
            previous = pos;
            if (mx < s.lower || mn > s.upper) {
                rows = ColumnSpan{};
            }
            else {
                const std::int32_t topRow = mx > s.upper ? s.top : band.zeroRow - ScaledRow(band, mx);
                const std::int32_t bottomRow = mn < s.lower ? s.top + s.height : band.zeroRow - ScaledRow(band, mn);
                rows = LineRows(bottomRow, topRow);
            }
        }
        columns[static_cast<std::size_t>(i)] = rows;
    }
    if (background != kNoColour)
        band.dc->FillRectWithColumnSpans(s.left, s.top, s.left + s.width + 1, s.top + s.height + 2, background, s.left,
                                         columns);
    else
        band.dc->ColumnSpans(s.left, columns);
}

void DrawExpanded(Band& band, SampleReader& reader, ColourRef waveColour, ColourRef backColour, double step)
{
    const Section& s = band.section;
    const std::int32_t visible = s.last - s.first;
    const std::int32_t bottom = s.top + s.height;
    const std::int32_t baseline = s.lower > 0 ? bottom : s.upper < 0 ? s.top : band.zeroRow;
    const bool separateBars = 2 * static_cast<std::int64_t>(visible) < s.width && backColour != kNoColour;
    std::int32_t previous = s.first - 1;
    std::int32_t row = baseline;
    bool draw = false;
    for (std::int32_t i = 0; i <= s.width; ++i) {
        const std::int32_t x = s.left + i;
        const std::int32_t pos = s.first + Trunc(i * step);
        if (pos != previous) {
            if (separateBars && i > 0) {
                band.dc->SelectPen(backColour);
                band.dc->Line(x - 1, s.top, x - 1, bottom);
                band.dc->SelectPen(waveColour);
            }
            const std::int32_t v = reader.Next();
            previous = pos;
            if (v < s.lower) {
                row = bottom;
                draw = baseline != bottom;
            }
            else if (v > s.upper) {
                row = s.top;
                draw = baseline != s.top;
            }
            else {
                row = band.zeroRow - ScaledRow(band, v);
                draw = true;
            }
        }
        if (draw)
            band.dc->Line(x, baseline, x, row);
    }
}

// Lines in the background colour between the amplitude levels, when each
// level is more than two rows high.
void DrawLevelLines(const Band& band, ColourRef backColour)
{
    const Section& s = band.section;
    const std::int64_t span = static_cast<std::int64_t>(s.upper) - s.lower;
    if (backColour == kNoColour || 2 * span >= s.height)
        return;
    band.dc->SelectPen(backColour);
    std::int64_t levelBefore = s.lower;
    for (std::int32_t k = 0; k <= s.height - 2; ++k) {
        const std::int64_t level = s.upper - (static_cast<std::int64_t>(k) * span / s.height);
        if (level != levelBefore && level != 0) {
            const std::int32_t row = s.top + Trunc(static_cast<double>(s.upper - level) * s.height / band.span);
            band.dc->Line(s.left, row, s.left + s.width, row);
        }
        levelBefore = level;
    }
}

void DrawEmpty(DeviceContext& dc, const Section& s)
{
    const DeviceContext::State saved = dc.SaveState();
    dc.SelectDefaults();
    dc.TextOut(s.left + s.width / 2 - 16, s.top + s.height / 2 - 2, "EMPTY");
    dc.RestoreState(saved);
}

void DrawVirtualOutline(DeviceContext& dc, const Section& s)
{
    dc.SelectPen(kColourBlack);
    dc.MoveTo(s.left, s.top - 1);
    dc.LineTo(s.left + s.width, s.top - 1);
    dc.LineTo(s.left + s.width, s.top + s.height + 3);
    dc.LineTo(s.left, s.top + s.height + 3);
    dc.LineTo(s.left, s.top - 1);
}

void RecordDrawn(Section& s)
{
    s.playMark = 0;
    s.drawnUpper = s.upper;
    s.drawnLower = s.lower;
    s.drawnFirst = s.first;
    s.drawnLast = s.last;
}

void DrawGridAfterBand(Project* project, const Section& s, TrackRole role)
{
    if (project->gridShown)
        DrawGrid(project, s, GridLines::Yes, role == TrackRole::First ? TimeLabels::Yes : TimeLabels::No);
}

enum class Fill { Yes, No };

void DrawBand(Project* project, DeviceContext& dc, SampleInfo* track, Section& s, TrackRole role, ColourRef waveColour,
              ColourRef backColour, Fill fill)
{
    // The band's background; where its columns are drawn next it is filled
    // together with them.
    const bool filling = fill == Fill::Yes && backColour != kNoColour;
    const auto fillBand = [&] {
        if (filling)
            dc.FillRect(s.left, s.top, s.left + s.width + 1, s.top + s.height + 2, backColour);
    };
    const std::int64_t visible = static_cast<std::int64_t>(s.last) - s.first;
    const bool reduce = !project->IsVirtual() && track->length != 0 && track->graphic && s.width > 0 &&
                        visible > static_cast<std::int64_t>(kGraphicReduction) * s.width;

    if (project->IsVirtual()) {
        // The objects, then the band's outline over their edges.
        fillBand();
        DrawObjects(project, track, s, role == TrackRole::First ? TimeLabels::Yes : TimeLabels::No);
        DrawVirtualOutline(dc, s);
        RecordDrawn(s);
        return;
    }
    if (track->length == 0) {
        fillBand();
        if (track->graphicLevel == 0)
            DrawEmpty(dc, s);
        RecordDrawn(s);
        return;
    }

    if (reduce) {
        // Too many samples per column: draw a copy of the band from the
        // graphic data (and from its own graphic data, if still too many).
        Section reduced = s;
        reduced.first /= kGraphicReduction;
        reduced.last /= kGraphicReduction;
        const std::int32_t grid = project->gridShown;
        project->gridShown = 0;
        // The copy covers the same rectangle: it fills the band.
        DrawBand(project, dc, track->graphic, reduced, role, waveColour, backColour, fill);
        project->gridShown = grid;
        RecordDrawn(s);
        DrawGridAfterBand(project, s, role);
        return;
    }

    const double span = static_cast<double>(s.upper) - s.lower;
    if (waveColour == kNoColour || span <= 0 || visible < 0 || s.width < 0) {
        fillBand();
        RecordDrawn(s);
        return;
    }

    SampleReader reader(track, s.first);
    if (reader.IsOpen()) {
        Band band{&dc,
                  track,
                  s,
                  span,
                  s.top + Trunc(s.height * static_cast<double>(s.upper) / span),
                  span == static_cast<double>(track->maxValue) - track->minValue};
        const double step = static_cast<double>(visible) / (s.width + 1);
        dc.SelectPen(waveColour);
        // Graphic values are peaks: they are always drawn as -peak .. +peak columns.
        if (s.width < visible || track->graphicLevel != 0) {
            DrawCompressed(band, reader, project->objectDrawMode != 0, step, filling ? backColour : kNoColour);
        }
        else {
            fillBand();
            DrawExpanded(band, reader, waveColour, backColour, step);
        }
        DrawLevelLines(band, backColour);
    }
    else {
        fillBand();
    }
    RecordDrawn(s);
    DrawGridAfterBand(project, s, role);
}

} // namespace

void DrawTrackSection(Project* project, SampleInfo* track, Section& section, TrackRole role, ColourRef waveColour,
                      ColourRef backColour)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc || !track || section.height < 1)
        return;
    const DeviceContext::State saved = dc->SaveState();
    DrawBand(project, *dc, track, section, role, waveColour, backColour, Fill::Yes);
    dc->RestoreState(saved);
}
