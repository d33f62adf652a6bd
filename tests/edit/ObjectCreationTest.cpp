/*
 * Checks how objects are made from the active project's source material. NewObject and
 * CreateObjects take their window from the source's current range, from a stored range entry, or
 * from an object shown as the source's selected range. Drops fill tracks starting from a chosen
 * one. SetUp makes the fixture's source the active project, with its own current range and sample
 * rate. The tests cover grouping, growing the project, ordering, refusals and running out of
 * entries.
 */
#include "ObjectFixture.h"

#include "edit/ObjectCreation.h"
#include "project/RangeList.h"

using namespace twr;

namespace twrtest {
namespace {

class ObjectCreationTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The range is given end first, yet the objects are expected to cover source 1000..3000,
        // 2000 samples long, and to be named after 1000.
        source->currentRange = {3000, 1000, 20000, -20000};
        source->sampleRate = 22050;
        gSystemLists->activeProject = source.get();
    }
};

TEST_F(ObjectCreationTest, NewObjectTakesTheCurrentRangeOfEverySourceTrack)
{
    // With a cursor at 500, each of the source's two tracks gives one object at 500..2500 on the
    // matching track. The two objects are grouped together as 1, and the virtual project takes the
    // source's sample rate.
    virt->currentRange = {500, 500, 0, 0};
    const CreatedObjects created = NewObject(virt.get());
    EXPECT_EQ(created.count, 2);
    EXPECT_FALSE(created.grew);
    ASSERT_EQ(Track(0)->objectCount, 1);
    PlayListEntry* left = Objects(Track(0))[0];
    PlayListEntry* right = Objects(Track(1))[0];
    EXPECT_EQ(WindowOf(left), (Window{500, 2500, 1000, 3000}));
    EXPECT_EQ(left->sourceTrack, SourceTrack(0));
    EXPECT_EQ(right->sourceTrack, SourceTrack(1));
    EXPECT_EQ(left->sourceProject, source.get());
    EXPECT_EQ(EntryName(left), "Region 1000");
    EXPECT_EQ(left->upperBound, 20000);
    EXPECT_EQ(left->group, 1);
    EXPECT_EQ(right->group, 1);
    EXPECT_EQ(virt->sampleRate, 22050);
    EXPECT_EQ(SourceTrack(0)->useCount, 1);
    EXPECT_EQ(Track(2)->objectCount, 0);
}

TEST_F(ObjectCreationTest, AStoredRangeGivesWindowColourAndName)
{
    // A range entry stored in the source is expected to win over the current range. It gives the
    // window 40..90 placed at 0, plus its name, colour and lower bound.
    PlayListEntry* stored = AddRangeEntry(source.get(), 40, 90, -7, 7, "Kick");
    stored->colour = 0x123456;
    CreateObjects(virt.get(), 0, 0);
    PlayListEntry* object = Objects(Track(0))[0];
    EXPECT_EQ(WindowOf(object), (Window{0, 50, 40, 90}));
    EXPECT_EQ(EntryName(object), "Kick");
    EXPECT_EQ(object->colour, 0x123456u);
    EXPECT_EQ(object->lowerBound, -7);
}

TEST_F(ObjectCreationTest, AnObjectShowingItsSourceGivesItsWindowUntilItsProjectCloses)
{
    Project* other = OtherVirtual("OTHER.VIP");
    PlayListEntry* shown = Add(0, {.start = 0, .end = 300, .sourceStart = 700}, other);
    SetEntryName(shown, "Snare");
    // An object in another project, shown as the source's selected range, supplies its window
    // 700..1000 and its name.
    source->selectedRange = shown;
    CreateObjects(virt.get(), 0, 0);
    EXPECT_EQ(WindowOf(Objects(Track(0))[0]), (Window{0, 300, 700, 1000}));
    EXPECT_EQ(EntryName(Objects(Track(0))[0]), "Snare");
    // Closing the other project is expected to clear selectedRange, so the next creation falls
    // back to the current range.
    others.clear();
    CreateObjects(virt.get(), 5000, 0);
    EXPECT_EQ(WindowOf(Objects(Track(0))[1]), (Window{5000, 7000, 1000, 3000}));
    EXPECT_EQ(source->selectedRange, nullptr);
}

TEST_F(ObjectCreationTest, ADropIntoTheLastTrackMakesOneObject)
{
    // Dropping at track 3 leaves room for only one of the source's two tracks.
    const DropTracks tracks = DropTrackSpan(virt.get(), source.get(), 3);
    EXPECT_EQ(tracks.count, 1);
    virt->selectedRange = AddRangeEntry(virt.get(), 0, 5, 0, 0, "x");
    const CreatedObjects created = DropRangeObjects(virt.get(), 100, 3);
    EXPECT_EQ(created.count, 1);
    EXPECT_EQ(Track(3)->objectCount, 1);
    EXPECT_EQ(virt->selectedRange, nullptr);
}

TEST_F(ObjectCreationTest, AMonoSourceMakesUngroupedObjects)
{
    auto mono = MakeProject({.length = 1000, .tracks = 1, .name = "MONO.RAP"});
    mono->currentRange = {0, 100, 0, 0};
    gSystemLists->activeProject = mono.get();
    CreateObjects(virt.get(), 0, 0);
    EXPECT_EQ(Objects(Track(0))[0]->group, 0);
    // virt is released while mono still exists; mono, a local, is destroyed at scope end, before
    // the fixture tears virt down.
    virt.reset();
}

TEST_F(ObjectCreationTest, ObjectsPastTheEndGrowTheProjectToFiveQuarters)
{
    virt->horizontalBars[0] = {};
    Track(0)->sections[0].first = 0;
    Track(0)->sections[0].last = 10000;
    // Placed at 9000, the object runs to 11000, past the end. The length and the first section's
    // end both grow to 11000 * 5 / 4 = 13750.
    const CreatedObjects created = CreateObjects(virt.get(), 9000, 0);
    EXPECT_TRUE(created.grew);
    EXPECT_EQ(virt->length, 11000 * 5 / 4);
    EXPECT_EQ(Track(0)->sections[0].last, 11000 * 5 / 4);
}

TEST_F(ObjectCreationTest, NewObjectsGoBeforeObjectsOfTheSameStart)
{
    PlayListEntry* existing = Add(0, {.start = 500, .end = 600});
    // The new object at 500 goes first, pushing the existing one to index 1.
    CreateObjects(virt.get(), 500, 0);
    EXPECT_EQ(Objects(Track(0))[1], existing);
}

TEST_F(ObjectCreationTest, RefusalsLeaveTheProjectAlone)
{
    const std::int32_t counter = virt->changeCounter;
    // Refused in turn: a physical target, no active project, the target itself as active project,
    // and a zero-length range. Neither the change counter nor the sample rate moves.
    CreateObjects(source.get(), 0, 0);
    gSystemLists->activeProject = nullptr;
    CreateObjects(virt.get(), 0, 0);
    gSystemLists->activeProject = virt.get();
    CreateObjects(virt.get(), 0, 0);
    gSystemLists->activeProject = source.get();
    source->currentRange = {70, 70, 0, 0};
    CreateObjects(virt.get(), 0, 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Nur bei virtuellem Projekt", "No active project!",
                                                    "No active project!", "No range marked !"}));
    EXPECT_EQ(virt->changeCounter, counter);
    EXPECT_EQ(virt->sampleRate, 44100);
}

TEST_F(ObjectCreationTest, AnExhaustedPoolKeepsTheObjectsMadeSoFar)
{
    // Takes every free entry but one and then makes further record allocations fail, so the second
    // object cannot be made.
    std::vector<PlayListEntry*> held{CreatePlayListEntry()};
    while (gSystemLists->freePlayListEntryCount > 1)
        held.push_back(CreatePlayListEntry());
    FailAllocationAfter(AllocKind::Record, 1);
    const std::int32_t counter = virt->changeCounter;
    EXPECT_EQ(CreateObjects(virt.get(), 0, 0).count, 1);
    EXPECT_THAT(Messages(), testing::Contains("No PlaylistEntry"));
    // The one object already made stays, with its use counted, but no change is counted.
    EXPECT_EQ(virt->changeCounter, counter);
    EXPECT_EQ(SourceTrack(0)->useCount, 1);
    // Returns the held entries to the pool.
    for (PlayListEntry* entry : held)
        FreePlayListEntry(entry);
}

} // namespace
} // namespace twrtest
