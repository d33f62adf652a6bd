#include "view/DeviceContext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

using namespace twr;

namespace {

// On/off run lengths of the styled pens, in pixels, starting with "on".
constexpr std::array<int, 2> kDash{18, 6};
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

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

int PatternLength(std::span<const int> runs)
{
    int total = 0;
    for (int run : runs)
        total += run;
    return total;
}

constexpr QRgb kInvertMask = 0x00FFFFFF;

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QFont DefaultDeviceFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QRgb ToQRgb(ColourRef colour)
{
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

ColourRef FromQRgb(QRgb rgb)
{
    return static_cast<ColourRef>(qRed(rgb)) | (static_cast<ColourRef>(qGreen(rgb)) << 8) |
           (static_cast<ColourRef>(qBlue(rgb)) << 16);
}

DeviceContext::DeviceContext() : m_font(DefaultDeviceFont())
{}

void DeviceContext::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        m_image = QImage();
    }
    else {
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(ToQRgb(kColourWhite));
    }
    SelectDefaults();
}

void DeviceContext::Release() const
{
    if (m_onRelease)
        m_onRelease();
}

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
    m_brushNull = false;
}

void DeviceContext::SelectDefaultFont()
{
    m_font = DefaultDeviceFont();
}

bool DeviceContext::PatternOn(int index) const
{
    const std::span<const int> runs = Pattern(m_penStyle);
    if (runs.empty())
        return true;
    int phase = index % PatternLength(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (phase < runs[i])
            return i % 2 == 0;
        phase -= runs[i];
    }
    return true;
}

void DeviceContext::PlotPen(int x, int y, int patternIndex)
{
    if (m_penStyle == PenStyle::Null || x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
    if (m_drawMode == DrawMode::Not) {
        if (PatternOn(patternIndex))
            line[x] ^= kInvertMask;
        return;
    }
    if (PatternOn(patternIndex))
        line[x] = ToQRgb(m_penColour);
    else if (m_backgroundMode == BackgroundMode::Opaque)
        line[x] = ToQRgb(m_backgroundColour);
}

void DeviceContext::MoveTo(int x, int y)
{
    m_x = x;
    m_y = y;
}

void DeviceContext::LineTo(int x, int y)
{
    const int x0 = m_x;
    const int y0 = m_y;
    m_x = x;
    m_y = y;
    if (m_penStyle == PenStyle::Null || m_image.isNull())
        return;

    // Solid vertical lines are the waveform's columns: write them directly.
    if (x0 == x && m_penStyle == PenStyle::Solid && m_drawMode == DrawMode::CopyPen) {
        if (x0 < 0 || x0 >= m_image.width() || y0 == y)
            return;
        // Rows y0 .. y exclusive of y, in either direction.
        int from = y0 < y ? y0 : y + 1;
        int to = y0 < y ? y - 1 : y0;
        from = std::max(from, 0);
        to = std::min(to, m_image.height() - 1);
        if (from > to)
            return;
        const QRgb colour = ToQRgb(m_penColour);
        const qsizetype stride = m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        QRgb* pixel = reinterpret_cast<QRgb*>(m_image.bits()) + from * stride + x0;
        for (int row = from; row <= to; ++row, pixel += stride)
            *pixel = colour;
        return;
    }

    // Bresenham, stopping before the end point.
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int error = dx + dy;
    int px = x0;
    int py = y0;
    int index = 0;
    while (px != x || py != y) {
        PlotPen(px, py, index++);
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

void DeviceContext::Line(int x1, int y1, int x2, int y2)
{
    MoveTo(x1, y1);
    if (x1 == x2 && y1 == y2)
        LineTo(x2, y2 + 1);
    else
        LineTo(x2, y2);
}

void DeviceContext::ColumnSpans(int left, std::span<const ColumnSpan> spans)
{
    if (m_image.isNull() || m_penStyle == PenStyle::Null)
        return;
    if (m_penStyle != PenStyle::Solid || m_drawMode != DrawMode::CopyPen) {
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (spans[i].first <= spans[i].last) {
                const int x = left + static_cast<int>(i);
                MoveTo(x, spans[i].first);
                LineTo(x, spans[i].last + 1);
            }
        }
        return;
    }
    // Clip the columns to the image, then find the rows any span covers.
    const int firstIndex = std::max(0, -left);
    const int endIndex = std::min(static_cast<int>(spans.size()), m_image.width() - left);
    int top = m_image.height();
    int bottom = -1;
    for (int i = firstIndex; i < endIndex; ++i) {
        if (spans[i].first <= spans[i].last) {
            top = std::min(top, spans[i].first);
            bottom = std::max(bottom, spans[i].last);
        }
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, m_image.height() - 1);
    const QRgb colour = ToQRgb(m_penColour);
    for (int y = top; y <= bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(m_image.scanLine(y)) + left;
        for (int i = firstIndex; i < endIndex; ++i) {
            const bool covered = y >= spans[i].first && y <= spans[i].last;
            line[i] = covered ? colour : line[i];
        }
    }
}

void DeviceContext::HorizontalSpan(int y, int x1, int x2, ColourRef colour)
{
    if (y < 0 || y >= m_image.height())
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, m_image.width() - 1);
    if (x1 > x2)
        return;
    auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
    std::fill(line + x1, line + x2 + 1, ToQRgb(colour));
}

void DeviceContext::FillRect(int left, int top, int right, int bottom, ColourRef colour)
{
    if (m_image.isNull())
        return;
    for (int y = std::max(top, 0); y < std::min(bottom, m_image.height()); ++y)
        HorizontalSpan(y, left, right - 1, colour);
}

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
    LineTo(right - 1, top);
    LineTo(right - 1, bottom - 1);
    LineTo(left, bottom - 1);
    LineTo(left, top);
    if (right - left == 1 || bottom - top == 1) {
        // A one-pixel-wide outline: the closed path above misses some of its pixels.
        int index = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                PlotPen(x, y, index++);
    }
}

void DeviceContext::InvertRect(int left, int top, int right, int bottom)
{
    if (m_image.isNull())
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_image.width());
    bottom = std::min(bottom, m_image.height());
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = left; x < right; ++x)
            line[x] ^= kInvertMask;
    }
}

void DeviceContext::Clear(ColourRef colour)
{
    if (!m_image.isNull())
        m_image.fill(ToQRgb(colour));
}

void DeviceContext::TextOut(int x, int y, std::string_view text)
{
    if (m_image.isNull() || text.empty())
        return;
    const QString string = ToQString(text);
    const QFont deviceFont = DeviceFont();
    const QFontMetrics metrics(deviceFont, &m_image);
    if (m_backgroundMode == BackgroundMode::Opaque)
        FillRect(x, y, x + metrics.horizontalAdvance(string), y + metrics.height(), m_backgroundColour);
    // Text pixels are plain text colour, as on the window system the views
    // were made for: no antialiasing.
    QFont font = deviceFont;
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&m_image);
    painter.setFont(font);
    painter.setPen(QColor(ToQRgb(m_textColour)));
    painter.drawText(x, y + metrics.ascent(), string);
}

TextExtent DeviceContext::GetTextExtent(std::string_view text) const
{
    const QFont font = DeviceFont();
    const QFontMetrics metrics = m_image.isNull() ? QFontMetrics(font) : QFontMetrics(font, &m_image);
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

QFont DeviceContext::DeviceFont() const
{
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
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return 0;
    return FromQRgb(m_image.pixel(x, y));
}

DeviceContext::State DeviceContext::SaveState() const
{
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
