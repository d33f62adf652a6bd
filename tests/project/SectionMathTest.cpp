/*
 * Table-driven checks of MoveSectionWindow, which moves or zooms a section's sample window
 * (first..last) and amplitude window (upper..lower). The moves stay within the project length, the
 * marked range and the amplitude range. Also checks SetSplitRangeWindows, which sets three
 * sections per track at once. Window and its two helpers copy the four window fields out of and
 * into a Section, so a case compares and prints whole windows. Each table case starts from a fresh
 * Section, applies one move and compares the window afterwards; width and height must come out
 * unchanged.
 */
#include "TestSupport.h"

#include "core/SampleInfo.h"
#include "project/SectionMath.h"

#include <ostream>

using namespace twr;

namespace {

using M = SectionMove;

// Holds only the fields a move may change; width and height stay outside so they can be checked
// apart.
struct Window {
    std::int32_t first, last, upper, lower;
    friend bool operator==(const Window&, const Window&) = default;
    // Lets GoogleTest print a mismatched window as [first, last] [upper, lower].
    friend std::ostream& operator<<(std::ostream& out, const Window& w)
    {
        return out << "[" << w.first << ", " << w.last << "] [" << w.upper << ", " << w.lower << "]";
    }
};

Window WindowOf(const Section& s)
{
    return {s.first, s.last, s.upper, s.lower};
}

void SetWindow(Section& s, const Window& w)
{
    s.first = w.first;
    s.last = w.last;
    s.upper = w.upper;
    s.lower = w.lower;
}

struct ZoomCase {
    const char* name;
    SectionMove move;
    Window before;
    Window after;
    // The marked range read by the range-to-section moves. A start of -1 counts as no range, and
    // those cases expect the window unchanged. Other moves ignore this field, so it defaults to
    // zero.
    MarkedRange range = {0, 0, 0, 0};
};

// A project of 1000 samples, 16 bits (amplitudes -32768 .. 32767), a band 300
// columns wide and 100 rows high.
const ZoomCase kZoomCases[] = {
    {"to beginning", M::ToBeginning, {300, 500, 1000, -1000}, {0, 200, 1000, -1000}},
    {"left", M::Left, {300, 500, 1000, -1000}, {100, 300, 1000, -1000}},
    {"left when first equals the length", M::Left, {200, 400, 1000, -1000}, {0, 200, 1000, -1000}},
    {"half left", M::HalfLeft, {150, 350, 1000, -1000}, {50, 250, 1000, -1000}},
    {"half left near the start", M::HalfLeft, {50, 250, 1000, -1000}, {0, 200, 1000, -1000}},
    {"one pixel one sample", M::OnePixelOneSample, {100, 900, 1000, -1000}, {100, 400, 1000, -1000}},
    {"one pixel one sample at the end", M::OnePixelOneSample, {800, 900, 1000, -1000}, {800, 1000, 1000, -1000}},
    {"zoom in", M::ZoomIn, {100, 900, 1000, -1000}, {300, 700, 1000, -1000}},
    {"zoom in below 4 samples", M::ZoomIn, {10, 13, 1000, -1000}, {10, 13, 1000, -1000}},
    {"range to section", M::RangeToSection, {400, 800, 1000, -1000}, {200, 260, 1000, -1000}, {200, 260, 5, -5}},
    {"cursor to section near the start",
     M::RangeToSection,
     {400, 800, 1000, -1000},
     {0, 300, 1000, -1000},
     {100, 100, 5, -5}},
    {"cursor to section near the end",
     M::RangeToSection,
     {400, 800, 1000, -1000},
     {750, 1000, 1000, -1000},
     {950, 950, 5, -5}},
    {"range to section without a range",
     M::RangeToSection,
     {400, 800, 1000, -1000},
     {400, 800, 1000, -1000},
     {-1, 260, 5, -5}},
    {"zoom out", M::ZoomOut, {100, 300, 1000, -1000}, {0, 400, 1000, -1000}},
    {"zoom out clamps first, still extends last", M::ZoomOut, {50, 250, 1000, -1000}, {0, 350, 1000, -1000}},
    {"show all", M::ShowAll, {100, 300, 1000, -1000}, {0, 1000, 1000, -1000}},
    {"half right", M::HalfRight, {600, 800, 1000, -1000}, {700, 900, 1000, -1000}},
    {"half right reaching the end", M::HalfRight, {700, 900, 1000, -1000}, {800, 1000, 1000, -1000}},
    {"half right beyond the end", M::HalfRight, {750, 950, 1000, -1000}, {800, 1000, 1000, -1000}},
    {"right", M::Right, {500, 700, 1000, -1000}, {700, 900, 1000, -1000}},
    {"right with less than a section left", M::Right, {700, 900, 1000, -1000}, {800, 1000, 1000, -1000}},
    {"to end", M::ToEnd, {100, 300, 1000, -1000}, {800, 1000, 1000, -1000}},
    {"to end with a window longer than the project", M::ToEnd, {0, 1500, 1000, -1000}, {0, 1000, 1000, -1000}},
    {"to bottom", M::ToBottom, {0, 10, 1000, -1000}, {0, 10, 32767, 30767}},
    {"up", M::Up, {0, 10, 1000, -1000}, {0, 10, 3000, 1000}},
    {"up at the top", M::Up, {0, 10, 31000, 29000}, {0, 10, 32767, 30767}},
    {"half up", M::HalfUp, {0, 10, 1000, -1000}, {0, 10, 2000, 0}},
    {"half up at the top", M::HalfUp, {0, 10, 32000, 30000}, {0, 10, 32767, 30767}},
    {"single", M::Single, {0, 10, 1000, -1000}, {0, 10, -900, -1000}},
    {"single at the top", M::Single, {0, 10, 32767, 32700}, {0, 10, 32767, 32700}},
    {"vertical zoom in", M::VerticalZoomIn, {0, 10, 1000, -1000}, {0, 10, 500, -500}},
    {"vertical range to section",
     M::VerticalRangeToSection,
     {0, 10, 1000, -1000},
     {0, 10, 300, -200},
     {0, 5, 300, -200}},
    {"vertical range to section without height",
     M::VerticalRangeToSection,
     {0, 10, 1000, -1000},
     {0, 10, 1000, -1000},
     {0, 5, 7, 7}},
    {"vertical range to section without a range",
     M::VerticalRangeToSection,
     {0, 10, 1000, -1000},
     {0, 10, 1000, -1000},
     {-1, 5, 300, -200}},
    {"vertical zoom out", M::VerticalZoomOut, {0, 10, 1000, -1000}, {0, 10, 2000, -2000}},
    {"vertical zoom out clamps", M::VerticalZoomOut, {0, 10, 32000, 0}, {0, 10, 32767, -16000}},
    {"vertical show all", M::VerticalShowAll, {0, 10, 1000, -1000}, {0, 10, 32767, -32768}},
    {"lower half", M::LowerHalf, {0, 10, 1000, -1000}, {0, 10, 0, -2000}},
    {"lower half at the bottom", M::LowerHalf, {0, 10, -32000, -32600}, {0, 10, -32168, -32768}},
    {"lower", M::Lower, {0, 10, 1000, -1000}, {0, 10, -1000, -3000}},
    {"lower at the bottom", M::Lower, {0, 10, -31000, -32000}, {0, 10, -31768, -32768}},
    {"lower end", M::LowerEnd, {0, 10, 1000, -1000}, {0, 10, -30768, -32768}},
};

// Engine fixture for the test that needs a project; the move table needs none and uses plain TEST.
class SectionMathTest : public twrtest::EngineTest {};

TEST(SectionMoveTest, EveryMoveChangesTheWindowAsItShould)
{
    for (const ZoomCase& c : kZoomCases) {
        SCOPED_TRACE(c.name);
        Section s;
        // The band size turns columns into samples and rows into amplitude steps. One pixel one
        // sample makes 100..900 exactly 300 samples wide, giving 100..400. A cursor at 100 in the
        // table is shown as 0..300, the 300-sample window held at the start.
        s.width = 300;
        s.height = 100;
        SetWindow(s, c.before);
        // Moves are held within 0..1000 and -32768..32767. Up shifts 1000/-1000 by its height 2000
        // to 3000/1000, but from 31000/29000 it is held at the top as 32767/30767, keeping the
        // height. Zoom in halves 100..900 around its middle to 300..700.
        const SectionLimits limits{.length = 1000, .range = c.range, .minValue = -32768, .maxValue = 32767};
        const bool changed = MoveSectionWindow(s, c.move, limits);
        EXPECT_EQ(WindowOf(s), c.after);
        // A move that reports no change must also have left the window as it was.
        if (!changed) {
            EXPECT_EQ(c.before, c.after) << "a refused move leaves the window alone";
        }
        EXPECT_EQ(s.width, 300);
        EXPECT_EQ(s.height, 100);
    }
}

TEST_F(SectionMathTest, SplitRangeShowsTheWholeProjectAndBothRangeEndsAtOneSamplePerColumn)
{
    auto project = MakeProject({.length = 100000, .tracks = 2});
    ASSERT_TRUE(project);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        SetWindow(track->sections[0], {10, 20, 700, -700});
        // Widths 381 and 380 both give a half width of 190 samples, one sample per column, on each
        // side of a range end.
        track->sections[1].width = 381;
        track->sections[2].width = 380;
    }
    // Section 1 is expected to show the smaller end 150 and section 2 the larger end 30000.
    project->currentRange = {30000, 150, 100, -100}; // the ends in either order
    SetSplitRangeWindows(project.get());
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        const Section* s = track->sections;
        EXPECT_EQ(WindowOf(s[0]), (Window{0, 100000, 700, -700}));
        // 150 - 190 = -40 is held at 0, yet last stays at 340 rather than being pushed out to keep
        // the width. All three sections end up with section 0's amplitude window, 700/-700.
        EXPECT_EQ(WindowOf(s[1]), (Window{0, 150 + 190, 700, -700})) << "clamped at the start";
        EXPECT_EQ(WindowOf(s[2]), (Window{30000 - 190, 30000 + 190, 700, -700}));
    }

    project->currentRange = {99990, 99990, 0, 0};
    SetSplitRangeWindows(project.get());
    const Section* s = GetTrack(project.get(), 0)->sections;
    // At the cursor 99990, 99990 + 190 passes the length, so last is held at 100000 while first
    // stays at 99800.
    EXPECT_EQ(WindowOf(s[2]), (Window{99990 - 190, 100000, 700, -700})) << "clamped at the end";
}

} // namespace
