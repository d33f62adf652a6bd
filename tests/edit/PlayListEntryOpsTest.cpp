/*
 * Tests the single-object operations split, clone, windowed copy, insert and free. Each is checked
 * for its effect on list order, fades, flags, serials and the source track's use count, and for
 * its path when the entry pool is empty. The last test breaks each rule that
 * TrackObjectsConsistent and ProjectObjectsConsistent check, then repairs the list by hand.
 */
#include "ObjectFixture.h"

#include "edit/PlayListEntryOps.h"

using namespace twr;

namespace twrtest {
namespace {

using PlayListEntryOpsTest = ObjectTest;

TEST_F(PlayListEntryOpsTest, SplitKeepsFadesInsideBothPieces)
{
    PlayListEntry* object = Add(0, {.start = 100, .end = 300, .sourceStart = 1000, .fadeIn = 150, .fadeOut = 80});
    object->group = 7;
    object->hotspot = 30;
    // Split at 200 of [100,300): the left part keeps 100 samples, so its fade-in of 150 shrinks to
    // 100 and its fade-out drops. The new piece starts at source 1100, has no fade-in and keeps
    // the fade-out of 80.
    PlayListEntry* piece = SplitPlayListEntry(Track(0), object, 200);
    ASSERT_TRUE(piece);
    EXPECT_EQ(WindowOf(object), (Window{100, 200, 1000, 1100}));
    EXPECT_EQ(object->fadeIn, 100);
    EXPECT_EQ(object->fadeOut, 0);
    EXPECT_EQ(WindowOf(piece), (Window{200, 300, 1100, 1200}));
    EXPECT_EQ(piece->fadeIn, 0);
    EXPECT_EQ(piece->fadeOut, 80);
    EXPECT_EQ(piece->group, 7);
    EXPECT_EQ(piece->hotspot, 30);
    EXPECT_TRUE(piece->flags & kObjectNew);
    EXPECT_FALSE(object->flags & kObjectNew);
    // Each of the two pieces holds one use of the source track.
    EXPECT_EQ(SourceTrack()->useCount, 2);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(PlayListEntryOpsTest, SplitPieceGoesToItsPlaceByStart)
{
    PlayListEntry* longOne = Add(0, {.start = 0, .end = 1000});
    Add(0, {.start = 100, .end = 200});
    Add(0, {.start = 600, .end = 700});
    // The right piece [500,1000) goes between the objects starting at 100 and 600, not to the end
    // of the list.
    ASSERT_TRUE(SplitPlayListEntry(Track(0), longOne, 500));
    EXPECT_EQ(Windows(Track(0)),
              (std::vector<Window>{{0, 500, 0, 500}, {100, 200, 0, 100}, {500, 1000, 500, 1000}, {600, 700, 0, 100}}));
    EXPECT_EQ(Track(0)->objectCount, 4);
}

TEST_F(PlayListEntryOpsTest, SplitOutsideTheObjectChangesNothing)
{
    PlayListEntry* object = Add(0, {.start = 100, .end = 300});
    // A split point on the start or on the end would leave an empty piece; both calls return null
    // and report nothing.
    EXPECT_EQ(SplitPlayListEntry(Track(0), object, 100), nullptr);
    EXPECT_EQ(SplitPlayListEntry(Track(0), object, 300), nullptr);
    EXPECT_EQ(Track(0)->objectCount, 1);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(PlayListEntryOpsTest, CloneTakesOverTheSelectionBehindItsOriginal)
{
    PlayListEntry* object = Add(0, {.start = 100, .end = 300, .flags = kObjectSelected | kObjectLocked});
    Add(0, {.start = 200, .end = 400});
    PlayListEntry* clone = ClonePlayListEntry(Track(0), object);
    ASSERT_TRUE(clone);
    // The clone goes right behind its original, before the object starting at 200. It takes over
    // the selection and gets kObjectNew, while the lock stays on the original only.
    EXPECT_EQ(Objects(Track(0))[1], clone);
    EXPECT_EQ(WindowOf(clone), WindowOf(object));
    EXPECT_EQ(clone->flags, kObjectSelected | kObjectNew);
    EXPECT_EQ(object->flags, kObjectLocked);
    // Original, clone and the second object each hold one use.
    EXPECT_EQ(SourceTrack()->useCount, 3);
}

TEST_F(PlayListEntryOpsTest, CopiesAreFoundBySerialsOfTheirOwn)
{
    PlayListEntry* object = Add(0, {.start = 100, .end = 300});
    PlayListEntry* clone = ClonePlayListEntry(Track(0), object);
    PlayListEntry* piece = SplitPlayListEntry(Track(0), object, 200);
    ASSERT_TRUE(clone && piece);
    for (PlayListEntry* entry : {object, clone, piece})
        EXPECT_EQ(FindObjectBySerial(virt.get(), entry->serial), entry);
    EXPECT_NE(clone->serial, object->serial);
    EXPECT_NE(piece->serial, object->serial);
    EXPECT_NE(piece->serial, clone->serial);
}

TEST_F(PlayListEntryOpsTest, CopyCutsToTheWindowAndMovesToItsStart)
{
    PlayListEntry* left = Add(0, {.start = 50, .end = 150, .sourceStart = 0, .fadeIn = 80, .fadeOut = 10});
    PlayListEntry* right = Add(0, {.start = 350, .end = 450, .sourceStart = 0, .fadeIn = 20, .fadeOut = 70});
    // Copying the window [100,400): left [50,150) keeps 100..150, source 50..100, moved by -100 to
    // [0,50). Its fade-in of 80 is cut to the 50 samples, which leaves no room for the fade-out of
    // 10.
    PlayListEntry* a = CopyPlayListEntry(Track(1), left, nullptr, 100, 400);
    // Passing a puts b behind it. Right keeps 350..400, moved to [250,300), and its fade-out of 70
    // shrinks to 30 so that both fades fit the 50 samples.
    PlayListEntry* b = CopyPlayListEntry(Track(1), right, a, 100, 400);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(WindowOf(a), (Window{0, 50, 50, 100}));
    EXPECT_EQ(a->fadeIn, 50);
    EXPECT_EQ(a->fadeOut, 0);
    EXPECT_EQ(WindowOf(b), (Window{250, 300, 0, 50}));
    EXPECT_EQ(b->fadeIn, 20);
    EXPECT_EQ(b->fadeOut, 30);
    EXPECT_EQ(Objects(Track(1)), (std::vector<PlayListEntry*>{a, b}));
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(PlayListEntryOpsTest, InsertMovesTheCopyBehindTheGivenObject)
{
    PlayListEntry* object = Add(0, {.start = 10, .end = 20, .sourceStart = 5, .fadeIn = 3});
    PlayListEntry* first = Add(1, {.start = 0, .end = 50});
    // The copy is shifted by 100 from its start of 10, to 110, and linked in behind first.
    PlayListEntry* copy = InsertPlayListEntry(Track(1), object, first, 100);
    ASSERT_TRUE(copy);
    EXPECT_EQ(WindowOf(copy), (Window{110, 120, 5, 15}));
    EXPECT_EQ(copy->fadeIn, 3);
    EXPECT_EQ(Objects(Track(1)), (std::vector<PlayListEntry*>{first, copy}));
    EXPECT_EQ(Track(1)->objectCount, 2);
}

TEST_F(PlayListEntryOpsTest, UseCountsReturnToZeroWhenTheProjectIsFreed)
{
    PlayListEntry* object = Add(0, {.start = 0, .end = 100});
    ASSERT_TRUE(SplitPlayListEntry(Track(0), object, 50));
    ASSERT_TRUE(ClonePlayListEntry(Track(0), object));
    ASSERT_TRUE(CopyPlayListEntry(Track(1), object, nullptr, 0, 100));
    ASSERT_TRUE(InsertPlayListEntry(Track(2), object, nullptr, 10));
    // The original, the split piece, the clone, the copy and the inserted copy hold one use each;
    // freeing the project drops all five.
    EXPECT_EQ(SourceTrack()->useCount, 5);
    virt.reset();
    EXPECT_EQ(SourceTrack()->useCount, 0);
}

TEST_F(PlayListEntryOpsTest, FreeingAnObjectClearsASelectionThatShowsIt)
{
    PlayListEntry* object = Add(0, {.start = 0, .end = 100});
    source->selectedRange = object;
    // The source's selected range points at the object, so freeing it must clear that pointer as
    // well as the use and the count.
    FreeObject(Track(0), object);
    EXPECT_EQ(source->selectedRange, nullptr);
    EXPECT_EQ(SourceTrack()->useCount, 0);
    EXPECT_EQ(Track(0)->objectCount, 0);
}

TEST_F(PlayListEntryOpsTest, ExhaustedPoolShowsThePrimitivesMessage)
{
    PlayListEntry* object = Add(0, {.start = 0, .end = 100});
    std::vector<PlayListEntry*> held;
    // Drain the free entries so that the operations below run short of them.
    while (gSystemLists->freePlayListEntryCount > 0)
        held.push_back(CreatePlayListEntry());
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_EQ(SplitPlayListEntry(Track(0), object, 50), nullptr);
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_EQ(ClonePlayListEntry(Track(0), object), nullptr);
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_EQ(CopyPlayListEntry(Track(1), object, nullptr, 0, 50), nullptr);
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_EQ(InsertPlayListEntry(Track(1), object, nullptr, 5), nullptr);
    EXPECT_THAT(Messages(), testing::IsSupersetOf(
                                {"No PlaylistEntry in SplitPlayListEntry", "No PlaylistEntry in ClonePlayListEntry",
                                 "No PlaylistEntry in CopyPlayListEntry", "No PlaylistEntry in InsertPlayListEntry"}));
    // The failed operations leave the object, the object count and the use count as they were.
    EXPECT_EQ(WindowOf(object), (Window{0, 100, 0, 100}));
    EXPECT_EQ(Track(0)->objectCount, 1);
    EXPECT_EQ(SourceTrack()->useCount, 1);
    // The drained entries go back to the pool.
    for (PlayListEntry* entry : held)
        FreePlayListEntry(entry);
}

TEST_F(PlayListEntryOpsTest, ObjectListCheckFindsEachBrokenRule)
{
    // Each case breaks one rule on a track of two objects.
    const struct {
        const char* name;
        void (*breakRule)(SampleInfo* track, PlayListEntry* first, PlayListEntry* second);
    } cases[] = {
        {"count", [](SampleInfo* track, PlayListEntry*, PlayListEntry*) { ++track->objectCount; }},
        {"order",
         [](SampleInfo*, PlayListEntry* first, PlayListEntry*) {
             // Moving first to 500..600 places it after second at 200 while it is still ahead in
             // the list.
             first->start += 500;
             first->end += 500;
         }},
        {"source window", [](SampleInfo*, PlayListEntry*, PlayListEntry* second) { ++second->sourceEnd; }},
        {"fade in", [](SampleInfo*, PlayListEntry* first, PlayListEntry*) { first->fadeIn = 101; }},
        {"fades together",
         [](SampleInfo*, PlayListEntry*, PlayListEntry* second) {
             // 60 and 50 together exceed the 100 samples of the object.
             second->fadeIn = 60;
             second->fadeOut = 50;
         }},
        {"negative fade", [](SampleInfo*, PlayListEntry* first, PlayListEntry*) { first->fadeOut = -1; }},
        {"link", [](SampleInfo*, PlayListEntry* first, PlayListEntry* second) { second->pred = first->pred; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayListEntry* first = Add(2, {.start = 0, .end = 100});
        PlayListEntry* second = Add(2, {.start = 200, .end = 300});
        ASSERT_TRUE(TrackObjectsConsistent(Track(2)));
        c.breakRule(Track(2), first, second);
        // The project check fails too, since it covers this track.
        EXPECT_FALSE(TrackObjectsConsistent(Track(2)));
        EXPECT_FALSE(ProjectObjectsConsistent(virt.get()));
        // Repaired by hand, so that the objects can be freed.
        Remove(first);
        Remove(second);
        // The links and count can no longer be trusted, so the list is reset to empty before the
        // objects' uses are dropped and they go back to the pool.
        NewList(&Track(2)->objects);
        Track(2)->objectCount = 0;
        DropUse(first->sourceTrack);
        DropUse(second->sourceTrack);
        FreePlayListEntry(first);
        FreePlayListEntry(second);
    }
}

} // namespace
} // namespace twrtest
