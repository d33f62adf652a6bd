/*
 * Software drawing over a QImage in RGB32, with a current pen, brush, background, text colour,
 * font and clip kept as state between calls. Each drawing call clips to Bounds and adds the pixels
 * it may change to m_touched through Touch; Release hands that rectangle to m_onRelease once and
 * empties it. Lines go through LineTo: a direct path for solid vertical lines, StraightLine for
 * other axis lines and Bresenham otherwise, with styled pens stepped by PatternWalk. ColumnSpans
 * and FillRectWithColumnSpans paint rows of one-pixel columns from a plan built by PlanSpans. Text
 * is rasterised once per font and string into pixel runs cached in m_shapes.
 */
#include "view/DeviceContext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

using namespace twr;

namespace {

// On/off run lengths of the styled pens, in pixels, starting with "on".
constexpr std::array<int, 2> kDash{18, 6};
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

// Solid and every style without a table get an empty span, which PatternWalk treats as a pen that
// is always on.
std::span<const int> Pattern(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash:
        return kDash;
    case PenStyle::Dot:
        return kDot;
    case PenStyle::DashDot:
        return kDashDot;
    case PenStyle::DashDotDot:
        return kDashDotDot;
    default:
        return {};
    }
}

// XOR with this flips the red, green and blue bytes and keeps the top byte that Format_RGB32 holds
// at 0xFF; applying it twice restores the pixel.
constexpr QRgb kInvertMask = 0x00FFFFFF;

// Four pixels or four rows at a time (SSE2 on x86-64, NEON on ARM).
using Lanes = std::uint32_t __attribute__((vector_size(16)));
using SignedLanes = std::int32_t __attribute__((vector_size(16)));
// A 16-byte vector holds four 32-bit pixels.
constexpr std::size_t kLanes = 4;

// Sets n pixels to a colour, sixteen bytes per store.
void FillPixels(QRgb* pixels, std::size_t n, QRgb colour)
{
    // The main loop stores 16 pixels per pass, then blocks of 4, then single pixels; n = 23 gives
    // one 16-pixel pass, one 4-pixel block and 3 single stores. memcpy makes no alignment demand
    // on pixels.
    const Lanes lanes = {colour, colour, colour, colour};
    std::size_t i = 0;
    for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
        std::memcpy(pixels + i, &lanes, sizeof lanes);
        std::memcpy(pixels + i + kLanes, &lanes, sizeof lanes);
        std::memcpy(pixels + i + 2 * kLanes, &lanes, sizeof lanes);
        std::memcpy(pixels + i + 3 * kLanes, &lanes, sizeof lanes);
    }
    for (; i + kLanes <= n; i += kLanes)
        std::memcpy(pixels + i, &lanes, sizeof lanes);
    for (; i < n; ++i)
        pixels[i] = colour;
}

// XORs n pixels with white, four at a time.
void InvertPixels(QRgb* pixels, std::size_t n)
{
    const Lanes mask = {kInvertMask, kInvertMask, kInvertMask, kInvertMask};
    std::size_t i = 0;
    // Whole blocks of four go through the vector XOR; the last n % 4 pixels are done one at a
    // time.
    for (; i + kLanes <= n; i += kLanes) {
        Lanes lanes;
        std::memcpy(&lanes, pixels + i, sizeof lanes);
        lanes ^= mask;
        std::memcpy(pixels + i, &lanes, sizeof lanes);
    }
    for (; i < n; ++i)
        pixels[i] ^= kInvertMask;
}

QString ToQString(std::string_view text)
{
    // The explicit length means text needs no terminator and may contain embedded zero bytes.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QFont DefaultDeviceFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size, not a point size, so the default text height does not follow the screen
    // resolution.
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QRgb ToQRgb(ColourRef colour)
{
    // ColourRef holds red in the low byte, green in the next and blue in the third; 0x00FF8000
    // gives red 0x00, green 0x80, blue 0xFF. The top byte is ignored and qRgb sets alpha to 0xFF.
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

ColourRef FromQRgb(QRgb rgb)
{
    // The inverse of ToQRgb; alpha is dropped, so the top byte of the result is always zero.
    return static_cast<ColourRef>(qRed(rgb)) | (static_cast<ColourRef>(qGreen(rgb)) << 8) |
           (static_cast<ColourRef>(qBlue(rgb)) << 16);
}

DeviceContext::DeviceContext() : m_font(DefaultDeviceFont())
{}

void DeviceContext::Resize(int width, int height)
{
    // Cached text shapes were measured against the old image's resolution, so they are dropped.
    m_shapes.clear();
    // A non-positive size leaves a null image, which most drawing calls test for and skip.
    if (width <= 0 || height <= 0) {
        m_image = QImage();
    }
    else {
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(ToQRgb(kColourWhite));
    }
    // The new image counts as touched as a whole, and the clip and selected objects start over;
    // the current position is kept.
    m_clipOn = false;
    m_touched = m_image.rect();
    SelectDefaults();
}

void DeviceContext::Release() const
{
    // The region is emptied before the callback runs, so each change is reported once, and an
    // empty region reports nothing.
    const QRect touched = std::exchange(m_touched, QRect());
    if (m_onRelease && !touched.isEmpty())
        m_onRelease(touched);
}

void DeviceContext::SetClip(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive; an inverted rectangle gets zero size, so (10,5,4,9) yields
    // width 0 and nothing draws.
    m_clip = QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
    m_clipOn = true;
}

QRect DeviceContext::Bounds() const
{
    if (!m_clipOn)
        return m_image.rect();
    const QRect bounds = m_clip.intersected(m_image.rect());
    // An empty intersection becomes QRect(0,0,0,0), whose right() and bottom() are -1, so the
    // inclusive edge tests of the callers reject every pixel.
    return bounds.isEmpty() ? QRect(0, 0, 0, 0) : bounds;
}

void DeviceContext::Touch(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive; clipping to Bounds keeps pixels that cannot change out of
    // the report.
    if (right <= left || bottom <= top)
        return;
    const QRect rect = QRect(left, top, right - left, bottom - top).intersected(Bounds());
    // united keeps one bounding rectangle, so two small changes far apart report everything
    // between them too.
    if (!rect.isEmpty())
        m_touched = m_touched.united(rect);
}

// The clip and current position are not reset here.
void DeviceContext::SelectDefaults()
{
    m_penColour = kColourBlack;
    m_penStyle = PenStyle::Solid;
    SelectDefaultBrush();
    m_drawMode = DrawMode::CopyPen;
    m_backgroundMode = BackgroundMode::Opaque;
    m_backgroundColour = kColourWhite;
    m_textColour = kColourBlack;
    SelectDefaultFont();
}

void DeviceContext::SelectPen(ColourRef colour, PenStyle style)
{
    m_penColour = colour;
    m_penStyle = style;
}

void DeviceContext::SelectBrush(ColourRef colour)
{
    m_brushColour = colour;
    // Clearing the null flag lets Rectangle fill again after a null brush.
    m_brushNull = false;
}

void DeviceContext::SelectDefaultFont()
{
    m_font = DefaultDeviceFont();
}

namespace {

// Steps through the on and off runs of a pen's pattern one pixel at a time,
// from the start of its first "on" run.
class PatternWalk {
public:
    // m_left starts at the length of the first "on" run; for a pen without a pattern it stays 0
    // and is never read.
    explicit PatternWalk(PenStyle style) : m_runs(Pattern(style)), m_left(m_runs.empty() ? 0 : m_runs[0]) {}

    // Whether the next pixel is on.
    bool Next()
    {
        if (m_runs.empty())
            return true;
        // Even-numbered runs are on and odd ones off; DashDot gives 9 on, 6 off, 3 on, 6 off, then
        // wraps to the start.
        const bool on = m_run % 2 == 0;
        if (--m_left == 0) {
            m_run = m_run + 1 == m_runs.size() ? 0 : m_run + 1;
            m_left = m_runs[m_run];
        }
        return on;
    }

    // The next stretch of pixels that are all on or all off, at most max
    // long (max >= 1), taken as Next would take them one by one.
    int Take(int max, bool& on)
    {
        if (m_runs.empty()) {
            on = true;
            return max;
        }
        // Takes at most the rest of the current run: with Dash and 18 left, Take(10) gives 10 on
        // and leaves 8, then Take(10) gives 8 on and moves to the 6-pixel off run.
        on = m_run % 2 == 0;
        const int count = std::min(max, m_left);
        m_left -= count;
        if (m_left == 0) {
            m_run = m_run + 1 == m_runs.size() ? 0 : m_run + 1;
            m_left = m_runs[m_run];
        }
        return count;
    }

private:
    std::span<const int> m_runs;
    std::size_t m_run = 0;
    int m_left;
};

} // namespace

DeviceContext::PenPlotter DeviceContext::Plotter()
{
    // The plotter copies the bounds, colours and modes as they are now, with stride counted in
    // pixels rather than bytes; the non-const bits() detaches a shared image before it is written.
    const QRect bounds = Bounds();
    return {reinterpret_cast<QRgb*>(m_image.bits()),
            m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb)),
            bounds.left(),
            bounds.top(),
            bounds.left() + bounds.width(),
            bounds.top() + bounds.height(),
            ToQRgb(m_penColour),
            ToQRgb(m_backgroundColour),
            m_drawMode == DrawMode::Not,
            m_backgroundMode == BackgroundMode::Opaque};
}

void DeviceContext::PenPlotter::Plot(int x, int y, bool on) const
{
    // Right and bottom are exclusive here, while the callers use QRect's inclusive right() and
    // bottom().
    if (x < left || y < top || x >= right || y >= bottom)
        return;
    QRgb& pixel = bits[y * stride + x];
    // Invert mode XORs only the on pixels and never paints background.
    if (invert) {
        if (on)
            pixel ^= kInvertMask;
        return;
    }
    if (on)
        pixel = pen;
    else if (opaque)
        pixel = background;
}

void DeviceContext::MoveTo(int x, int y)
{
    m_x = x;
    m_y = y;
}

void DeviceContext::LineTo(int x, int y)
{
    // The current position moves to the end even when nothing is drawn, and the end pixel is never
    // drawn, so chained LineTo calls draw each joint once.
    const int x0 = m_x;
    const int y0 = m_y;
    m_x = x;
    m_y = y;
    if (m_penStyle == PenStyle::Null || m_image.isNull())
        return;

    const QRect bounds = Bounds();
    // Solid vertical lines are the waveform's columns: write them directly.
    if (x0 == x && m_penStyle == PenStyle::Solid && m_drawMode == DrawMode::CopyPen) {
        // y0 == y means no pixels, because the end row is excluded.
        if (x0 < bounds.left() || x0 > bounds.right() || y0 == y)
            return;
        // Rows y0 .. y exclusive of y, in either direction.
        int from = y0 < y ? y0 : y + 1;
        int to = y0 < y ? y - 1 : y0;
        from = std::max(from, bounds.top());
        to = std::min(to, bounds.bottom());
        if (from > to)
            return;
        // The region is touched before writing, and each row gets one store at the stride.
        Touch(x0, from, x0 + 1, to + 1);
        const QRgb colour = ToQRgb(m_penColour);
        const qsizetype stride = m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        QRgb* pixel = reinterpret_cast<QRgb*>(m_image.bits()) + from * stride + x0;
        for (int row = from; row <= to; ++row, pixel += stride)
            *pixel = colour;
        return;
    }

    // Axis lines with patterns or inversion go by stretches instead of per pixel.
    if (x0 == x || y0 == y) {
        StraightLine(x0, y0, x, y);
        return;
    }

    // Bresenham, stopping before the end point.
    Touch(std::min(x0, x), std::min(y0, y), std::max(x0, x) + 1, std::max(y0, y) + 1);
    // dy is kept negative so that one error term covers all eight directions: x steps when twice
    // the error is at least dy, y steps when it is at most dx, and both step on a diagonal.
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int error = dx + dy;
    int px = x0;
    int py = y0;
    // The pattern advances for clipped pixels too, so dashes stay in place when the clip changes.
    PatternWalk pattern(m_penStyle);
    const PenPlotter plotter = Plotter();
    // The loop ends on reaching the end point, which is never plotted.
    while (px != x || py != y) {
        plotter.Plot(px, py, pattern.Next());
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            px += sx;
        }
        if (twice <= dx) {
            error += dx;
            py += sy;
        }
    }
}

void DeviceContext::StraightLine(int x0, int y0, int x1, int y1)
{
    // The pixels Bresenham's walk gives a horizontal or vertical line, taken
    // a stretch of the pen's pattern at a time, clipped once per stretch.
    const PenPlotter plotter = Plotter();
    const bool horizontal = y0 == y1;
    // A line lying wholly outside the bounds across its direction draws nothing.
    if (horizontal ? (y0 < plotter.top || y0 >= plotter.bottom) : (x0 < plotter.left || x0 >= plotter.right))
        return;
    const int from = horizontal ? x0 : y0;
    const int to = horizontal ? x1 : y1;
    const int step = from < to ? 1 : -1;
    // The pixels along the line that the bounds let through: low .. limit - 1.
    const int low = horizontal ? plotter.left : plotter.top;
    const int limit = horizontal ? plotter.right : plotter.bottom;
    // The drawn pixels run from `from` to just before `to`, clipped to low..limit-1; from 10 to 3
    // (step -1) draws 10 down to 4, giving 4..10.
    const int touchFrom = std::max(std::min(from, to - step), low);
    const int touchTo = std::min(std::max(from, to - step), limit - 1);
    if (from == to || touchFrom > touchTo)
        return;
    if (horizontal)
        Touch(touchFrom, y0, touchTo + 1, y0 + 1);
    else
        Touch(x0, touchFrom, x0 + 1, touchTo + 1);
    // With pitch and base, one index c addresses a column along a row or a row along a column.
    const qsizetype pitch = horizontal ? 1 : plotter.stride;
    QRgb* const base = horizontal ? plotter.bits + y0 * plotter.stride : plotter.bits + x0;
    PatternWalk pattern(m_penStyle);
    int at = from;
    // A stretch lying wholly outside the bounds gives first > end and writes nothing, but still
    // advances the pattern and the position.
    for (int left = std::abs(to - from); left > 0;) {
        bool on = true;
        const int count = pattern.Take(left, on);
        const int last = at + (count - 1) * step;
        const int first = std::max(std::min(at, last), low);
        const int end = std::min(std::max(at, last), limit - 1);
        if (plotter.invert) {
            if (on)
                for (int c = first; c <= end; ++c)
                    base[c * pitch] ^= kInvertMask;
        }
        else if (on || plotter.opaque) {
            const QRgb colour = on ? plotter.pen : plotter.background;
            // A horizontal stretch is contiguous in memory and is filled in vector stores; a
            // vertical one steps by the stride.
            if (horizontal && first <= end)
                FillPixels(base + first, static_cast<std::size_t>(end - first) + 1, colour);
            else
                for (int c = first; c <= end; ++c)
                    base[c * pitch] = colour;
        }
        at += count * step;
        left -= count;
    }
}

void DeviceContext::Line(int x1, int y1, int x2, int y2)
{
    // A zero-length line would draw nothing, since LineTo leaves out its end, so it is stretched
    // one row down to plot (x1, y1) alone; the current position is left one row below it.
    MoveTo(x1, y1);
    if (x1 == x2 && y1 == y2)
        LineTo(x2, y2 + 1);
    else
        LineTo(x2, y2);
}

bool DeviceContext::PlainSpans() const
{
    // Only a solid copy pen lets spans be written straight in the pen colour; other pens go
    // through LineTo per column.
    return m_penStyle == PenStyle::Solid && m_drawMode == DrawMode::CopyPen;
}

DeviceContext::SpanPlan DeviceContext::PlanSpans(int left, std::span<const ColumnSpan> spans)
{
    SpanPlan plan;
    // Clip the columns, then find the rows any span covers and the rows
    // every column covers (those are filled whole).
    const QRect bounds = Bounds();
    // The span indices inside the bounds: with left = -3 and bounds starting at 0, firstIndex is
    // 3, so spans 0..2 are skipped.
    const int firstIndex = std::max(0, bounds.left() - left);
    const int endIndex = std::min(static_cast<int>(spans.size()), bounds.left() + bounds.width() - left);
    if (firstIndex >= endIndex)
        return plan;
    const auto columns = static_cast<std::size_t>(endIndex - firstIndex);
    // The rows of each column as two arrays, so that a row is tested four
    // columns at a time; an empty column gets first > last.
    m_spanFirst.resize(columns + kLanes);
    m_spanLast.resize(columns + kLanes);
    // Starting with top past bottom means a set of only empty columns leaves top > bottom, which
    // the callers test.
    int top = m_image.height();
    int bottom = -1;
    int fullTop = std::numeric_limits<int>::min();
    int fullBottom = std::numeric_limits<int>::max();
    for (std::size_t k = 0; k < columns; ++k) {
        ColumnSpan span = spans[k + static_cast<std::size_t>(firstIndex)];
        // An empty column becomes the widest inverted range, so it never covers a row and empties
        // the full-row range.
        if (span.first > span.last)
            span = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
        else {
            top = std::min(top, span.first);
            bottom = std::max(bottom, span.last);
        }
        // fullTop..fullBottom is the intersection over all columns: spans 2..8 and 4..10 give rows
        // 4..8 filled whole, within the union 2..10.
        fullTop = std::max(fullTop, span.first);
        fullBottom = std::min(fullBottom, span.last);
        m_spanFirst[k] = span.first;
        m_spanLast[k] = span.last;
    }
    // Tiles of kTile columns with the rows some column and the rows every
    // column of the tile covers: a row skips the tiles it misses, fills the
    // ones it crosses whole and tests columns only in the rest.
    const std::size_t tiles = (columns + kTile - 1) / kTile;
    m_tiles.resize(tiles);
    for (std::size_t t = 0; t < tiles; ++t) {
        TileRows& rows = m_tiles[t];
        rows = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                std::numeric_limits<int>::max()};
        for (std::size_t k = t * kTile; k < std::min(columns, (t + 1) * kTile); ++k) {
            if (m_spanFirst[k] <= m_spanLast[k]) {
                rows.anyTop = std::min(rows.anyTop, m_spanFirst[k]);
                rows.anyBottom = std::max(rows.anyBottom, m_spanLast[k]);
            }
            rows.fullTop = std::max(rows.fullTop, m_spanFirst[k]);
            rows.fullBottom = std::min(rows.fullBottom, m_spanLast[k]);
        }
    }
    plan.x = left + firstIndex;
    plan.columns = columns;
    // Only the union is clamped to the bounds; SpanRow tests it before the full range, so fullTop
    // and fullBottom need no clamping.
    plan.top = std::max(top, bounds.top());
    plan.bottom = std::min(bottom, bounds.bottom());
    plan.fullTop = fullTop;
    plan.fullBottom = fullBottom;
    return plan;
}

void DeviceContext::SpanRow(const SpanPlan& plan, QRgb* line, int y, QRgb colour) const
{
    // line points at the pixel of column plan.x, so the columns are indexed from 0.
    if (y < plan.top || y > plan.bottom)
        return;
    if (y >= plan.fullTop && y <= plan.fullBottom) {
        FillPixels(line, plan.columns, colour);
        return;
    }
    const Lanes colours = {colour, colour, colour, colour};
    const SignedLanes row = {y, y, y, y};
    for (std::size_t t = 0; t < m_tiles.size(); ++t) {
        const TileRows& rows = m_tiles[t];
        if (y < rows.anyTop || y > rows.anyBottom)
            continue;
        const std::size_t begin = t * kTile;
        const std::size_t end = std::min(plan.columns, begin + kTile);
        if (y >= rows.fullTop && y <= rows.fullBottom) {
            FillPixels(line + begin, end - begin, colour);
            continue;
        }
        std::size_t k = begin;
        for (; k + kLanes <= end; k += kLanes) {
            SignedLanes firstRows;
            SignedLanes lastRows;
            Lanes pixels;
            std::memcpy(&firstRows, &m_spanFirst[k], sizeof firstRows);
            std::memcpy(&lastRows, &m_spanLast[k], sizeof lastRows);
            std::memcpy(&pixels, line + k, sizeof pixels);
            // All ones in the lanes whose column covers the row.
            const auto covered = std::bit_cast<Lanes>((row >= firstRows) & (row <= lastRows));
            // Old pixels are kept where the mask is zero and the colour is put where it is all
            // ones, with no branch per pixel.
            pixels = (pixels & ~covered) | (colours & covered);
            std::memcpy(line + k, &pixels, sizeof pixels);
        }
        // The last columns of a tile that do not fill four lanes are tested one at a time.
        for (; k < end; ++k) {
            if (y >= m_spanFirst[k] && y <= m_spanLast[k])
                line[k] = colour;
        }
    }
}

void DeviceContext::ColumnSpans(int left, std::span<const ColumnSpan> spans)
{
    // Span i covers rows first..last (both included) of column left + i.
    if (m_image.isNull() || m_penStyle == PenStyle::Null)
        return;
    if (!PlainSpans()) {
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (spans[i].first <= spans[i].last) {
                const int x = left + static_cast<int>(i);
                MoveTo(x, spans[i].first);
                // LineTo leaves out its end row, hence last + 1.
                LineTo(x, spans[i].last + 1);
            }
        }
        return;
    }
    const SpanPlan plan = PlanSpans(left, spans);
    // Nothing is left when every column is clipped away or every span is empty.
    if (plan.columns == 0 || plan.top > plan.bottom)
        return;
    Touch(plan.x, plan.top, plan.x + static_cast<int>(plan.columns), plan.bottom + 1);
    const QRgb colour = ToQRgb(m_penColour);
    const qsizetype stride = m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* const origin = reinterpret_cast<QRgb*>(m_image.bits()) + plan.x;
    for (int y = plan.top; y <= plan.bottom; ++y)
        SpanRow(plan, origin + y * stride, y, colour);
}

// Gives the pixels of FillRect followed by ColumnSpans, but in one pass over the rows, and skips
// background under rows that the spans cover whole. Rectangle edges are exclusive.
void DeviceContext::FillRectWithColumnSpans(int left, int top, int right, int bottom, ColourRef background,
                                            int spansLeft, std::span<const ColumnSpan> spans)
{
    if (m_image.isNull())
        return;
    if (m_penStyle == PenStyle::Null || !PlainSpans()) {
        FillRect(left, top, right, bottom, background);
        ColumnSpans(spansLeft, spans);
        return;
    }
    const SpanPlan plan = PlanSpans(spansLeft, spans);
    const QRect bounds = Bounds();
    left = std::max(left, bounds.left());
    right = std::min(right, bounds.left() + bounds.width());
    top = std::max(top, bounds.top());
    bottom = std::min(bottom, bounds.top() + bounds.height());
    const bool rect = left < right && top < bottom;
    if (rect)
        Touch(left, top, right, bottom);
    if (plan.columns > 0 && plan.top <= plan.bottom)
        Touch(plan.x, plan.top, plan.x + static_cast<int>(plan.columns), plan.bottom + 1);
    // Rows cover both the rectangle and the spans: rectangle rows 10..19 with spans on rows 15..30
    // give rows 10..30.
    const int firstRow = plan.columns == 0 ? top : rect ? std::min(top, plan.top) : plan.top;
    const int lastRow = plan.columns == 0 ? bottom - 1 : rect ? std::max(bottom - 1, plan.bottom) : plan.bottom;
    // The span columns within the rectangle.
    const int spanRight = plan.x + static_cast<int>(plan.columns);
    const QRgb fill = ToQRgb(background);
    const QRgb colour = ToQRgb(m_penColour);
    const qsizetype stride = m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* const bits = reinterpret_cast<QRgb*>(m_image.bits());
    // Row by row: the background first, then the spans over it, while the
    // row is at hand; a row that every column covers gets the background
    // only beside the columns.
    for (int y = firstRow; y <= lastRow; ++y) {
        QRgb* const line = bits + y * stride;
        // In such a row every span column gets the pen colour, so background there would be
        // overwritten at once.
        const bool whole =
            plan.columns > 0 && y >= plan.top && y <= plan.bottom && y >= plan.fullTop && y <= plan.fullBottom;
        if (rect && y >= top && y < bottom) {
            if (whole) {
                // Background goes left of the span columns (left..plan.x) and right of them
                // (spanRight..right), each clipped to the rectangle.
                if (left < std::min(right, plan.x))
                    FillPixels(line + left, static_cast<std::size_t>(std::min(right, plan.x) - left), fill);
                if (std::max(left, spanRight) < right)
                    FillPixels(line + std::max(left, spanRight),
                               static_cast<std::size_t>(right - std::max(left, spanRight)), fill);
            }
            else {
                FillPixels(line + left, static_cast<std::size_t>(right - left), fill);
            }
        }
        // SpanRow returns by itself for rows outside the spans.
        if (plan.columns > 0)
            SpanRow(plan, line + plan.x, y, colour);
    }
}

// x1..x2 is inclusive, so x1 == x2 fills one pixel; the pen style and draw mode are not used.
void DeviceContext::HorizontalSpan(int y, int x1, int x2, ColourRef colour)
{
    const QRect bounds = Bounds();
    if (y < bounds.top() || y > bounds.bottom())
        return;
    x1 = std::max(x1, bounds.left());
    x2 = std::min(x2, bounds.right());
    if (x1 > x2)
        return;
    Touch(x1, y, x2 + 1, y + 1);
    auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
    FillPixels(line + x1, static_cast<std::size_t>(x2 - x1) + 1, ToQRgb(colour));
}

void DeviceContext::FillRect(int left, int top, int right, int bottom, ColourRef colour)
{
    if (m_image.isNull())
        return;
    const QRect bounds = Bounds();
    left = std::max(left, bounds.left());
    right = std::min(right, bounds.left() + bounds.width());
    top = std::max(top, bounds.top());
    bottom = std::min(bottom, bounds.top() + bounds.height());
    if (left >= right || top >= bottom)
        return;
    Touch(left, top, right, bottom);
    // The rows once, not through scanLine each (which checks for sharing).
    const qsizetype stride = m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* row = reinterpret_cast<QRgb*>(m_image.bits()) + top * stride + left;
    const QRgb pixel = ToQRgb(colour);
    const auto width = static_cast<std::size_t>(right - left);
    // Rows that span the full stride are contiguous, so the rectangle is one run of width × height
    // pixels.
    if (width == static_cast<std::size_t>(stride)) {
        FillPixels(row, width * static_cast<std::size_t>(bottom - top), pixel); // whole rows: one run
        return;
    }
    for (int y = top; y < bottom; ++y, row += stride)
        FillPixels(row, width, pixel);
}

// With a pen, the brush fills one pixel inside the border that the outline draws; without one it
// fills the whole rectangle. (0,0,5,4) with a pen fills columns 1..3 and rows 1..2, then outlines
// columns 0 and 4 and rows 0 and 3.
void DeviceContext::Rectangle(int left, int top, int right, int bottom)
{
    if (m_image.isNull() || right <= left || bottom <= top)
        return;
    const bool outline = m_penStyle != PenStyle::Null;
    if (!m_brushNull) {
        const int inset = outline ? 1 : 0;
        FillRect(left + inset, top + inset, right - inset, bottom - inset, m_brushColour);
    }
    if (!outline)
        return;
    // The outline runs clockwise over the border pixels, one pattern.
    MoveTo(left, top);
    // Each side ends where the next begins, and LineTo leaves out its end, so every corner is
    // drawn once.
    LineTo(right - 1, top);
    LineTo(right - 1, bottom - 1);
    LineTo(left, bottom - 1);
    LineTo(left, top);
    // For a 1×1 rectangle all four sides have zero length; this plots every pixel in row order
    // with one pattern.
    if (right - left == 1 || bottom - top == 1) {
        // A one-pixel-wide outline: the closed path above misses some of its pixels.
        Touch(left, top, right, bottom);
        PatternWalk pattern(m_penStyle);
        const PenPlotter plotter = Plotter();
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                plotter.Plot(x, y, pattern.Next());
    }
}

// XORs regardless of the draw mode and pen; inverting the same rectangle twice restores it.
void DeviceContext::InvertRect(int left, int top, int right, int bottom)
{
    if (m_image.isNull())
        return;
    const QRect bounds = Bounds();
    left = std::max(left, bounds.left());
    top = std::max(top, bounds.top());
    right = std::min(right, bounds.left() + bounds.width());
    bottom = std::min(bottom, bounds.top() + bounds.height());
    if (left >= right || top >= bottom)
        return;
    Touch(left, top, right, bottom);
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        InvertPixels(line + left, static_cast<std::size_t>(right - left));
    }
}

void DeviceContext::Clear(ColourRef colour)
{
    if (m_image.isNull())
        return;
    // Fills the whole image, ignoring the clip, and marks it all as touched.
    m_image.fill(ToQRgb(colour));
    m_touched = m_image.rect();
}

const DeviceContext::TextShape* DeviceContext::ShapeOf(std::string_view text) const
{
    if (m_image.isNull())
        return nullptr;
    const QFont font = DeviceFont();
    // The key string is rebuilt only when the device font changes; the style strategy is compared
    // as well.
    if (!m_shapeFontKnown || !(font == m_shapeFont) || m_shapeFont.styleStrategy() != font.styleStrategy()) {
        m_shapeFont = font;
        m_shapeFontKey = font.key().toStdString();
        m_shapeFontKnown = true;
    }
    std::string key = m_shapeFontKey;
    key += '\x01';
    key.append(text);
    if (const auto found = m_shapes.find(key); found != m_shapes.end())
        return &found->second;
    // Once the cache holds kMaxShapes entries it is emptied whole, which invalidates pointers
    // returned earlier, so a caller uses the result before its next ShapeOf.
    if (m_shapes.size() >= kMaxShapes)
        m_shapes.clear();
    // The glyphs are drawn once, in white on black with room all round (they
    // may reach out of their cell), and their pixels kept as runs; drawing
    // the text again copies the runs in the text colour. Aliased glyphs are
    // plain pen pixels, so this gives the pixels QPainter would.
    const QString string = ToQString(text);
    const QFontMetrics metrics(font, &m_image);
    TextShape shape;
    shape.advance = metrics.horizontalAdvance(string);
    shape.height = metrics.height();
    // The margin is twice the height and at least 16: height 13 gives a pad of 26 and a scratch
    // image of advance + 52 by 65 pixels.
    const int pad = 2 * std::max(shape.height, 8);
    QImage scratch(shape.advance + 2 * pad, shape.height + 2 * pad, QImage::Format_RGB32);
    // Matching the resolution makes a point-sized font render at the same pixel size as on
    // m_image.
    scratch.setDotsPerMeterX(m_image.dotsPerMeterX());
    scratch.setDotsPerMeterY(m_image.dotsPerMeterY());
    scratch.fill(0);
    {
        QFont aliased = font;
        aliased.setStyleStrategy(QFont::NoAntialias);
        QPainter painter(&scratch);
        painter.setFont(aliased);
        painter.setPen(QColor(ToQRgb(kColourWhite)));
        // The baseline at pad + ascent puts the top-left of the text cell at (pad, pad).
        painter.drawText(pad, pad + metrics.ascent(), string);
    }
    // Each run is a stretch of non-black pixels in one row, kept relative to the cell's top-left:
    // scratch columns 30..33 on row 26 with pad 26 become dy 0, x0 4, x1 8 (exclusive).
    for (int row = 0; row < scratch.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(row));
        for (int column = 0; column < scratch.width();) {
            if ((line[column] & kInvertMask) == 0) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < scratch.width() && (line[column] & kInvertMask) != 0)
                ++column;
            shape.runs.push_back({row - pad, start - pad, column - pad});
        }
    }
    return &m_shapes.emplace(std::move(key), std::move(shape)).first->second;
}

void DeviceContext::TextOut(int x, int y, std::string_view text)
{
    if (m_image.isNull() || text.empty())
        return;
    const TextShape* shape = ShapeOf(text);
    if (!shape)
        return;
    // (x, y) is the top-left of the text cell. The opaque background covers advance × height only;
    // glyph pixels outside that cell still draw.
    if (m_backgroundMode == BackgroundMode::Opaque)
        FillRect(x, y, x + shape->advance, y + shape->height, m_backgroundColour);
    // Text pixels are plain text colour, as on the window system the views
    // were made for: no antialiasing.
    const QRgb colour = ToQRgb(m_textColour);
    const QRect bounds = Bounds();
    for (const TextShape::Run& run : shape->runs) {
        const int row = y + run.dy;
        if (row < bounds.top() || row > bounds.bottom())
            continue;
        const int from = std::max(x + run.x0, bounds.left());
        // x1 is exclusive, as from..to in std::fill.
        const int to = std::min(x + run.x1, bounds.left() + bounds.width());
        if (from < to) {
            Touch(from, row, to, row + 1);
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(row));
            std::fill(line + from, line + to, colour);
        }
    }
}

TextExtent DeviceContext::GetTextExtent(std::string_view text) const
{
    if (const TextShape* shape = ShapeOf(text))
        return {shape->advance, shape->height};
    // With no image there is no cache, so the plain font metrics answer, and text can be measured
    // before Resize.
    const QFontMetrics metrics(DeviceFont());
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

QFont DeviceContext::DeviceFont() const
{
    // m_ratio scales the font: 11 px at ratio 1.5 gives lround(16.5) = 17 px, never below 1. Point
    // sizes are scaled without rounding, and a font with neither size is left unchanged.
    if (m_ratio == 1.0)
        return m_font;
    QFont font = m_font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * m_ratio))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * m_ratio);
    return font;
}

ColourRef DeviceContext::GetPixel(int x, int y) const
{
    // Outside the image the result is 0, the same as black; the clip is not applied.
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return 0;
    return FromQRgb(m_image.pixel(x, y));
}

DeviceContext::State DeviceContext::SaveState() const
{
    // The clip, current position and m_ratio are not part of the saved state.
    return {m_penColour,      m_penStyle,         m_brushColour, m_brushNull, m_drawMode,
            m_backgroundMode, m_backgroundColour, m_textColour,  m_font};
}

void DeviceContext::RestoreState(const State& state)
{
    m_penColour = state.penColour;
    m_penStyle = state.penStyle;
    m_brushColour = state.brushColour;
    m_brushNull = state.brushNull;
    m_drawMode = state.drawMode;
    m_backgroundMode = state.backgroundMode;
    m_backgroundColour = state.backgroundColour;
    m_textColour = state.textColour;
    m_font = state.font;
}
