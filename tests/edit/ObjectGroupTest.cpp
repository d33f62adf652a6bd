/*
 * Checks how object group numbers are found and handed out again: the smallest number free in all
 * virtual projects, new numbers for pieces flagged new after a split, and new numbers for a clip's
 * groups that clash with groups already in use. Objects come from the fixture's Add, extra
 * projects from OtherVirtual.
 */
#include "ObjectFixture.h"

#include "edit/GroupNumbers.h"
#include "edit/ObjectActions.h"

using namespace twr;

namespace twrtest {
namespace {

using ObjectGroupTest = ObjectTest;

TEST_F(ObjectGroupTest, SmallestFreeNumberLooksAtEveryVirtualProjectAndBothFields)
{
    EXPECT_EQ(SmallestFreeGroup(), 1);
    PlayListEntry* object = Add(0, {.start = 0, .end = 10, .group = 1});
    object->previousGroup = 2;
    Project* other = OtherVirtual("OTHER.VIP");
    Add(0, {.start = 0, .end = 10, .group = 3}, other);
    Add(0, {.start = 0, .end = 10, .group = 5}, other);
    // Numbers 1, 2, 3 and 5 are taken, the 2 only as a previous group, so 4 is the smallest free
    // one.
    EXPECT_EQ(SmallestFreeGroup(), 4);
    EXPECT_TRUE(GroupInUse(2));
    EXPECT_FALSE(GroupInUse(4));
}

TEST_F(ObjectGroupTest, NewPiecesLeaveTheirGroupButStayTogether)
{
    PlayListEntry* left = Add(0, {.start = 0, .end = 100, .group = 1});
    PlayListEntry* right = Add(1, {.start = 0, .end = 100, .group = 1});
    PlayListEntry* lone = Add(2, {.start = 0, .end = 100, .group = 2});
    left->previousGroup = 2;
    PlayListEntry* leftPiece = SplitPlayListEntry(Track(0), left, 50);
    PlayListEntry* rightPiece = SplitPlayListEntry(Track(1), right, 50);
    PlayListEntry* lonePiece = SplitPlayListEntry(Track(2), lone, 60);
    // Groups 1 and 2 are still held by the originals, so the first new number is 3. Pieces that
    // shared an old number get the same new one, which keeps the pieces on tracks 0 and 1
    // together.
    RenumberNewObjects(virt.get());
    // Group 1 of the new pieces becomes 3, their group 2 becomes 4.
    EXPECT_EQ(leftPiece->group, 3);
    EXPECT_EQ(rightPiece->group, 3);
    EXPECT_EQ(leftPiece->previousGroup, 4);
    EXPECT_EQ(lonePiece->group, 4);
    EXPECT_EQ(left->group, 1);
    EXPECT_EQ(left->previousGroup, 2);
    EXPECT_EQ(lone->group, 2);
    for (SampleInfo* track : {Track(0), Track(1), Track(2)})
        for (PlayListEntry* object : Objects(track))
            EXPECT_FALSE(object->flags & kObjectNew);
}

TEST_F(ObjectGroupTest, ClipKeepsGroupsThatCollideWithNothing)
{
    Project* clip = OtherVirtual("VirtClip");
    Add(0, {.start = 0, .end = 10, .group = 1});
    PlayListEntry* taken = Add(0, {.start = 0, .end = 10, .group = 1}, clip);
    PlayListEntry* partner = Add(1, {.start = 0, .end = 10, .group = 1}, clip);
    PlayListEntry* free = Add(1, {.start = 20, .end = 30, .group = 7}, clip);
    RenumberClipGroups(clip);
    // Group 1 is taken by the object on virt, so the clip's group 1 moves to 2, the smallest free
    // number; group 7 clashes with nothing and is kept.
    EXPECT_EQ(taken->group, 2);
    EXPECT_EQ(partner->group, 2);
    EXPECT_EQ(free->group, 7);
}

} // namespace
} // namespace twrtest
