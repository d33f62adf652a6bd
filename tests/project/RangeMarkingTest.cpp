/*
 * Drives the range marking calls through a fixture that keeps one project and one RangeMarking
 * state, checking the project's currentRange after each step of a mouse gesture. Press, Drag and
 * Release must come in that order on the same state, since that state carries the anchor, the
 * moving flag and the resize mode from one call to the next. Drags store the range in the order
 * the pointer made it, and only release puts it in order. Other tests cover cursor clicks,
 * double-click zooming, extending to a position and the screen strips RangeInversionRects yields
 * when a drawn range changes.
 */
#include "TestSupport.h"

#include "core/Section.h"
#include "project/MarkedRangeOps.h"
#include "project/Raster.h"

using namespace twr;

namespace twrtest {
namespace {

// A 16-bit physical project of 10000 samples.
class RangeMarkingTest : public EngineTest {
protected:
    // The base setup runs first so the project is made on a ready engine; a failed MakeProject
    // stops the test here.
    void SetUp() override
    {
        EngineTest::SetUp();
        project = MakeProject({.length = 10000, .tracks = 2});
        ASSERT_TRUE(project);
    }
    // The project is released before the base teardown, the reverse of the setup order.
    void TearDown() override
    {
        project.reset();
        EngineTest::TearDown();
    }
    RangeChange Press(SampleIndex sample, std::int32_t amp)
    {
        return PressMarking(state, project.get(), {sample, amp});
    }
    // Without shift a drag resizes the range; with ShiftKey::Down, a drag that started inside the
    // range moves it.
    RangeChange Drag(SampleIndex sample, std::int32_t amp, ShiftKey shift = ShiftKey::Up)
    {
        return DragMarking(state, project.get(), {sample, amp}, shift);
    }
    RangeChange Release() { return ReleaseMarking(state, project.get()); }
    const MarkedRange& Range() const { return project->currentRange; }

    ProjectPtr project;
    // Shared by Press, Drag and Release; the tests read its marking, moving and mode fields.
    RangeMarking state;
};

TEST_F(RangeMarkingTest, APlainClickLeavesACursorWithHalfBounds)
{
    // The amplitude 500 is ignored: a click with no drag gives a cursor whose bounds, 16383 and
    // -16384, are half the 16-bit range, the same bounds ClickCursor gives at 77.
    Press(1234, 500);
    const RangeChange change = Release();
    EXPECT_EQ(Range(), (MarkedRange{1234, 1234, 16383, -16384}));
    EXPECT_EQ(change.after, Range());
    EXPECT_EQ(ClickCursor(project.get(), 77), (MarkedRange{77, 77, 16383, -16384}));
    EXPECT_FALSE(state.marking);
}

TEST_F(RangeMarkingTest, ARightToLeftDragIsNormalised)
{
    Press(5000, -100);
    Drag(4000, 3000);
    // While dragging, the range keeps press-then-pointer order, so start 5000 lies after end 4000
    // and upper -100 lies below lower 3000; release swaps both pairs.
    EXPECT_EQ(Range(), (MarkedRange{5000, 4000, -100, 3000}));
    Release();
    EXPECT_EQ(Range(), (MarkedRange{4000, 5000, 3000, -100}));
}

TEST_F(RangeMarkingTest, PressingRemembersTheLastRangeAndForgetsTheStoredOne)
{
    project->currentRange = {10, 20, 5, -5};
    project->selectedRange = reinterpret_cast<PlayListEntry*>(&state);
    // Pressing copies the old currentRange into lastRange and sets selectedRange to null.
    Press(5000, 0);
    EXPECT_EQ(project->lastRange, (MarkedRange{10, 20, 5, -5}));
    EXPECT_EQ(project->selectedRange, nullptr);
}

TEST_F(RangeMarkingTest, TheVerticalFixMarksTheFullAmplitude)
{
    // With verticalFix set, the pointer amplitudes 5 and 7 are ignored and the range spans the
    // full 16-bit amplitude, 32767 to -32768.
    project->verticalFix = 1;
    Press(100, 5);
    Drag(200, 7);
    EXPECT_EQ(Range(), (MarkedRange{100, 200, 32767, -32768}));
}

TEST_F(RangeMarkingTest, ShiftDraggingMovesTheRangeWithinTheProject)
{
    project->currentRange = {1000, 3000, 1000, -1000};
    // 2000 lies inside 1000..3000, so the press starts a move rather than a new range.
    Press(2000, 0);
    EXPECT_TRUE(state.moving);
    Drag(2500, 0, ShiftKey::Down);
    EXPECT_EQ(Range(), (MarkedRange{1500, 3500, 1000, -1000}));
    // Each shifted drag moves both ends by the pointer's offset from the press and keeps the
    // length 2000. From 2000 to -2000 is -4000, giving -3000..-1000, which is held at the start as
    // 0..2000. A drag to 9000 gives 8000..10000, ending exactly at the length. A drag to 12000
    // would pass the end, so the range is held at the same 8000..10000.
    Drag(-2000, 0, ShiftKey::Down);
    EXPECT_EQ(Range(), (MarkedRange{0, 2000, 1000, -1000}));
    Drag(9000, 0, ShiftKey::Down);
    EXPECT_EQ(Range(), (MarkedRange{8000, 10000, 1000, -1000}));
    Drag(12000, 0, ShiftKey::Down);
    EXPECT_EQ(Range(), (MarkedRange{8000, 10000, 1000, -1000}));
}

TEST_F(RangeMarkingTest, LeavingTheRangeToTheLeftReanchorsAtTheOldEnd)
{
    project->currentRange = {1000, 3000, 1000, -1000};
    Press(2000, 0);
    // A plain drag that stays inside the range leaves it untouched.
    Drag(2500, 0);
    EXPECT_EQ(Range(), (MarkedRange{1000, 3000, 1000, -1000}));
    // Crossing the left edge re-anchors the range at the old end 3000 and limits resizing to the
    // sample axis, so the next drag's amplitude 30000 is ignored.
    Drag(500, 0);
    EXPECT_EQ(state.mode, ResizeMode::HorizontalOnly);
    Drag(400, 30000);
    EXPECT_EQ(Range(), (MarkedRange{3000, 400, 1000, -1000}));
    Release();
    EXPECT_EQ(Range(), (MarkedRange{400, 3000, 1000, -1000}));
}

TEST_F(RangeMarkingTest, LeavingTheRangeUpwardMarksFromTheOldLowerBound)
{
    project->currentRange = {1000, 3000, 1000, -1000};
    Press(2000, 0);
    // Going above the upper bound 1000 while staying inside horizontally switches to VerticalOnly.
    // The old lower bound -1000 becomes the anchor and the pointer's amplitude the other bound,
    // while the later sample 9000 is ignored.
    Drag(2000, 1500);
    EXPECT_EQ(state.mode, ResizeMode::VerticalOnly);
    EXPECT_EQ(Range(), (MarkedRange{1000, 3000, -1000, 1500}));
    Drag(9000, 2000);
    EXPECT_EQ(Range(), (MarkedRange{1000, 3000, -1000, 2000}));
    Release();
    EXPECT_EQ(Range(), (MarkedRange{1000, 3000, 2000, -1000}));
}

TEST_F(RangeMarkingTest, PositionsSnapToTheRasterAndStayInTheProject)
{
    project->rasterOn = 1;
    project->rasterKind = 3;
    project->rasterStep = 6000;
    project->rasterOffset = 0;
    // With a step of 6000 and offset 0 the grid is 0, 6000, 12000. The press at 3100 is past the
    // midpoint 3000 and snaps up. The drag to 9800 snaps to 12000, which is held at the project
    // length 10000.
    Press(3100, 0);
    EXPECT_EQ(Range().start, 6000);
    Drag(9800, 0);
    EXPECT_EQ(Range().end, 10000);
}

TEST_F(RangeMarkingTest, DoubleClickInsideZoomsToTheRangeAndCollapsesIt)
{
    project->currentRange = {1000, 3000, 1000, -1000};
    Section section;
    section.first = 0;
    section.last = 10000;
    MarkedRange zoom;
    // A double click inside the range asks to zoom the section to it. It returns the range in
    // zoom, stores it as lastRange and collapses the range to a cursor at its start, keeping the
    // amplitudes.
    EXPECT_EQ(DoubleClickRange(project.get(), {2000, 0}, section, zoom), DoubleClickZoom::RangeToSection);
    EXPECT_EQ(zoom, (MarkedRange{1000, 3000, 1000, -1000}));
    EXPECT_EQ(Range(), (MarkedRange{1000, 1000, 1000, -1000}));
    EXPECT_EQ(project->lastRange, zoom);
    project->currentRange = zoom;
    section.first = 1000;
    section.last = 3000;
    // Once the section already shows the range, a double click inside or outside it asks to zoom
    // out and leaves the range alone.
    EXPECT_EQ(DoubleClickRange(project.get(), {2000, 0}, section, zoom), DoubleClickZoom::ZoomOut);
    EXPECT_EQ(DoubleClickRange(project.get(), {5000, 0}, section, zoom), DoubleClickZoom::ZoomOut);
    EXPECT_EQ(Range(), (MarkedRange{1000, 3000, 1000, -1000}));
}

TEST_F(RangeMarkingTest, ShiftClickOnACursorExtendsTheRangeToIt)
{
    project->currentRange = {1000, 3000, 1, -1};
    ExtendRangeToPosition(project.get(), 5000);
    EXPECT_EQ(Range(), (MarkedRange{1000, 5000, 1, -1}));
    // A position before the start makes the old start 1000 the new end, so the earlier end 5000 is
    // dropped; the amplitudes are kept in both calls.
    ExtendRangeToPosition(project.get(), 200);
    EXPECT_EQ(Range(), (MarkedRange{200, 1000, 1, -1}));
}

TEST(RangeInversionTest, OnlyTheStripsBetweenMovedEdgesAreInverted)
{
    // The cases read the four values as left, top, right, bottom. A single moved edge yields only
    // the strip it swept, and an inner rectangle yields the two side strips. Edges moved on both
    // axes, or a change of shape, yield both whole rectangles, and no change yields nothing.
    const PixelRect old{10, 0, 50, 100};
    EXPECT_EQ(RangeInversionRects(old, RangeShape::Area, {10, 0, 70, 100}, RangeShape::Area),
              (std::vector<PixelRect>{{50, 0, 70, 100}}));
    EXPECT_EQ(RangeInversionRects(old, RangeShape::Area, {30, 0, 40, 100}, RangeShape::Area),
              (std::vector<PixelRect>{{10, 0, 30, 100}, {40, 0, 50, 100}}));
    EXPECT_EQ(RangeInversionRects(old, RangeShape::Area, {10, 20, 50, 100}, RangeShape::Area),
              (std::vector<PixelRect>{{10, 0, 50, 20}}));
    EXPECT_EQ(RangeInversionRects(old, RangeShape::Area, {20, 20, 50, 100}, RangeShape::Area),
              (std::vector<PixelRect>{old, {20, 20, 50, 100}}));
    EXPECT_EQ(RangeInversionRects(old, RangeShape::Area, {10, 0, 10, 100}, RangeShape::Cursor),
              (std::vector<PixelRect>{old, {10, 0, 10, 100}}));
    EXPECT_TRUE(RangeInversionRects(old, RangeShape::Area, old, RangeShape::Area).empty());
}

} // namespace
} // namespace twrtest
