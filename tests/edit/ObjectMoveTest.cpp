/*
 * Drives MoveSelectedObjects and its helpers on the fixture's virtual project. The tests cover
 * whole-object moves in time and across tracks, edits through the start, end, fade and volume
 * handles, and snapping of drag targets to the raster. They also cover grabbing an object and
 * FinishObjectMove, which settles the projects once a drag ends. Each test selects objects through
 * kObjectSelected and checks the object fields afterwards.
 */
#include "ObjectFixture.h"

#include "edit/ObjectMove.h"
#include "project/Raster.h"

using namespace twr;

namespace twrtest {
namespace {

using ObjectMoveTest = ObjectTest;

constexpr std::uint32_t kSel = kObjectSelected;

TEST_F(ObjectMoveTest, AMoveLeftStopsTheLeftmostObjectAtZero)
{
    PlayListEntry* a = Add(0, {.start = 100, .end = 200, .flags = kSel});
    PlayListEntry* b = Add(1, {.start = 400, .end = 500, .flags = kSel});
    PlayListEntry* locked = Add(2, {.start = 50, .end = 60, .flags = kSel | kObjectLocked});
    // The leftmost movable object can go back only 100 samples, so the whole selection moves by
    // -100 instead of -500. The locked object is neither moved nor counted, which gives 2.
    EXPECT_EQ(MoveSelectedObjects(virt.get(), virt.get(), {.mode = DragMode::Move, .delta = -500}), 2);
    EXPECT_EQ(a->start, 0);
    EXPECT_EQ(b->start, 300);
    EXPECT_EQ(locked->start, 50);
    EXPECT_EQ(a->sourceStart, 0);
}

TEST_F(ObjectMoveTest, TheRasterDecidesHowAMoveBeforeZeroIsLimited)
{
    PlayListEntry* a = Add(0, {.start = 100, .end = 200, .flags = kSel});
    virt->rasterOn = 1;
    virt->rasterKind = static_cast<std::int32_t>(RasterKind::Objects);
    // With the object raster on, a move that would pass zero is refused as a whole, so a stays at
    // 100.
    MoveSelectedObjects(virt.get(), virt.get(), {.mode = DragMode::Move, .delta = -500});
    EXPECT_EQ(a->start, 100);
    for (const RasterKind kind : {RasterKind::Range, RasterKind::FixedBar, RasterKind::FreeBar}) {
        // The window is reset because each pass moves the object to 0.
        a->start = 100;
        a->end = 200;
        virt->rasterKind = static_cast<std::int32_t>(kind);
        MoveSelectedObjects(virt.get(), virt.get(), {.mode = DragMode::Move, .delta = -500});
        EXPECT_EQ(a->start, 0) << static_cast<int>(kind);
    }
}

TEST_F(ObjectMoveTest, TrackStepsStayWithinTheTracks)
{
    PlayListEntry* a = Add(1, {.start = 0, .end = 100, .flags = kSel});
    PlayListEntry* b = Add(2, {.start = 0, .end = 100, .flags = kSel});
    // With four tracks the highest selected object, on track 2, can go down only one track, so
    // both objects move by one instead of three; the time delta of 10 still applies.
    MoveSelectedObjects(virt.get(), virt.get(), {.mode = DragMode::Move, .delta = 10, .trackDelta = 3});
    EXPECT_EQ(Objects(Track(2)), (std::vector<PlayListEntry*>{a}));
    EXPECT_EQ(Objects(Track(3)), (std::vector<PlayListEntry*>{b}));
    EXPECT_EQ(Track(1)->objectCount, 0);
    EXPECT_EQ(b->start, 10);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(ObjectMoveTest, MovedObjectsStayBehindObjectsOfTheSameStart)
{
    PlayListEntry* still = Add(0, {.start = 200, .end = 300});
    PlayListEntry* moved = Add(0, {.start = 100, .end = 150, .flags = kSel});
    // The moved object lands on 200, the start of the still one, and goes behind it in the list.
    MoveSelectedObjects(virt.get(), virt.get(), {.mode = DragMode::Move, .delta = 100});
    EXPECT_EQ(Objects(Track(0)), (std::vector<PlayListEntry*>{still, moved}));
}

TEST_F(ObjectMoveTest, ObjectsMoveIntoAnotherVirtualProject)
{
    Project* other = OtherVirtual("OTHER.VIP", 2);
    other->sampleRate = 22050;
    PlayListEntry* a = Add(3, {.start = 0, .end = 100, .flags = kSel});
    // Track 3 of virt can reach at most track 1 of the two-track project, hence -2.
    EXPECT_EQ(LimitTrackDelta(virt.get(), other, 0), -2);
    MoveSelectedObjects(virt.get(), other, {.mode = DragMode::Move, .delta = 0, .trackDelta = -2});
    EXPECT_EQ(Objects(GetTrack(other, 1)), (std::vector<PlayListEntry*>{a}));
    const std::int32_t counter = virt->changeCounter;
    // After the move into other, FinishObjectMove counts one change on virt and changes other's
    // sample rate from 22050 to 44100.
    FinishObjectMove(other, virt.get());
    EXPECT_EQ(virt->changeCounter, counter + 1);
    EXPECT_EQ(other->sampleRate, 44100);
}

TEST_F(ObjectMoveTest, HandlesKeepTheObjectRules)
{
    PlayListEntry* a =
        Add(0, {.start = 1000, .end = 2000, .sourceStart = 100, .flags = kSel, .fadeIn = 100, .fadeOut = 100});
    a->hotspot = 50;
    struct Step {
        DragMode mode;
        SampleIndex delta;
        Window window;
        std::int32_t fadeIn, fadeOut;
    };
    // Steps run in order on the same object, each from the previous step's result; a refused step
    // leaves window and fades as they were. Fade-in 100 - 150 would be -50. A start delta of -99
    // gives start 901 and sourceStart 1, while -100 would take sourceStart to 0. An end of 1500
    // leaves 599 samples, fewer than the 700 of both fades.
    const Step steps[] = {
        {DragMode::FadeInHandle, -150, {1000, 2000, 100, 1100}, 100, 100}, // below 0: refused
        {DragMode::FadeInHandle, 300, {1000, 2000, 100, 1100}, 400, 100},
        {DragMode::FadeOutHandle, 600, {1000, 2000, 100, 1100}, 400, 100}, // would cross the fade-in
        {DragMode::FadeOutHandle, -200, {1000, 2000, 100, 1100}, 400, 300},
        {DragMode::StartHandle, -100, {1000, 2000, 100, 1100}, 400, 300}, // source would reach 0
        {DragMode::StartHandle, -99, {901, 2000, 1, 1100}, 400, 300},
        {DragMode::EndHandle, -500, {901, 2000, 1, 1100}, 400, 300}, // would cross the fades
        {DragMode::EndHandle, 50, {901, 2050, 1, 1150}, 400, 300},
        {DragMode::EndHandle, 100000, {901, 2050, 1, 1150}, 400, 300}, // past the source's end
    };
    for (const Step& step : steps) {
        MoveSelectedObjects(virt.get(), virt.get(), {.mode = step.mode, .delta = step.delta});
        EXPECT_EQ(WindowOf(a), step.window) << static_cast<int>(step.mode) << " " << step.delta;
        EXPECT_EQ(a->fadeIn, step.fadeIn) << static_cast<int>(step.mode) << " " << step.delta;
        EXPECT_EQ(a->fadeOut, step.fadeOut) << static_cast<int>(step.mode) << " " << step.delta;
    }
    // The hotspot keeps its absolute place when the start moves: 1000 + 50 = 901 + 149.
    EXPECT_EQ(a->hotspot, 149);
    // The source project's current range shows the object's final source window.
    EXPECT_EQ(source->currentRange.start, 1);
    EXPECT_EQ(source->currentRange.end, 1150);
}

TEST_F(ObjectMoveTest, TheVolumeHandleSetsEverySelectedObject)
{
    PlayListEntry* a = Add(0, {.start = 0, .end = 100, .flags = kSel});
    PlayListEntry* b = Add(1, {.start = 0, .end = 100, .flags = kSel});
    MoveSelectedObjects(virt.get(), virt.get(), {.mode = DragMode::VolumeHandle, .volume = 40000});
    EXPECT_EQ(a->volume, 40000);
    EXPECT_EQ(b->volume, 40000);
}

TEST_F(ObjectMoveTest, DragTargetsSnapTheSyncPoint)
{
    Add(0, {.start = 1000, .end = 2000});
    PlayListEntry* grabbed = Add(1, {.start = 0, .end = 100, .flags = kSel});
    grabbed->hotspot = 30;
    // Without the raster the target comes back unchanged.
    EXPECT_EQ(SnapDragTarget(virt.get(), 965, 30, 1.0), 965);
    virt->rasterOn = 1;
    virt->rasterKind = static_cast<std::int32_t>(RasterKind::Objects);
    // With the object raster the sync point 965 + 30 = 995 snaps to the object start at 1000, so
    // the target becomes 970. From 900, the sync point 930 is not pulled to 1000.
    EXPECT_EQ(SnapDragTarget(virt.get(), 965, 30, 1.0), 970);
    EXPECT_EQ(SnapDragTarget(virt.get(), 900, 30, 1.0), 900);
    virt->rasterKind = static_cast<std::int32_t>(RasterKind::FixedBar);
    virt->rasterStep = 500;
    virt->rasterOffset = 0;
    // With bars every 500 samples the sync point 790 is nearer to 1000 than to 500, so the target
    // again becomes 970.
    EXPECT_EQ(SnapDragTarget(virt.get(), 760, 30, 1.0), 970);
    // For a move the result follows the snapped target; for a fade handle it follows the unsnapped
    // one.
    EXPECT_EQ(DragDelta(DragMode::Move, grabbed, 965, 970), 970);
    EXPECT_EQ(DragDelta(DragMode::FadeInHandle, grabbed, 965, 970), 965);
}

TEST_F(ObjectMoveTest, GrabbingAnObjectShowsItsSourceAndSelectsItsGroup)
{
    PlayListEntry* other = Add(0, {.start = 0, .end = 100, .flags = kSel});
    PlayListEntry* grabbed = Add(1, {.start = 200, .end = 500, .sourceStart = 40, .group = 4});
    PlayListEntry* partner = Add(2, {.start = 200, .end = 500, .group = 4});
    EXPECT_EQ(ObjectAt(Track(1), 300), grabbed);
    // A position equal to the object's start does not find it.
    EXPECT_EQ(ObjectAt(Track(1), 200), nullptr);
    // With shift held the existing selection stays. Without shift it is cleared, and the grabbed
    // object and its group partner are selected.
    GrabObject(virt.get(), grabbed, ShiftKey::Down);
    EXPECT_TRUE(other->flags & kSel);
    GrabObject(virt.get(), grabbed, ShiftKey::Up);
    EXPECT_FALSE(other->flags & kSel);
    EXPECT_TRUE(grabbed->flags & kSel);
    EXPECT_TRUE(partner->flags & kSel);
    // The source shows the grabbed object's window, sourceStart 40 plus length 300 giving 340, and
    // the source becomes the active project.
    EXPECT_EQ(source->selectedRange, grabbed);
    EXPECT_EQ(source->currentRange.start, 40);
    EXPECT_EQ(source->currentRange.end, 340);
    EXPECT_EQ(gSystemLists->activeProject, source.get());
}

TEST_F(ObjectMoveTest, FinishingAMovePastTheEndGrowsTheProject)
{
    Add(0, {.start = 9000, .end = 12000, .flags = kSel});
    const std::int32_t counter = virt->changeCounter;
    // The object ends at 12000, past the length 10000, so the project grows, here to 15000, and
    // counts one change. A second call finds nothing to grow and returns false.
    EXPECT_TRUE(FinishObjectMove(virt.get(), virt.get()));
    EXPECT_EQ(virt->length, 15000);
    EXPECT_EQ(virt->changeCounter, counter + 1);
    EXPECT_FALSE(FinishObjectMove(virt.get(), virt.get()));
}

} // namespace
} // namespace twrtest
