/*
 * Tests the section-window math with no shown view. It covers every zoom and scroll command on the
 * active section of each track, commands given no project or an unknown id, changes of the section
 * count, and the position bars' hit testing, presses and drags. A table drives one case per
 * command, each on a fresh project. PositionBarTest shows a two-track project of 100000 samples
 * whole at 800 x 600. It releases any bar drag before and after each test, because CurrentBarDrag
 * reads drag state that no single project owns.
 */
#include "ViewTestSupport.h"

#include "core/CommandIds.h"
#include "view/PositionBars.h"
#include "view/SectionZoom.h"
#include "view/ViewGeometry.h"

using namespace twr;

using namespace twrtest;
namespace vc = CommandId;

namespace {

struct Window {
    std::int32_t first, last, upper, lower;
    friend bool operator==(const Window&, const Window&) = default;
    // Printing lets gtest show a failing window as two ranges instead of raw bytes.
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

// One command with its window before and after. Worked examples from the table: zoom in halves the
// span of 100 .. 900 around its centre 500, giving 300 .. 700. Zoom out doubles the span of 100 ..
// 300 around 200, giving 0 .. 400. One pixel one sample gives the 300-column band 300 samples from
// its first, 100 .. 400. Vertical zoom in halves plus or minus 1000 to plus or minus 500, and
// lower end keeps the 2000 span ending at -32768.
struct ZoomCase {
    const char* name;
    int command;
    Window before;
    Window after;
    // The marked range, used only by the two range-to-section commands. It stays all zero for the
    // others.
    MarkedRange range = {0, 0, 0, 0};
};

// One case per command: the command reaches its move of the section math and
// the window goes to the active section of every track. The moves' own edge
// cases (clamping at the ends, no range) are the section math's tests.
// Project of 1000 samples, 16 bits (amplitudes -32768 .. 32767), band 300
// columns wide and 100 rows high.
const ZoomCase kZoomCases[] = {
    {"to beginning", vc::kSectionToBeginning, {300, 500, 1000, -1000}, {0, 200, 1000, -1000}},
    {"left", vc::kSectionLeft, {300, 500, 1000, -1000}, {100, 300, 1000, -1000}},
    {"half left", vc::kHalfSectionLeft, {150, 350, 1000, -1000}, {50, 250, 1000, -1000}},
    {"one pixel one sample", vc::kOnePixelOneSample, {100, 900, 1000, -1000}, {100, 400, 1000, -1000}},
    {"zoom in", vc::kZoomIn, {100, 900, 1000, -1000}, {300, 700, 1000, -1000}},
    {"range to section", vc::kRangeToSection, {400, 800, 1000, -1000}, {200, 260, 1000, -1000}, {200, 260, 5, -5}},
    {"zoom out", vc::kZoomOut, {100, 300, 1000, -1000}, {0, 400, 1000, -1000}},
    {"show all", vc::kShowAll, {100, 300, 1000, -1000}, {0, 1000, 1000, -1000}},
    {"half right", vc::kHalfSectionRight, {600, 800, 1000, -1000}, {700, 900, 1000, -1000}},
    {"right", vc::kSectionRight, {500, 700, 1000, -1000}, {700, 900, 1000, -1000}},
    {"to end", vc::kSectionToEnd, {100, 300, 1000, -1000}, {800, 1000, 1000, -1000}},
    {"to bottom", vc::kSectionToBottom, {0, 10, 1000, -1000}, {0, 10, 32767, 30767}},
    {"up", vc::kSectionUp, {0, 10, 1000, -1000}, {0, 10, 3000, 1000}},
    {"half up", vc::kHalfSectionUp, {0, 10, 1000, -1000}, {0, 10, 2000, 0}},
    {"single", vc::kSingle, {0, 10, 1000, -1000}, {0, 10, -900, -1000}},
    {"vertical zoom in", vc::kVerticalZoomIn, {0, 10, 1000, -1000}, {0, 10, 500, -500}},
    {"vertical range to section",
     vc::kVerticalRangeToSection,
     {0, 10, 1000, -1000},
     {0, 10, 300, -200},
     {0, 5, 300, -200}},
    {"vertical zoom out", vc::kVerticalZoomOut, {0, 10, 1000, -1000}, {0, 10, 2000, -2000}},
    {"vertical show all", vc::kVerticalShowAll, {0, 10, 1000, -1000}, {0, 10, 32767, -32768}},
    {"lower half", vc::kLowerHalf, {0, 10, 1000, -1000}, {0, 10, 0, -2000}},
    {"lower", vc::kLower, {0, 10, 1000, -1000}, {0, 10, -1000, -3000}},
    {"lower end", vc::kLowerEnd, {0, 10, 1000, -1000}, {0, 10, -30768, -32768}},
};

class ViewZoomTest : public ViewTest {};

TEST_F(ViewZoomTest, ZoomAndScrollCommandsChangeTheActiveSectionOfEveryTrack)
{
    for (const ZoomCase& c : kZoomCases) {
        SCOPED_TRACE(c.name);
        auto project = MakeProject({.length = 1000, .tracks = 2});
        ASSERT_TRUE(project);
        // Section 1 is made active, and only track 0's section 1 gets a band size. Section 0 gets
        // the marker window {1, 2, 3, 4}, so any change to an inactive section shows up.
        project->sectionCount = 2;
        project->activeSection = 1;
        project->currentRange = c.range;
        SampleInfo* first = GetTrack(project.get(), 0);
        first->sections[1].width = 300;
        first->sections[1].height = 100;
        SetWindow(first->sections[1], c.before);
        SetWindow(GetTrack(project.get(), 1)->sections[1], c.before);
        SetWindow(first->sections[0], {1, 2, 3, 4});
        RunZoomCommand(project.get(), c.command);
        EXPECT_EQ(WindowOf(first->sections[1]), c.after);
        EXPECT_EQ(WindowOf(GetTrack(project.get(), 1)->sections[1]), c.after);
        EXPECT_EQ(WindowOf(first->sections[0]), (Window{1, 2, 3, 4})) << "only the active section changes";
    }
}

TEST_F(ViewZoomTest, CommandsWithoutProjectOrTracksDoNothing)
{
    // A null project is refused and running a command on it must not crash, and an unknown command
    // id is refused too.
    EXPECT_FALSE(ChangeSectionWindow(nullptr, vc::kZoomIn));
    RunZoomCommand(nullptr, vc::kZoomIn);
    auto project = MakeProject({.length = 1000});
    EXPECT_FALSE(ChangeSectionWindow(project.get(), 12345));
}

TEST_F(ViewZoomTest, SectionCountCopiesWindowsIntoNewSections)
{
    auto project = MakeProject({.length = 1000, .tracks = 2});
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        SetWindow(track->sections[0], {100, 200, 50, -50});

    // Asking for the count the project already has returns false. Going to three copies section
    // 0's window into both new sections of every track.
    EXPECT_FALSE(SetSectionCount(project.get(), 1));
    ASSERT_TRUE(SetSectionCount(project.get(), 3));
    EXPECT_EQ(project->sectionCount, 3);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        EXPECT_EQ(WindowOf(track->sections[1]), (Window{100, 200, 50, -50}));
        EXPECT_EQ(WindowOf(track->sections[2]), (Window{100, 200, 50, -50}));
    }

    // From 3 to 2 with section 2 active: section 0 becomes active.
    project->activeSection = 2;
    SetWindow(GetTrack(project.get(), 0)->sections[1], {300, 400, 10, -10});
    ASSERT_TRUE(SetSectionCount(project.get(), 2));
    EXPECT_EQ(project->activeSection, 0);
    EXPECT_EQ(GetTrack(project.get(), 1)->sections[0].active, 1);
    EXPECT_EQ(GetTrack(project.get(), 1)->sections[2].active, 0);
    EXPECT_EQ(WindowOf(GetTrack(project.get(), 0)->sections[1]), (Window{300, 400, 10, -10}));

    // From 2 to 3: section 2 takes section 1's window.
    ASSERT_TRUE(SetSectionCount(project.get(), 3));
    EXPECT_EQ(WindowOf(GetTrack(project.get(), 0)->sections[2]), (Window{300, 400, 10, -10}));

    project->activeSection = 1;
    ASSERT_TRUE(SetSectionCount(project.get(), 1));
    EXPECT_EQ(project->activeSection, 0);
    // A count of four is refused.
    EXPECT_FALSE(SetSectionCount(project.get(), 4));
}

class PositionBarTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        m_project = MakeProject({.length = 100000, .tracks = 2});
        ShowWhole(m_project.get());
        Show(m_project.get(), 800, 600);
        ReleaseBar();
    }
    void TearDown() override
    {
        ReleaseBar();
        m_project.reset();
        ViewTest::TearDown();
    }

    Section& Window0() { return GetTrack(m_project.get(), 0)->sections[0]; }
    Window Track1Window() { return WindowOf(GetTrack(m_project.get(), 1)->sections[0]); }

    // Bar geometry for an 800 x 600 window with one section: horizontal bar
    // columns 6 .. 772 at rows 584 .. 594, vertical bar columns 783 .. 793 at
    // rows 33 .. 575.
    static constexpr int kHorizontalRow = 588;
    // Rows and columns inside the horizontal and vertical bars of the geometry above.
    static constexpr int kVerticalColumn = 788;

    ProjectPtr m_project;
};

TEST_F(PositionBarTest, DraggingTheHorizontalBarMovesTheWindowInProportion)
{
    SetWindow(Window0(), {50000, 75000, 32767, -32768});
    // Visible part of the bar: columns 389 .. 581.
    ASSERT_TRUE(PressBar(m_project.get(), 450, kHorizontalRow));
    EXPECT_TRUE(CurrentBarDrag().dragging);
    EXPECT_EQ(Window0().first, 50000);

    DragBar(m_project.get(), 430, kHorizontalRow); // 20 pixels left: 100000 * 20 / 766 samples
    // The 25000-sample span is kept while the window moves 2610 samples left.
    EXPECT_EQ(WindowOf(Window0()), (Window{47390, 72390, 32767, -32768}));
    EXPECT_EQ(Track1Window(), WindowOf(Window0()));
    DragBar(m_project.get(), 430, kHorizontalRow); // no movement
    EXPECT_EQ(Window0().first, 47390);

    // Drags past either end clamp the window to the project, still 25000 long.
    DragBar(m_project.get(), 1000, kHorizontalRow); // far right: placed at the end
    EXPECT_EQ(WindowOf(Window0()), (Window{75000, 100000, 32767, -32768}));
    DragBar(m_project.get(), 0, kHorizontalRow); // far left: placed at the start
    EXPECT_EQ(WindowOf(Window0()), (Window{0, 25000, 32767, -32768}));

    ReleaseBar();
    EXPECT_FALSE(CurrentBarDrag().dragging);
    // Once released, further drag calls leave the window alone.
    DragBar(m_project.get(), 500, kHorizontalRow);
    EXPECT_EQ(Window0().first, 0);
}

TEST_F(PositionBarTest, ClicksBesideTheVisiblePartScrollBySectionsAndTwoPixelsOffStillDrag)
{
    SetWindow(Window0(), {50000, 75000, 32767, -32768});
    // Two columns left of the visible part is still close enough to drag. The press first scrolls
    // one section left, and the drag starts from column 387.
    ASSERT_TRUE(PressBar(m_project.get(), 387, kHorizontalRow)); // xa - 2
    EXPECT_EQ(WindowOf(Window0()), (Window{25000, 50000, 32767, -32768}));
    EXPECT_EQ(Track1Window(), WindowOf(Window0()));
    EXPECT_TRUE(CurrentBarDrag().dragging);
    EXPECT_EQ(CurrentBarDrag().origin, 387);

    SetWindow(Window0(), {50000, 75000, 32767, -32768});
    // Column 700 is well right of 581, so the press scrolls one section right and starts no drag.
    ASSERT_TRUE(PressBar(m_project.get(), 700, kHorizontalRow));
    EXPECT_EQ(Window0().first, 75000);
    EXPECT_FALSE(CurrentBarDrag().dragging);
}

TEST_F(PositionBarTest, VerticalBarScrollsAndDragsTheAmplitudeWindow)
{
    SetWindow(Window0(), {0, 1000, 1000, -1000});
    // Visible part: rows 295 .. 312.
    ASSERT_TRUE(PressBar(m_project.get(), kVerticalColumn, 100));
    // A press above the visible part raises the amplitude window by its own 2000 span, with no
    // drag.
    EXPECT_EQ(WindowOf(Window0()), (Window{0, 1000, 3000, 1000}));
    EXPECT_FALSE(CurrentBarDrag().dragging);

    SetWindow(Window0(), {0, 1000, 1000, -1000});
    ASSERT_TRUE(PressBar(m_project.get(), kVerticalColumn, 300));
    ASSERT_TRUE(CurrentBarDrag().dragging);
    DragBar(m_project.get(), kVerticalColumn, 290); // 10 rows up: 1210 amplitude steps
    // The drag keeps the 2000 span while moving it up 1210.
    EXPECT_EQ(WindowOf(Window0()), (Window{0, 1000, 2210, 210}));
    DragBar(m_project.get(), kVerticalColumn, 600); // far down: placed at the bottom
    // Dragging far down clamps the window to the lowest amplitudes, keeping the 2000 span.
    EXPECT_EQ(WindowOf(Window0()), (Window{0, 1000, -30768, -32768}));
    EXPECT_EQ(Track1Window(), WindowOf(Window0()));
}

TEST_F(PositionBarTest, PressesOffTheBarsAndOnAVirtualProjectsMissingVerticalBarAreNotHandled)
{
    // A press in the middle of the window hits no bar. HitTestBars gives 0 over the vertical bar
    // and 3 at column 6 of the horizontal bar's bottom row.
    EXPECT_FALSE(PressBar(m_project.get(), 400, 300));
    EXPECT_EQ(HitTestBars(m_project.get(), kVerticalColumn, 300), 0);
    EXPECT_EQ(HitTestBars(m_project.get(), 6, 594), 3);

    auto vip = MakeProject({.length = 1000, .kind = ProjectKind::Virtual});
    ShowWhole(vip.get());
    Show(vip.get(), 800, 600);
    // A virtual project has no vertical bar, so the same kind of spot gives -1 and a press there
    // is not handled.
    EXPECT_EQ(HitTestBars(vip.get(), vip->verticalBars[0].left + 1, 300), -1);
    EXPECT_FALSE(PressBar(vip.get(), vip->verticalBars[0].left + 1, 300));
}

} // namespace
