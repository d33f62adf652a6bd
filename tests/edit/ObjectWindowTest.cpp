/*
 * Checks the time-window operations on three overlapping objects: closing and opening a gap, and
 * keeping, taking, copying and pasting a window. Results are compared as object windows in list
 * order. Use counts on the source track show one use per resulting piece.
 */
#include "ObjectFixture.h"

#include "edit/TrackWindowOps.h"

using namespace twr;

namespace twrtest {
namespace {

// Objects [0,100) [100,300) [250,400) on track 0, sources from 0.
class ObjectWindowTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Add(0, {.start = 0, .end = 100});
        Add(0, {.start = 100, .end = 300, .fadeIn = 150, .fadeOut = 20});
        Add(0, {.start = 250, .end = 400});
    }
};

TEST_F(ObjectWindowTest, CloseGapRemovesTheWindowAndPullsTheRestLeft)
{
    ASSERT_TRUE(CloseGap(Track(0), 150, 350));
    // Removing [150,350) cuts the second object to 50 samples. It leaves 350..400 of the third,
    // pulled left by 200 to [150,200) with source 100..150.
    EXPECT_EQ(Windows(Track(0)), (std::vector<Window>{{0, 100, 0, 100}, {100, 150, 0, 50}, {150, 200, 100, 150}}));
    EXPECT_EQ(SourceTrack()->useCount, 3);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(ObjectWindowTest, OpenGapMovesEverythingFromThePoint)
{
    ASSERT_TRUE(OpenGap(Track(0), 200, 250));
    // The second object is split at 200 and its right part moves 50 to [250,350); the third moves
    // from 250 to 300.
    EXPECT_EQ(Windows(Track(0)),
              (std::vector<Window>{{0, 100, 0, 100}, {100, 200, 0, 100}, {250, 350, 100, 200}, {300, 450, 0, 150}}));
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(ObjectWindowTest, KeepWindowLeavesOnlyTheWindowAtZero)
{
    ASSERT_TRUE(KeepWindow(Track(0), 50, 260));
    // Parts inside [50,260) stay, moved left by 50; of the third object only 250..260 remains.
    EXPECT_EQ(Windows(Track(0)), (std::vector<Window>{{0, 50, 50, 100}, {50, 210, 0, 160}, {200, 210, 0, 10}}));
    EXPECT_EQ(SourceTrack()->useCount, 3);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(ObjectWindowTest, TakeWindowMovesTheObjectsIntoTheClipTrack)
{
    // Track 0 keeps the parts outside the window unmoved, and track 3 gets the window parts at
    // zero. Three pieces on each side give six uses.
    ASSERT_TRUE(TakeWindow(Track(0), Track(3), 50, 260));
    EXPECT_EQ(Windows(Track(0)), (std::vector<Window>{{0, 50, 0, 50}, {260, 300, 160, 200}, {260, 400, 10, 150}}));
    EXPECT_EQ(Windows(Track(3)), (std::vector<Window>{{0, 50, 50, 100}, {50, 210, 0, 160}, {200, 210, 0, 10}}));
    for (PlayListEntry* object : Objects(Track(3)))
        EXPECT_FALSE(object->flags & kObjectNew);
    EXPECT_EQ(SourceTrack()->useCount, 6);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(ObjectWindowTest, CopyWindowSkipsObjectsThatOnlyTouchIt)
{
    ASSERT_TRUE(CopyWindow(Track(0), Track(3), 100, 250));
    // The first object ends at 100 and the third starts at 250, so only the second is copied. Its
    // fade-out goes with its cut end, while the fade-in of 150 fits the 150 samples.
    EXPECT_EQ(Windows(Track(3)), (std::vector<Window>{{0, 150, 0, 150}}));
    EXPECT_EQ(Objects(Track(3))[0]->fadeOut, 0);
    EXPECT_EQ(Objects(Track(3))[0]->fadeIn, 150);
    EXPECT_EQ(Track(0)->objectCount, 3);
}

TEST_F(ObjectWindowTest, PasteAllInsertsBeforeObjectsOfTheSameStart)
{
    Add(3, {.start = 0, .end = 50, .sourceStart = 7000});
    ASSERT_TRUE(PasteAll(Track(3), Track(0), 100));
    const std::vector<PlayListEntry*> objects = Objects(Track(0));
    ASSERT_EQ(objects.size(), 4u);
    // The pasted object, moved from 0 to 100, sits before the existing object that also starts at
    // 100.
    EXPECT_EQ(WindowOf(objects[1]), (Window{100, 150, 7000, 7050}));
    EXPECT_EQ(objects[2]->start, 100);
    EXPECT_EQ(Track(0)->objectCount, 4);
}

} // namespace
} // namespace twrtest
