/*
 * Mouse tests for selecting in a project view. A click sets a cursor, drags in either direction
 * give a normalised range, and shift drags move a range while keeping it inside the project.
 * Cursor flags can be dragged or used to extend a range, double clicks zoom in and out, and a
 * press outside the bands changes nothing. After each step the view's image is compared with a
 * full redraw, which checks the incremental drawing as well as the range values. SetUp opens a
 * source window and keeps its project and view for the test.
 */
#include "MouseTestSupport.h"

#include "core/SystemLists.h"
#include "project/CursorList.h"
#include "view/RangeMouse.h"

using namespace twr;

using namespace twrtest;

namespace {

class RangeMouseTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        window = &OpenSource();
        project = window->Get();
        view = window->view.get();
    }

    // Section 0 of track t, the band the mouse events are aimed at.
    const Section& Band(int t = 0) const { return GetTrack(project, t)->sections[0]; }
    // A point at the given sample, halfway down the band.
    QPoint Middle(SampleIndex sample, int t = 0) const { return At(Band(t), sample, Band(t).height / 2); }

    // Pointers into the window opened in SetUp; the fixture does not own them.
    Window* window = nullptr;
    Project* project = nullptr;
    CTwr4View* view = nullptr;
};

TEST_F(RangeMouseTest, APlainClickSetsACursorWithHalfTheFirstTracksAmplitude)
{
    const QImage before = view->Image().copy();
    Press(view, Qt::LeftButton, Middle(50000, 1));
    Release(view, Qt::LeftButton, Middle(50000, 1));
    // The press and release are on track 1, yet the bounds are half the 16-bit extremes: 32767/2 =
    // 16383 and -32768/2 = -16384.
    EXPECT_EQ(project->currentRange, (MarkedRange{50000, 50000, 16383, -16384}));
    EXPECT_EQ(gSystemLists->activeProject, project) << "a click activates the physical project";
    EXPECT_NE(view->Image(), before);
    EXPECT_TRUE(MatchesFullRedraw(view)) << "the old cursor is removed and the new one drawn";
}

TEST_F(RangeMouseTest, DragsInEitherDirectionEndNormalised)
{
    struct Case {
        SampleIndex from, to, start, end;
    };
    // A backward drag from 60000 to 20000 and a forward drag from 20000 to 60000 must both end as
    // start 20000 and end 60000. The pointer moves from row 40 to row 200, which gives distinct
    // amplitude bounds, and the upper bound must come out above the lower one.
    for (const Case& c : {Case{60000, 20000, 20000, 60000}, Case{20000, 60000, 20000, 60000}}) {
        const QPoint from = At(Band(), c.from, 40);
        const QPoint to = At(Band(), c.to, 200);
        Press(view, Qt::LeftButton, from);
        Move(view, Qt::LeftButton, to);
        // The image is checked in the middle of the drag as well as after the release.
        EXPECT_TRUE(MatchesFullRedraw(view)) << c.from << " -> " << c.to;
        Release(view, Qt::LeftButton, to);
        const MarkedRange& r = project->currentRange;
        EXPECT_EQ(r.start, c.start) << c.from << " -> " << c.to;
        EXPECT_EQ(r.end, c.end);
        EXPECT_GT(r.upper, r.lower);
        EXPECT_TRUE(MatchesFullRedraw(view));
    }
}

TEST_F(RangeMouseTest, StripInversionLeavesTheImageOfAFullRedraw)
{
    // Extending, shrinking, crossing the anchor and changing the amplitude
    // bound each draw only strips (or both rectangles); the picture must be
    // the one a full redraw gives at every step.
    Press(view, Qt::LeftButton, At(Band(), 40000, 60));
    // The anchor is 40000 at row 60. The steps extend to 50000 and 70000, shrink to 60000, change
    // the bound row to 120 and then 30, cross the anchor to 20000 and 10000, and cross back to
    // 45000.
    const std::pair<SampleIndex, int> steps[] = {
        {50000, 60}, {70000, 60}, {60000, 60}, {60000, 120}, {60000, 30}, {20000, 30}, {10000, 250}, {45000, 250},
    };
    for (const auto& [sample, row] : steps) {
        Move(view, Qt::LeftButton, At(Band(), sample, row));
        EXPECT_TRUE(MatchesFullRedraw(view)) << sample << ", row " << row;
    }
    Release(view, Qt::LeftButton, At(Band(), 45000, 250));
    EXPECT_TRUE(MatchesFullRedraw(view));
}

TEST_F(RangeMouseTest, ShiftDraggingMovesTheRangeWithinTheProject)
{
    // Positions are multiples of 10000 samples: exactly one pixel each.
    project->currentRange = {30000, 50000, 30000, -30000};
    view->RedrawWindow();
    Press(view, Qt::LeftButton, Middle(40000), Qt::ShiftModifier);
    struct Step {
        QPoint to;
        SampleIndex start, end;
    };
    const Section& s = Band();
    // The grab point is 40000, inside 30000..50000, and the width stays 20000. Dragging to the
    // band's left edge would make the start negative, so the range stops at 0..20000. The right
    // edge holds the end at 100000. Later moves start from the held range: from 80000..100000,
    // moving to 90000 gives 70000..90000.
    const Step steps[] = {
        {Middle(30000), 20000, 40000},
        {QPoint(s.left, s.top + 100), 0, 20000},                // would pass 0
        {QPoint(s.left + s.width, s.top + 100), 80000, 100000}, // would pass the end
        {Middle(90000), 70000, 90000},
    };
    for (const Step& step : steps) {
        Move(view, Qt::LeftButton, step.to, Qt::ShiftModifier);
        EXPECT_EQ(project->currentRange.start, step.start);
        EXPECT_EQ(project->currentRange.end, step.end);
        EXPECT_TRUE(MatchesFullRedraw(view));
    }
    Release(view, Qt::LeftButton, Middle(90000), Qt::ShiftModifier);
    // Releasing the button keeps the width of the moved range.
    EXPECT_EQ(project->currentRange.end - project->currentRange.start, 20000);
}

TEST_F(RangeMouseTest, ACursorFlagIsDraggedToItsNewPlace)
{
    ASSERT_TRUE(AddCursorEntry(project, 30000, "1"));
    ASSERT_TRUE(AddCursorEntry(project, 60000, "2"));
    view->RedrawWindow();
    const Section& s = Band();
    // The flag's press point is at the cursor's column, 5 pixels above the band.
    const QPoint flag(SampleToX(s, 30000), s.top - 5);
    Press(view, Qt::LeftButton, flag);
    EXPECT_EQ(project->currentRange.start, 30000) << "the press activates the cursor";
    Move(view, Qt::LeftButton, QPoint(SampleToX(s, 80000), s.top - 5));
    // While a flag is dragged, the range is a zero-width cursor at the pointer's sample, with its
    // amplitude bounds unchanged.
    EXPECT_EQ(project->currentRange,
              (MarkedRange{80000, 80000, project->currentRange.upper, project->currentRange.lower}));
    Release(view, Qt::LeftButton, QPoint(SampleToX(s, 80000), s.top - 5));
    PlayListEntry* moved = FindCursorByName(project, "1");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->sourceStart, 80000);
    // After "1" moves from 30000 to 80000, the cursor at 60000 becomes the first node of the list.
    EXPECT_EQ(static_cast<PlayListEntry*>(FirstNode(&project->cursors))->sourceStart, 60000) << "the list stays sorted";
    EXPECT_TRUE(MatchesFullRedraw(view));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(RangeMouseTest, AShiftPressOnAFlagExtendsTheRangeWithoutMovingTheCursor)
{
    ASSERT_TRUE(AddCursorEntry(project, 60000, "1"));
    project->currentRange = {20000, 30000, 1000, -1000};
    view->RedrawWindow();
    const Section& s = Band();
    // A shift press on the flag at 60000 extends the range 20000..30000 to end at 60000. Moving on
    // to 90000 neither moves the cursor nor extends the range further.
    Press(view, Qt::LeftButton, QPoint(SampleToX(s, 60000), s.top - 5), Qt::ShiftModifier);
    Move(view, Qt::LeftButton, QPoint(SampleToX(s, 90000), s.top - 5), Qt::ShiftModifier);
    Release(view, Qt::LeftButton, QPoint(SampleToX(s, 90000), s.top - 5), Qt::ShiftModifier);
    EXPECT_EQ(project->currentRange.start, 20000);
    EXPECT_EQ(project->currentRange.end, 60000);
    EXPECT_EQ(FindCursorByName(project, "1")->sourceStart, 60000);
    EXPECT_TRUE(MatchesFullRedraw(view));
}

TEST_F(RangeMouseTest, DoubleClicksZoomToTheRangeOrOut)
{
    project->currentRange = {20000, 60000, 30000, -30000};
    view->RedrawWindow();
    // A double click arrives as press, release, double click, release.
    Press(view, Qt::LeftButton, Middle(40000));
    Release(view, Qt::LeftButton, Middle(40000));
    DoubleClick(view, Qt::LeftButton, Middle(40000));
    Release(view, Qt::LeftButton, Middle(40000));
    // The first double click zooms the first section of both tracks to the range 20000..60000 and
    // collapses the range to a cursor at its start.
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(Band(t).first, 20000);
        EXPECT_EQ(Band(t).last, 60000);
    }
    EXPECT_EQ(project->currentRange.start, 20000);
    EXPECT_EQ(project->currentRange.end, 20000);
    EXPECT_TRUE(MatchesFullRedraw(view));

    // With only a cursor set, a double click zooms out.
    DoubleClick(view, Qt::LeftButton, Middle(50000));
    EXPECT_EQ(Band().first, 0);
    EXPECT_EQ(Band().last, 80000);
    EXPECT_EQ(Band(1).last, 80000);
}

TEST_F(RangeMouseTest, APressOutsideEveryBandChangesNothing)
{
    const MarkedRange before = project->currentRange;
    // The point (1, 1) lies outside every band.
    Drag(view, Qt::LeftButton, QPoint(1, 1), QPoint(2, 2));
    EXPECT_EQ(project->currentRange, before);
}

} // namespace
