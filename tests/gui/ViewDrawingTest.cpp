/*
 * Tests the drawing layer at three levels: DeviceContext pixel primitives, one track's section,
 * and whole project windows. DeviceContextTest runs at device pixel ratios 1 and 2. It checks
 * lines, pen patterns, background and draw modes, fills, inversion, clipping and text, often
 * against an image built independently in the test. TrackDrawingTest and ProjectDrawingTest use
 * the ViewTest fixture, which shows a project in a sized view and exposes m_dc and CountPixels. A
 * Section's first and last choose the sample window to draw, and drawnFirst and drawnLast record
 * the window the last draw used.
 */
#include "ViewTestSupport.h"

#include "view/GridDrawing.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindows.h"
#include "view/TrackDrawing.h"

#include <QImage>

#include <vector>

using namespace twr;

using namespace twrtest;

namespace {

// ---- device context ----------------------------------------------------

// Every pixel rule holds in device pixels, on a normal screen and on a
// high-density one (two device pixels per screen pixel).
class DeviceContextTest : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override
    {
        // Each test starts from a fresh 64 x 48 context at the parameter's ratio.
        m_dc.SetDevicePixelRatio(GetParam());
        m_dc.Resize(64, 48);
    }
    int Count(ColourRef colour) const
    {
        // Counts pixels exactly equal to the colour over the whole context, so a test can demand
        // an exact number of drawn pixels.
        int count = 0;
        for (int y = 0; y < m_dc.Height(); ++y)
            for (int x = 0; x < m_dc.Width(); ++x)
                count += m_dc.GetPixel(x, y) == colour ? 1 : 0;
        return count;
    }
    DeviceContext m_dc;
};

TEST_P(DeviceContextTest, LinesLeaveOutTheirLastPixelAndAPointIsOnePixel)
{
    m_dc.MoveTo(2, 3);
    m_dc.LineTo(10, 3);
    EXPECT_EQ(m_dc.GetPixel(2, 3), kColourBlack);
    EXPECT_EQ(m_dc.GetPixel(9, 3), kColourBlack);
    EXPECT_EQ(m_dc.GetPixel(10, 3), kColourWhite);
    m_dc.LineTo(10, 0); // continues from (10, 3), upward
    EXPECT_EQ(m_dc.GetPixel(10, 3), kColourBlack);
    EXPECT_EQ(m_dc.GetPixel(10, 0), kColourWhite);
    // The first line sets x = 2..9 (8 pixels, end left out). The upward line continues from (10,
    // 3) and sets y = 3, 2, 1 (3 pixels), giving 11.
    EXPECT_EQ(Count(kColourBlack), 8 + 3);

    m_dc.Clear(kColourWhite);
    // A line whose ends coincide still sets exactly one pixel.
    m_dc.Line(20, 20, 20, 20);
    EXPECT_EQ(Count(kColourBlack), 1);
    EXPECT_EQ(m_dc.GetPixel(20, 20), kColourBlack);

    m_dc.Clear(kColourWhite);
    m_dc.Line(0, 0, 8, 8); // diagonal: 8 pixels
    EXPECT_EQ(Count(kColourBlack), 8);
    EXPECT_EQ(m_dc.GetPixel(7, 7), kColourBlack);
}

TEST_P(DeviceContextTest, StyledPensLeaveGapsFilledOnlyInOpaqueMode)
{
    m_dc.SetBackgroundColour(0x0000FF);
    m_dc.SelectPen(kColourBlack, PenStyle::Dash);
    // Over 48 pixels, 0..17 and 24..41 are on (36). The gaps 18..23 and 42..47 (12) take the
    // background colour, because the mode is still opaque.
    m_dc.Line(0, 5, 48, 5); // two periods of 18 on, 6 off
    EXPECT_EQ(Count(kColourBlack), 36);
    EXPECT_EQ(Count(0x0000FF), 12);
    m_dc.SetBackgroundMode(BackgroundMode::Transparent);
    m_dc.SelectPen(kColourBlack, PenStyle::Dot);
    // In transparent mode the dotted 3-on, 3-off pattern over 12 pixels sets 6 and leaves its gaps
    // alone, so the background count stays 12.
    m_dc.Line(0, 9, 12, 9);
    EXPECT_EQ(Count(kColourBlack), 36 + 6);
    EXPECT_EQ(Count(0x0000FF), 12);
}

// Horizontal and vertical lines in every pen, mode and direction, partly
// outside the image: each pixel of the walk from the start point (the end
// point left out) takes the pattern's next state, clipped pixels included.
TEST_P(DeviceContextTest, StraightLinesFollowThePatternPixelByPixel)
{
    struct Pen {
        PenStyle style;
        std::vector<int> runs; // on, off, on, ... pixels
    };
    const Pen pens[] = {{PenStyle::Solid, {}},
                        {PenStyle::Dash, {18, 6}},
                        {PenStyle::Dot, {3, 3}},
                        {PenStyle::DashDot, {9, 6, 3, 6}},
                        {PenStyle::DashDotDot, {9, 3, 3, 3, 3, 3}}};
    struct Segment {
        int x0, y0, x1, y1;
    };
    // Some segments start or end outside the image. The ones at y = -1 and x = 64 lie wholly
    // outside and must leave the image untouched.
    const Segment segments[] = {{-7, 5, 70, 5},  {70, 9, -13, 9}, {3, -20, 3, 60},  {40, 55, 40, -4},
                                {5, 47, 30, 47}, {63, 2, 63, 30}, {10, -1, 50, -1}, {64, 3, 64, 40}};
    const ColourRef base = 0x203040;
    const ColourRef pen = 0x00FF00;
    const ColourRef back = 0x0000FF;
    for (const Pen& p : pens) {
        // Mode 0 is opaque copy, mode 1 is transparent copy, and mode 2 is the Not draw mode.
        for (int mode = 0; mode < 3; ++mode) {
            for (const Segment& g : segments) {
                m_dc.Clear(base);
                m_dc.SelectPen(pen, p.style);
                m_dc.SetBackgroundColour(back);
                m_dc.SetBackgroundMode(mode == 1 ? BackgroundMode::Transparent : BackgroundMode::Opaque);
                m_dc.SetDrawMode(mode == 2 ? DrawMode::Not : DrawMode::CopyPen);
                m_dc.MoveTo(g.x0, g.y0);
                m_dc.LineTo(g.x1, g.y1);
                QImage want(m_dc.Width(), m_dc.Height(), QImage::Format_RGB32);
                want.fill(ToQRgb(base));
                const int dx = g.x1 > g.x0 ? 1 : g.x1 < g.x0 ? -1 : 0;
                const int dy = g.y1 > g.y0 ? 1 : g.y1 < g.y0 ? -1 : 0;
                std::size_t run = 0;
                // left counts the pixels remaining in the current run. Solid has no runs, so each
                // of its pixels is on.
                int left = p.runs.empty() ? 0 : p.runs[0];
                for (int x = g.x0, y = g.y0; x != g.x1 || y != g.y1; x += dx, y += dy) {
                    const bool on = p.runs.empty() || run % 2 == 0;
                    // The pattern advances before the clip test, so pixels outside the image still
                    // consume pattern state.
                    if (!p.runs.empty() && --left == 0) {
                        run = (run + 1) % p.runs.size();
                        left = p.runs[run];
                    }
                    if (x < 0 || y < 0 || x >= want.width() || y >= want.height())
                        continue;
                    // Not inverts the base under on pixels only. Off pixels stay unchanged even
                    // though the background mode is opaque.
                    if (mode == 2) {
                        if (on)
                            want.setPixel(x, y, ToQRgb(base ^ 0xFFFFFF));
                    }
                    else if (on || mode == 0) {
                        want.setPixel(x, y, ToQRgb(on ? pen : back));
                    }
                }
                EXPECT_EQ(m_dc.Image(), want) << "style " << static_cast<int>(p.style) << " mode " << mode << " from "
                                              << g.x0 << "," << g.y0 << " to " << g.x1 << "," << g.y1;
            }
        }
    }
}

// Filling a band and drawing its columns in one pass gives the pixels of the
// fill followed by the columns: columns reaching past the rectangle or the
// image, empty ones, rows every column covers, and pens drawn as lines.
TEST_P(DeviceContextTest, BandFilledWithItsColumnsMatchesFillThenColumns)
{
    std::vector<ColumnSpan> wave;
    for (int i = 0; i < 70; ++i)
        wave.push_back(i % 9 == 4 ? ColumnSpan{} : ColumnSpan{20 - (i * 7) % 19, 24 + (i * 5) % 23});
    // Forty spans from -5 to 60 reach past both the top and bottom of the 48-row image.
    const std::vector<ColumnSpan> full(40, ColumnSpan{-5, 60});
    struct Case {
        int left, top, right, bottom, spansLeft;
        const std::vector<ColumnSpan>* spans;
        PenStyle pen;
    };
    // The cases include a band reaching past every image edge, spans starting left of the band and
    // past the right edge, a zero-width band (left equals right), and a dotted pen.
    const Case cases[] = {
        {2, 3, 60, 40, 2, &wave, PenStyle::Solid},   {-4, -2, 80, 60, -6, &wave, PenStyle::Solid},
        {10, 10, 30, 20, 0, &wave, PenStyle::Solid}, {5, 5, 50, 45, 8, &full, PenStyle::Solid},
        {30, 0, 64, 48, 20, &full, PenStyle::Solid}, {4, 4, 4, 30, 0, &wave, PenStyle::Solid},
        {2, 3, 60, 40, 2, &wave, PenStyle::Dot},     {0, 0, 64, 48, 70, &wave, PenStyle::Solid},
    };
    for (const Case& c : cases) {
        DeviceContext want;
        want.Resize(64, 48);
        want.Clear(0x405060);
        want.SelectPen(0x00FF00, c.pen);
        want.FillRect(c.left, c.top, c.right, c.bottom, 0x0000FF);
        // The expected picture is the separate fill followed by the separate column drawing. The
        // single combined call must produce the same pixels.
        want.ColumnSpans(c.spansLeft, *c.spans);
        m_dc.Clear(0x405060);
        m_dc.SelectPen(0x00FF00, c.pen);
        m_dc.FillRectWithColumnSpans(c.left, c.top, c.right, c.bottom, 0x0000FF, c.spansLeft, *c.spans);
        EXPECT_EQ(m_dc.Image(), want.Image())
            << c.left << "," << c.top << " " << c.right << "," << c.bottom << " spans at " << c.spansLeft;
    }
}

TEST_P(DeviceContextTest, InvertingAndNotLinesTwiceRestoreEveryPixel)
{
    m_dc.FillRect(0, 0, 32, 48, 0x123456);
    m_dc.SelectPen(0x00FF00, PenStyle::DashDot);
    m_dc.Line(0, 0, 63, 40);
    const QImage before = m_dc.Image().copy();

    m_dc.InvertRect(10, 10, 40, 30);
    // Inversion XORs each pixel with 0xFFFFFF, so the fill colour comes back complemented.
    EXPECT_EQ(m_dc.GetPixel(10, 10), 0x123456u ^ 0xFFFFFFu);
    EXPECT_EQ(m_dc.Image().pixel(40, 30), before.pixel(40, 30)); // right and bottom edges excluded
    m_dc.InvertRect(10, 10, 40, 30);
    EXPECT_EQ(m_dc.Image(), before);

    // A Not line inverts the pixels it passes, so drawing the same line twice restores them.
    m_dc.SetDrawMode(DrawMode::Not);
    m_dc.SelectPen(kColourBlack);
    m_dc.Line(5, 40, 60, 2);
    EXPECT_NE(m_dc.Image(), before);
    m_dc.Line(5, 40, 60, 2);
    EXPECT_EQ(m_dc.Image(), before);

    // A rectangle far larger than the image is clipped to it, and inverting twice still restores
    // everything.
    m_dc.InvertRect(-10, -10, 1000, 1000); // clipped to the image
    m_dc.InvertRect(-10, -10, 1000, 1000);
    EXPECT_EQ(m_dc.Image(), before);
}

TEST_P(DeviceContextTest, RectangleOutlinesInThePenAndFillsWithTheBrush)
{
    m_dc.SelectPen(kColourBlack);
    m_dc.SelectBrush(0x00FF00);
    // The outline covers x 2..11 and y 2..7, 2·10 + 2·4 = 28 pixels. The inside is 8 x 4 = 32
    // pixels, and the right and bottom edges (12, 8) stay white.
    m_dc.Rectangle(2, 2, 12, 8); // 10 x 6: 28 border pixels, 8 x 4 inside
    EXPECT_EQ(Count(kColourBlack), 28);
    EXPECT_EQ(Count(0x00FF00), 32);
    EXPECT_EQ(m_dc.GetPixel(11, 7), kColourBlack);
    EXPECT_EQ(m_dc.GetPixel(12, 8), kColourWhite);
}

// Every primitive under a clip draws the pixels inside exactly as without
// it and leaves the rest alone; Release reports a rectangle holding every
// changed pixel.
TEST_P(DeviceContextTest, AClipKeepsEveryPrimitiveInsideAndTheTouchedRectangleHoldsTheChanges)
{
    struct Case {
        const char* name;
        void (*draw)(DeviceContext& dc);
    };
    const Case cases[] = {
        {"diagonal line", [](DeviceContext& dc) { dc.Line(0, 0, 60, 40); }},
        {"waveform column", [](DeviceContext& dc) { dc.Line(20, 2, 20, 45); }},
        {"dotted line",
         [](DeviceContext& dc) {
             dc.SelectPen(kColourBlack, PenStyle::Dot);
             dc.Line(0, 20, 63, 20);
         }},
        {"column spans",
         [](DeviceContext& dc) {
             std::vector<ColumnSpan> spans;
             for (int i = 0; i < 50; ++i)
                 spans.push_back({10 + i % 7, 30 - i % 11});
             dc.ColumnSpans(5, spans);
         }},
        {"filled rectangle",
         [](DeviceContext& dc) {
             dc.SelectBrush(0x00FF00);
             dc.Rectangle(4, 4, 60, 44);
         }},
        {"inverted rectangle", [](DeviceContext& dc) { dc.InvertRect(10, 5, 50, 40); }},
        {"text", [](DeviceContext& dc) { dc.TextOut(8, 14, "EMPTY"); }},
    };
    // The clip covers x 16..35 and y 12..29; SetClip takes the exclusive right and bottom computed
    // from it.
    const QRect clip(16, 12, 20, 18);
    QRect touched;
    m_dc.SetReleaseHandler([&touched](QRect rect) { touched = rect; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceContext whole;
        whole.Resize(64, 48);
        whole.SetDevicePixelRatio(GetParam());
        // The unclipped reference is drawn on its own context at the same ratio.
        c.draw(whole);
        m_dc.Clear(kColourWhite);
        m_dc.SelectDefaults();
        // Release reports what Clear and SelectDefaults touched. Resetting touched afterwards
        // leaves only the primitive's own rectangle.
        m_dc.Release();
        touched = QRect();
        m_dc.SetClip(clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height());
        c.draw(m_dc);
        m_dc.ClearClip();
        m_dc.Release();
        int inside = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const ColourRef pixel = m_dc.GetPixel(x, y);
                if (clip.contains(x, y)) {
                    EXPECT_EQ(pixel, whole.GetPixel(x, y)) << x << ',' << y;
                    inside += pixel != kColourWhite ? 1 : 0;
                }
                else {
                    EXPECT_EQ(pixel, kColourWhite) << x << ',' << y;
                }
                if (pixel != kColourWhite) {
                    EXPECT_TRUE(touched.contains(x, y)) << x << ',' << y;
                }
            }
        }
        // At least one pixel inside the clip must change, so no case passes by drawing nothing.
        EXPECT_GT(inside, 0);
        EXPECT_TRUE(clip.contains(touched));
    }
    // Nothing drawn since the last Release: no call.
    bool called = false;
    // The new handler tells whether Release calls it with nothing drawn.
    m_dc.SetReleaseHandler([&called](QRect) { called = true; });
    m_dc.Release();
    EXPECT_FALSE(called);
}

TEST_P(DeviceContextTest, OpaqueTextFillsItsCellTransparentTextDoesNot)
{
    const TextExtent extent = m_dc.GetTextExtent("EMPTY");
    EXPECT_GT(extent.width, 10);
    EXPECT_GT(extent.height, 5);
    m_dc.Clear(0x0000FF);
    m_dc.TextOut(0, 0, "EMPTY");
    // On the cleared background, opaque text leaves white pixels from its cell. Transparent text
    // leaves none but still draws black glyphs.
    EXPECT_GT(Count(kColourWhite), 0);
    m_dc.Clear(0x0000FF);
    m_dc.SetBackgroundMode(BackgroundMode::Transparent);
    m_dc.TextOut(0, 0, "EMPTY");
    EXPECT_EQ(Count(kColourWhite), 0);
    EXPECT_GT(Count(kColourBlack), 0);

    // Text keeps its size on the screen: its extent grows with the ratio.
    DeviceContext plain;
    plain.Resize(64, 48);
    const TextExtent normal = plain.GetTextExtent("EMPTY");
    // Extents are measured in device pixels, so at ratio 2 they are about twice the ratio-1
    // extent. Height may differ by ratio + 1 and width by 3·ratio for rounding.
    EXPECT_NEAR(extent.height, normal.height * GetParam(), GetParam() + 1);
    EXPECT_NEAR(extent.width, normal.width * GetParam(), 3 * GetParam());
}

// Test names become Ratio1 and Ratio2.
INSTANTIATE_TEST_SUITE_P(DevicePixelRatios, DeviceContextTest, ::testing::Values(1.0, 2.0),
                         [](const auto& test) { return "Ratio" + std::to_string(static_cast<int>(test.param)); });

// ---- one track ---------------------------------------------------------

class TrackDrawingTest : public ViewTest {
protected:
    // Shows a one-track project in an 800 x 600 view: its band is 770 columns
    // wide (left 4) and 548 rows high (top 30).
    Section& ShowOneTrack(Project* project)
    {
        ShowWhole(project);
        Show(project, 800, 600);
        return GetTrack(project, 0)->sections[0];
    }
    void Draw(Project* project, Section& s, int track = 0)
    {
        // The track is drawn in the first-track role with the fixed test colours.
        DrawTrackSection(project, GetTrack(project, track), s, TrackRole::First, kTestForeground, kTestBackground);
    }
    int ColumnPixels(const Section& s, int column) const
    {
        // Counts foreground pixels in one column over height + 1 rows, from the band's top row
        // through top + height.
        return CountPixels(s.left + column, s.top, s.left + column + 1, s.top + s.height + 1, kTestForeground);
    }
};

TEST_F(TrackDrawingTest, EmptyTrackShowsItsBackgroundAndTheWordEmpty)
{
    auto project = MakeProject({.length = 0});
    Section& s = ShowOneTrack(project.get());
    Draw(project.get(), s);
    // The word is expected near the band's centre, 16 columns left and 2 rows up from it.
    const int x = s.left + s.width / 2 - 16;
    const int y = s.top + s.height / 2 - 2;
    const TextExtent extent = m_dc.GetTextExtent("EMPTY");
    EXPECT_GT(CountPixels(x, y, x + extent.width, y + extent.height, kColourBlack), 10);
    EXPECT_GT(CountPixels(x, y, x + extent.width, y + extent.height, kColourWhite), 10); // opaque cell
    // The band area counted is (width + 1) x (height + 2). All of it is background except the text
    // cell.
    const int total = (s.width + 1) * (s.height + 2);
    EXPECT_EQ(CountPixels(s.left, s.top, s.left + s.width + 1, s.top + s.height + 2, kTestBackground),
              total - extent.width * extent.height);
    EXPECT_EQ(s.drawnLast, s.last);
}

TEST_F(TrackDrawingTest, ExactlyOneHundredTwentyEightSamplesPerColumnAreDrawnFromTheSamples)
{
    // Samples are silence, the graphic data says loud: the source shows.
    auto project = MakeProject({.length = 128 * 770 + 1});
    Section& s = ShowOneTrack(project.get());
    SampleInfo* track = GetTrack(project.get(), 0);
    ASSERT_NE(track->graphic, nullptr);
    WriteTrack(track->graphic, Samples(static_cast<std::size_t>(track->graphic->length), 20000));

    // At exactly 128 samples per column the samples themselves are read. They are silence, so only
    // the zero row of width + 1 pixels shows.
    s.last = 128 * s.width;
    Draw(project.get(), s);
    EXPECT_EQ(CountPixels(s, kTestForeground), s.width + 1); // the zero row only

    // One more sample makes more than 128 per column, so the loud graphic data is drawn instead.
    s.last = 128 * s.width + 1;
    Draw(project.get(), s);
    EXPECT_GT(CountPixels(s, kTestForeground), 100 * (s.width + 1));
    EXPECT_EQ(s.drawnLast, 128 * s.width + 1) << "the real Section records its window";
}

TEST_F(TrackDrawingTest, HdTrackWithoutGraphicDataIsDrawnFromItsSamples)
{
    auto project = MakeProject({.storage = kStorageHdNoGraphic, .length = 200000});
    Section& s = ShowOneTrack(project.get());
    WriteTrack(GetTrack(project.get(), 0), Samples(200000, 12000));
    Draw(project.get(), s);
    // Every column runs from the zero row up to 12000.
    EXPECT_GT(ColumnPixels(s, 0), 10);
    // Constant samples make every column identical, so the first and last columns match.
    EXPECT_EQ(ColumnPixels(s, 0), ColumnPixels(s, s.width));
}

TEST_F(TrackDrawingTest, BandOfNoHeightDrawsNothing)
{
    auto project = MakeFilledProject({}, Pattern(5000));
    Section& s = ShowOneTrack(project.get());
    const QImage before = m_dc.Image().copy();
    // With no rows the drawing changes no pixel and does not update drawnLast.
    s.height = 0;
    Draw(project.get(), s);
    EXPECT_EQ(m_dc.Image(), before);
    EXPECT_EQ(s.drawnLast, 0);
}

TEST_F(TrackDrawingTest, DrawModeOneLooksAtTheFirstHundredSamplesOfAColumnOnly)
{
    // 90000 samples on 771 columns: column 1 covers samples 1 .. 116,
    // column 2 samples 117 .. 233.
    Samples samples(90000, 0);
    samples[110] = 30000; // beyond the first 100 of column 1
    samples[120] = 30000; // within the first 100 of column 2
    auto project = MakeFilledProject({}, samples);
    Section& s = ShowOneTrack(project.get());
    // Mode 0 reads only the first 100 samples of a column: it misses sample 110 in column 1 (only
    // the zero row remains) but sees sample 120 in column 2. Mode 1 sees both.
    project->objectDrawMode = 0;
    Draw(project.get(), s);
    EXPECT_EQ(ColumnPixels(s, 1), 1);
    EXPECT_GT(ColumnPixels(s, 2), 100);
    project->objectDrawMode = 1;
    Draw(project.get(), s);
    EXPECT_GT(ColumnPixels(s, 1), 100);
    EXPECT_GT(ColumnPixels(s, 2), 100);
}

TEST_F(TrackDrawingTest, ColumnsOutsideTheAmplitudeWindowStayEmpty)
{
    auto project = MakeFilledProject({}, Samples(90000, 500));
    Section& s = ShowOneTrack(project.get());
    // The zero line is outside this window too, so not even a zero row is drawn.
    s.upper = -100; // only negative amplitudes shown: every column lies above
    s.lower = -1000;
    Draw(project.get(), s);
    EXPECT_EQ(CountPixels(s, kTestForeground), 0);
}

TEST_F(TrackDrawingTest, ExpandedSamplesAreSeparateBarsFromTheBaseline)
{
    // With last = 4 on 771 columns, each sample takes roughly 192 columns, so columns 50, 290 and
    // 480 fall in samples 0, 1 and 2.
    auto project = MakeFilledProject({}, {-100, 500, 1500, 600});
    Section& s = ShowOneTrack(project.get());
    s.last = 4;
    s.upper = 1000; // only positive amplitudes: the baseline is the bottom row
    s.lower = 200;
    Draw(project.get(), s);
    // Columns of sample 0 (below lower): nothing; sample 1: a bar from the
    // bottom; sample 2 (above upper): the full height.
    EXPECT_EQ(ColumnPixels(s, 50), 0);
    const int bar = ColumnPixels(s, 290);
    EXPECT_GT(bar, 0);
    EXPECT_LT(bar, s.height);
    EXPECT_EQ(ColumnPixels(s, 480), s.height);
    // The column before each new sample is erased, down to (not including)
    // the bottom row.
    EXPECT_EQ(ColumnPixels(s, 192), 0);
    EXPECT_EQ(ColumnPixels(s, 384), bar);
    EXPECT_EQ(ColumnPixels(s, 385), 1);
}

TEST_F(TrackDrawingTest, VirtualTracksGetTheirBandAndOutline)
{
    auto project = MakeProject({.length = 1000, .kind = ProjectKind::Virtual});
    Section& s = ShowOneTrack(project.get());
    Draw(project.get(), s);
    // A virtual track gets a black row just above its band.
    EXPECT_EQ(CountPixels(s.left, s.top - 1, s.left + s.width, s.top, kColourBlack), s.width);
    // Everything right of the band's first column, over height + 2 rows, is background.
    EXPECT_EQ(CountPixels(s.left + 1, s.top, s.left + s.width, s.top + s.height + 2, kTestBackground),
              (s.width - 1) * (s.height + 2));
}

// ---- grid --------------------------------------------------------------

TEST(NiceStepTest, LeadingDigitBecomesOneTwoOrFive)
{
    // The leading digit falls to 1, 2 or 5 and zero stays zero. For example, 49 becomes 20 and 99
    // becomes 50. The largest int32 maps to 2000000000 without overflowing.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0},   {1, 1},   {3, 2},   {7, 5},     {12, 10},           {25, 20},
        {49, 20}, {50, 50}, {99, 50}, {150, 100}, {1234567, 1000000}, {2147483647, 2000000000}};
    for (const auto& [value, nice] : cases)
        EXPECT_EQ(NiceStep(value), nice) << value;
}

TEST_F(TrackDrawingTest, GridLinesFallOnRoundPositionsAndAmplitudes)
{
    constexpr ColourRef kRed = 0x0000FF;
    gSettings.gridColour = static_cast<std::int32_t>(kRed);
    auto project = MakeProject({.length = 77000});
    Section& s = ShowOneTrack(project.get());
    project->gridShown = 1;
    Draw(project.get(), s);
    // 77000 * 150 / 770 = 15000, rounded to 10000: lines at 10000, 20000, ...
    for (std::int32_t p = 10000; p < 77000; p += 10000) {
        const int x = SampleToX(s, p);
        EXPECT_GE(CountPixels(x, s.top, x + 1, s.top + s.height + 2, kRed), s.height) << p;
    }
    const int between = SampleToX(s, 15000);
    // Halfway between two lines only a few colour pixels may appear, fewer than 40 over the band's
    // height.
    EXPECT_LT(CountPixels(between, s.top, between + 1, s.top + s.height, kRed), 40);
    // Amplitude lines: step NiceStep(65535 * 40 / 548) = 2000, so 0 is a line.
    const int zero = AmplitudeToY(s, 0);
    // The zero line is counted from 200 columns in, which skips the area at the band's left.
    EXPECT_GT(CountPixels(s.left + 200, zero, s.left + s.width, zero + 1, kRed), s.width / 2);

    MessageCollector messages;
    UnregisterProjectView(project.get(), ViewWindow());
    // With the view unregistered, and then registered with a null third argument, grid drawing
    // reports these messages.
    DrawGrid(project.get(), s, GridLines::Yes, TimeLabels::Yes);
    RegisterProjectView(project.get(), ViewWindow(), nullptr);
    DrawGrid(project.get(), s, GridLines::Yes, TimeLabels::Yes);
    EXPECT_THAT(messages.Texts(), testing::ElementsAre("No pi_TwrView in invertra", "No pDc in DrawGrid"));
}

// One time-grid scenario: the project's unit and raster settings, the first three positions that
// must carry lines, and one position that must not.
struct GridCase {
    const char* name;
    std::int32_t unit;
    std::int32_t rasterOn;
    std::int32_t rasterKind;
    std::int32_t rasterStep;
    std::int32_t rasterOffset;
    std::int32_t lines[3]; // the first three time lines
    std::int32_t noLine;   // a position without a line
};

TEST_F(TrackDrawingTest, TimeGridStepFollowsTheUnitAndTheRaster)
{
    // 77000 samples at 44100 Hz on 770 columns: raw step 15000 samples.
    const GridCase cases[] = {
        {"samples: rounded to 10000", kUnitSamples, 0, 3, 0, 0, {10000, 20000, 30000}, 15000},
        {"milliseconds: 340 ms rounded to 200 ms", kUnitMilliseconds, 0, 3, 0, 0, {8820, 17640, 26460}, 10000},
        {"bars and beats: not rounded", kUnitBars, 0, 3, 0, 0, {15000, 30000, 45000}, 10000},
        {"raster of object borders counts as off", kUnitSamples, 1, 1, 7, 0, {10000, 20000, 30000}, 15000},
        {"fixed bar raster from the start", kUnitSamples, 1, 3, 11025, 0, {0, 11025, 22050}, 10000},
        {"range raster with offset", kUnitSamples, 1, 2, 30000, 500, {500, 30500, 60500}, 30000},
        {"fine raster doubled until a line per 3 columns", kUnitSamples, 1, 4, 100, 0, {0, 400, 800}, 200},
    };
    constexpr ColourRef kRed = 0x0000FF;
    gSettings.gridColour = static_cast<std::int32_t>(kRed);
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto project = MakeProject({.length = 77000});
        Section& s = ShowOneTrack(project.get());
        project->gridShown = 1;
        project->timeUnit = c.unit;
        project->rasterOn = c.rasterOn;
        project->rasterKind = c.rasterKind;
        project->rasterStep = c.rasterStep;
        project->rasterOffset = c.rasterOffset;
        Draw(project.get(), s);
        // Below the labels and away from amplitude lines: the lower band rows.
        const int top = s.top + s.height - 30;
        const int bottom = s.top + s.height - 20;
        for (const std::int32_t p : c.lines) {
            const int x = SampleToX(s, p);
            EXPECT_EQ(CountPixels(x, top, x + 1, bottom, kRed), bottom - top) << p;
        }
        const int x = SampleToX(s, c.noLine);
        EXPECT_LT(CountPixels(x, top, x + 1, bottom, kRed), 3) << c.noLine;
        // Amplitude lines only with the raster off.
        const int zero = AmplitudeToY(s, 0);
        const int across = CountPixels(s.left, zero, s.left + s.width, zero + 1, kRed);
        // Amplitude lines appear only with the raster off, so the zero row is mostly grid colour
        // only then.
        if (c.rasterOn)
            EXPECT_LT(across, s.width / 2);
        else
            EXPECT_GT(across, s.width / 2);
    }
}

TEST_F(TrackDrawingTest, TinyWindowsDrawWithoutFailing)
{
    auto project = MakeFilledProject({.tracks = 8}, Pattern(3000));
    ShowWhole(project.get());
    project->gridShown = 1;
    project->sectionCount = 3;
    // Sizes from 1 to 60 pixels, with 8 tracks and 3 sections, must draw without reporting any
    // message.
    for (const int size : {1, 2, 5, 10, 20, 30, 40, 60}) {
        Show(project.get(), size, size);
        RedrawProject(project.get());
        RedrawChangedSections(project.get(), WithBars::Yes);
    }
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// ---- the project window ------------------------------------------------

class ProjectDrawingTest : public ViewTest {};

TEST_F(ProjectDrawingTest, InvertingARangeTwiceRestoresEveryPixel)
{
    auto project = MakeFilledProject({.tracks = 2}, Pattern(50000));
    ShowWhole(project.get());
    project->sectionCount = 3;
    Show(project.get(), 640, 480);
    SampleInfo* first = GetTrack(project.get(), 0);
    // Section 1 of the first track shows only 20000..21000. Copying its window gives the other
    // tracks' section 1 the same range.
    first->sections[1].first = 20000;
    first->sections[1].last = 21000;
    CopySectionWindow(project.get(), 1);
    // A start of -1 is used for the state before any range is marked.
    project->currentRange = {-1, 0, 0, 0};
    RedrawProject(project.get());
    const QImage before = m_dc.Image().copy();

    const MarkedRange ranges[] = {
        {100, 100, 0, 0},             // a cursor
        {5000, 30000, 20000, -15000}, // reaches beyond section 1 on both sides
        {49000, 100000, 40000, -40000},
    };
    for (const MarkedRange& range : ranges) {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            for (int j = 0; j < 3; ++j)
                InvertRange(project.get(), track->sections[j], range);
        EXPECT_NE(m_dc.Image(), before);
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            for (int j = 0; j < 3; ++j)
                InvertRange(project.get(), track->sections[j], range);
        EXPECT_EQ(m_dc.Image(), before);
    }
}

TEST_F(ProjectDrawingTest, CursorIsAOnePixelColumnOnlyWhereItIsShown)
{
    auto project = MakeProject({.length = 1000});
    ShowWhole(project.get());
    project->sectionCount = 2;
    Show(project.get(), 640, 480);
    Section* s = GetTrack(project.get(), 0)->sections;
    s[1].last = 100;
    RedrawProject(project.get());
    const QImage before = m_dc.Image().copy();
    // Section 1 shows only up to sample 100, so a cursor at 500 changes nothing there.
    InvertRange(project.get(), s[1], {500, 500, 0, 0});
    EXPECT_EQ(m_dc.Image(), before);
    InvertRange(project.get(), s[0], {500, 500, 0, 0});
    const int x = SampleToX(s[0], 500);
    for (int y = s[0].top; y <= s[0].top + s[0].height; ++y)
        EXPECT_NE(m_dc.Image().pixel(x, y), before.pixel(x, y)) << y;
    EXPECT_EQ(m_dc.Image().pixel(x + 1, s[0].top), before.pixel(x + 1, s[0].top));
    // Only the cursor's own column changes, over the band's top row through top + height; the next
    // column and the row below stay as they were.
    EXPECT_EQ(m_dc.Image().pixel(x, s[0].top + s[0].height + 1), before.pixel(x, s[0].top + s[0].height + 1));
}

TEST_F(ProjectDrawingTest, PartialRedrawLeavesUnchangedSectionsAlone)
{
    auto project = MakeFilledProject({.tracks = 2}, Pattern(20000));
    ShowWhole(project.get());
    project->sectionCount = 2;
    Show(project.get(), 640, 480);
    RedrawProject(project.get());
    const Section& unchanged = GetTrack(project.get(), 1)->sections[0];
    // One pixel of an untouched section is inverted as a mark. If the partial redraw repainted
    // that section, the mark would vanish.
    m_dc.InvertRect(unchanged.left + 5, unchanged.top + 5, unchanged.left + 6, unchanged.top + 6);
    const ColourRef marked = m_dc.GetPixel(unchanged.left + 5, unchanged.top + 5);

    Section& changed = GetTrack(project.get(), 0)->sections[1];
    changed.first = 1000;
    changed.last = 2000;
    CopySectionWindow(project.get(), 1);
    RedrawChangedSections(project.get(), WithBars::Yes);
    EXPECT_EQ(m_dc.GetPixel(unchanged.left + 5, unchanged.top + 5), marked);
    // The changed window was copied to the second track's section 1, which redraws with
    // 1000..2000.
    EXPECT_EQ(GetTrack(project.get(), 1)->sections[1].drawnFirst, 1000);
    EXPECT_EQ(GetTrack(project.get(), 1)->sections[1].drawnLast, 2000);
}

TEST_F(ProjectDrawingTest, StatusLineOnlyWithARange)
{
    auto project = MakeProject({.length = 1000});
    ShowWhole(project.get());
    Show(project.get(), 640, 480);
    project->currentRange = {-1, 0, 0, 0};
    RedrawProject(project.get());
    // With no range marked, the status line's upper rows hold no black text.
    EXPECT_EQ(CountPixels(0, 0, 640, kStatusLineHeight - 4, kColourBlack), 0);
    project->currentRange = {10, 900, 0, 0};
    DrawStatusLine(project.get());
    EXPECT_GT(CountPixels(0, 0, 640, kStatusLineHeight, kColourBlack), 20);
}

TEST_F(ProjectDrawingTest, TitleNamesFormatLengthAndMemory)
{
    auto project = MakeProject({.length = 100000, .tracks = 2, .name = "SONG.RAP"});
    Show(project.get(), 640, 480);
    UpdateProjectTitle(project.get());
    EXPECT_STREQ(project->title, "SONG.RAP  16 Bits 44100 Hz L: 100.000 M: 400.000 ");
    EXPECT_EQ(ViewWindow()->windowTitle(), QString::fromUtf8(project->title));

    auto vip = MakeProject({.length = 1000, .kind = ProjectKind::Virtual, .sampleRate = 22050, .name = "MIX.VIP"});
    UpdateProjectTitle(vip.get());
    // A virtual project's title has no bit depth and no M: part.
    EXPECT_STREQ(vip->title, "MIX.VIP  22050 Hz L: 1.000");
}

TEST_F(ProjectDrawingTest, PositionBarsLowerThanThreeRowsAreNotDrawn)
{
    auto project = MakeProject({.length = 1000});
    ShowWhole(project.get());
    Show(project.get(), 640, 480);
    const QImage before = m_dc.Image().copy();
    Section bar = project->horizontalBars[0];
    // A bar copy only 2 rows high draws nothing, while the real bar draws.
    bar.height = 2;
    DrawPositionBar(project.get(), GetTrack(project.get(), 0), GetTrack(project.get(), 0)->sections[0], bar,
                    BarOrientation::Horizontal);
    EXPECT_EQ(m_dc.Image(), before);
    DrawPositionBar(project.get(), GetTrack(project.get(), 0), GetTrack(project.get(), 0)->sections[0],
                    project->horizontalBars[0], BarOrientation::Horizontal);
    EXPECT_NE(m_dc.Image(), before);
}

TEST_F(ProjectDrawingTest, ClippedTextShrinksBelowTheMaximumWidth)
{
    auto project = MakeProject({.length = 1000});
    Show(project.get(), 640, 480);
    const int whole = DrawClippedText(project.get(), 0, 100, "1.234.567", 1000, kColourBlack);
    EXPECT_EQ(whole, m_dc.GetTextExtent("1.234.567").width);
    // With the whole width as the limit the text is still cut to less than that. With a limit of 1
    // nothing is drawn and 0 is returned.
    const int cut = DrawClippedText(project.get(), 0, 200, "1.234.567", whole, kColourBlack);
    EXPECT_LT(cut, whole);
    EXPECT_GT(cut, 0);
    EXPECT_EQ(DrawClippedText(project.get(), 0, 300, "1.234.567", 1, kColourBlack), 0);
}

} // namespace
