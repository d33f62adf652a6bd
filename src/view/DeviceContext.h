#pragma once

#include "core/Types.h"

#include <QFont>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Pen styles of width-1 pens. The numbers are the grid pen style values.
enum class PenStyle : std::int32_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };
// Background mode of styled lines and text: opaque fills the gaps of a
// styled line and the cell of a text with the background colour.
enum class BackgroundMode { Transparent, Opaque };
// How a pen combines with the pixels: copy the pen colour, or invert the
// destination ("not" mode; drawing the same line twice restores the pixels).
enum class DrawMode { CopyPen, Not };

inline constexpr twr::ColourRef kColourBlack = 0x000000;
inline constexpr twr::ColourRef kColourWhite = 0xFFFFFF;

// Rows first .. last (inclusive) of one column; first > last is empty.
struct ColumnSpan {
    int first = 1;
    int last = 0;
};

// Size of a text in pixels.
struct TextExtent {
    int width = 0;
    int height = 0;
};

// A device context with the drawing semantics the views rely on, over an
// off-screen QImage (RGB32) that the view owns and copies to the screen.
// Lines never draw their last pixel; rectangles cover left .. right - 1 and
// top .. bottom - 1; inverting XORs every pixel with white, so inverting the
// same rectangle twice restores each pixel exactly. Pixels outside the image
// are clipped, and so are pixels outside the clip rectangle while one is
// set. Colours are ColourRef values (0x00BBGGRR).
// GUI thread only; text needs a QGuiApplication.
class DeviceContext {
public:
    DeviceContext();

    // Recreates the image at the given size, filled white, and resets the
    // selected objects to their defaults. A size of 0 leaves an empty image.
    void Resize(int width, int height);
    const QImage& Image() const { return m_image; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool IsValid() const { return !m_image.isNull(); }

    // Device pixels per pixel of the window on the screen (2 on a
    // high-density screen). Every coordinate stays in device pixels, so each
    // pixel rule holds per device pixel; only fonts are enlarged by the
    // ratio, so text keeps its size on the screen. Kept across Resize.
    void SetDevicePixelRatio(double ratio) { m_ratio = ratio > 0 ? ratio : 1.0; }
    double DevicePixelRatio() const { return m_ratio; }

    // Called after drawing operations end (Release) so the owner can show the
    // image; the view installs a handler that schedules a repaint of the
    // rectangle (in device pixels) that the drawing since the last Release
    // touched. Nothing drawn, no call.
    void SetReleaseHandler(std::function<void(QRect)> handler) { m_onRelease = std::move(handler); }
    void Release() const;
    // What the drawing since the last Release touched (empty: nothing).
    QRect Touched() const { return m_touched; }

    // Restricts every drawing operation to left .. right - 1, top .. bottom - 1
    // until ClearClip (or Resize); the pixels inside are drawn exactly as
    // without the clip.
    void SetClip(int left, int top, int right, int bottom);
    void ClearClip() { m_clipOn = false; }

    // Black solid pen, white brush, white background colour, black text,
    // opaque background mode, copy-pen mode, the default font.
    void SelectDefaults();

    void SelectPen(twr::ColourRef colour, PenStyle style = PenStyle::Solid);
    void SelectNullPen() { m_penStyle = PenStyle::Null; }
    void SelectBrush(twr::ColourRef colour);
    void SelectNullBrush() { m_brushNull = true; }
    void SelectDefaultBrush() { SelectBrush(kColourWhite); }
    void SetDrawMode(DrawMode mode) { m_drawMode = mode; }
    void SetBackgroundMode(BackgroundMode mode) { m_backgroundMode = mode; }
    void SetBackgroundColour(twr::ColourRef colour) { m_backgroundColour = colour; }
    void SetTextColour(twr::ColourRef colour) { m_textColour = colour; }
    void SelectFont(const QFont& font) { m_font = font; }
    void SelectDefaultFont();

    twr::ColourRef PenColour() const { return m_penColour; }
    PenStyle Pen() const { return m_penStyle; }
    twr::ColourRef BrushColour() const { return m_brushColour; }
    bool BrushIsNull() const { return m_brushNull; }
    DrawMode Mode() const { return m_drawMode; }
    BackgroundMode Background() const { return m_backgroundMode; }
    twr::ColourRef BackgroundColour() const { return m_backgroundColour; }
    twr::ColourRef TextColour() const { return m_textColour; }
    const QFont& Font() const { return m_font; }

    void MoveTo(int x, int y);
    // Line from the current position to (x, y) in the current pen, without
    // the pixel at (x, y); (x, y) becomes the current position.
    void LineTo(int x, int y);
    // The line primitive of the renderer: MoveTo / LineTo, extended one
    // pixel downward when both points coincide so a single point is visible.
    void Line(int x1, int y1, int x2, int y2);

    // Column left + i gets the rows of spans[i] in the current pen; the same
    // pixels as one vertical line per column, written row by row (much
    // faster on wide images).
    void ColumnSpans(int left, std::span<const ColumnSpan> spans);
    // FillRect(left, top, right, bottom, background) followed by
    // ColumnSpans(spansLeft, spans), the same pixels written in one pass
    // over the rows.
    void FillRectWithColumnSpans(int left, int top, int right, int bottom, twr::ColourRef background, int spansLeft,
                                 std::span<const ColumnSpan> spans);

    // Outline in the current pen, inside filled with the current brush.
    void Rectangle(int left, int top, int right, int bottom);
    // Fills left .. right - 1, top .. bottom - 1 with a colour.
    void FillRect(int left, int top, int right, int bottom, twr::ColourRef colour);
    // XORs every pixel of left .. right - 1, top .. bottom - 1 with white.
    void InvertRect(int left, int top, int right, int bottom);
    // Fills the whole image.
    void Clear(twr::ColourRef colour);

    // Text with its cell's top left corner at (x, y), in the selected font and
    // text colour; in opaque mode the cell is filled with the background colour.
    void TextOut(int x, int y, std::string_view text);
    TextExtent GetTextExtent(std::string_view text) const;

    // The pixel at (x, y) as a ColourRef; 0 outside the image.
    twr::ColourRef GetPixel(int x, int y) const;

    // Selected objects as a whole, for saving and restoring around a drawing step.
    struct State {
        twr::ColourRef penColour;
        PenStyle penStyle;
        twr::ColourRef brushColour;
        bool brushNull;
        DrawMode drawMode;
        BackgroundMode backgroundMode;
        twr::ColourRef backgroundColour;
        twr::ColourRef textColour;
        QFont font;
    };
    State SaveState() const;
    void RestoreState(const State& state);

private:
    // Draws the pixels of lines in the selected pen, the image's rows taken
    // once per line.
    struct PenPlotter {
        QRgb* bits;
        qsizetype stride;
        int left; // the clip: left .. right - 1, top .. bottom - 1
        int top;
        int right;
        int bottom;
        QRgb pen;
        QRgb background;
        bool invert; // "not" mode
        bool opaque; // gaps of a styled pen get the background colour
        // One pixel: the pen where the pattern is on, else the background
        // colour in opaque mode; nothing outside the image.
        void Plot(int x, int y, bool on) const;
    };
    PenPlotter Plotter();
    // The image, or the clip within it.
    QRect Bounds() const;
    // Adds left .. right - 1, top .. bottom - 1 (within the bounds) to what
    // the next Release reports.
    void Touch(int left, int top, int right, int bottom);
    // The columns of ColumnSpans clipped to the image (x: the first one's
    // column), the rows any of them covers (top .. bottom, within the image)
    // and the rows all of them cover (fullTop .. fullBottom); the rows of
    // each column go to m_spanFirst / m_spanLast and the tiles' to m_tiles.
    struct SpanPlan {
        int x = 0;
        std::size_t columns = 0;
        int top = 0;
        int bottom = -1;
        int fullTop = 0;
        int fullBottom = -1;
    };
    bool PlainSpans() const;
    SpanPlan PlanSpans(int left, std::span<const ColumnSpan> spans);
    // Row y of the planned columns in the colour; line is the row's pixel
    // of the first column.
    void SpanRow(const SpanPlan& plan, QRgb* line, int y, QRgb colour) const;
    void HorizontalSpan(int y, int x1, int x2, twr::ColourRef colour);
    // A horizontal or vertical LineTo from (x0, y0) to (x1, y1) in the pen.
    void StraightLine(int x0, int y0, int x1, int y1);
    // The selected font at the device pixel ratio.
    QFont DeviceFont() const;

    // A text in the device font as TextOut draws it: its cell and the runs
    // of glyph pixels relative to the cell's top left corner.
    struct TextShape {
        struct Run {
            int dy;
            int x0;
            int x1; // behind the run
        };
        int advance = 0;
        int height = 0;
        std::vector<Run> runs;
    };
    // The shape from the cache, drawn on first use; null without an image.
    const TextShape* ShapeOf(std::string_view text) const;

    QImage m_image;
    int m_x = 0;
    int m_y = 0;
    twr::ColourRef m_penColour = kColourBlack;
    PenStyle m_penStyle = PenStyle::Solid;
    twr::ColourRef m_brushColour = kColourWhite;
    bool m_brushNull = false;
    DrawMode m_drawMode = DrawMode::CopyPen;
    BackgroundMode m_backgroundMode = BackgroundMode::Opaque;
    twr::ColourRef m_backgroundColour = kColourWhite;
    twr::ColourRef m_textColour = kColourBlack;
    QFont m_font;
    double m_ratio = 1.0;
    std::function<void(QRect)> m_onRelease;
    QRect m_clip;
    bool m_clipOn = false;
    mutable QRect m_touched; // drawn since the last Release
    // Texts drawn so far (key: font key, 0x01, text); emptied when full and
    // on Resize. The key of the last font is kept to spare building it.
    static constexpr std::size_t kMaxShapes = 4096;
    mutable std::unordered_map<std::string, TextShape> m_shapes;
    mutable QFont m_shapeFont;
    mutable std::string m_shapeFontKey;
    mutable bool m_shapeFontKnown = false;
    // Rows of the columns ColumnSpans draws, kept to spare an allocation per call.
    std::vector<int> m_spanFirst;
    std::vector<int> m_spanLast;
    // Per tile of kTile columns: the rows any column covers and the rows all
    // of them cover.
    static constexpr std::size_t kTile = 32;
    struct TileRows {
        int anyTop;
        int anyBottom;
        int fullTop;
        int fullBottom;
    };
    std::vector<TileRows> m_tiles;
};

// The font a device context starts with (and the program font while none
// is chosen): a sans-serif face whose cells fit the 13-row strips of the view.
QFont DefaultDeviceFont();

// Converts between ColourRef (0x00BBGGRR) and Qt's 0xAARRGGBB.
QRgb ToQRgb(twr::ColourRef colour);
twr::ColourRef FromQRgb(QRgb rgb);
