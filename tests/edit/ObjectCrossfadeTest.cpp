/*
 * Checks CrossfadeObjects, which makes two selected objects, or two pairs, meet around the middle
 * of their gap or overlap. The first object is lengthened and the second starts earlier, each by
 * half the fade length past that middle, and fades and hotspots are set to match. A table of bad
 * selections checks that each refusal shows its own message and leaves windows and fades
 * unchanged. The objects are freed after each case.
 */
#include "ObjectFixture.h"

#include "edit/ObjectCrossfade.h"

using namespace twr;

namespace twrtest {
namespace {

using ObjectCrossfadeTest = ObjectTest;

constexpr std::uint32_t kSel = kObjectSelected;

TEST_F(ObjectCrossfadeTest, TwoObjectsMeetInTheMiddleOfTheirGap)
{
    PlayListEntry* x = Add(0, {.start = 0, .end = 1000, .sourceStart = 500, .flags = kSel});
    PlayListEntry* y = Add(1, {.start = 1200, .end = 3000, .sourceStart = 5000, .flags = kSel});
    y->hotspot = 300;
    // The gap 1000..1200 has its middle at 1100, and half the length is 50. So x ends at 1150,
    // with source end 500 + 1150 = 1650, and y starts at 1050, with source start 5000 - 150 =
    // 4850.
    ASSERT_EQ(CrossfadeObjects(virt.get(), 100), ObjectEdit::Changed);
    EXPECT_EQ(WindowOf(x), (Window{0, 1150, 500, 1650}));
    EXPECT_EQ(x->fadeOut, 100);
    EXPECT_EQ(WindowOf(y), (Window{1050, 3000, 4850, 6800}));
    EXPECT_EQ(y->fadeIn, 100);
    // y's hotspot is relative to its start, so moving the start back 150 raises it from 300 to
    // 450, keeping it at 1500.
    EXPECT_EQ(y->hotspot, 450);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ObjectCrossfadeTest, TheLaterObjectIsTheSecondWhateverItsTrack)
{
    PlayListEntry* late = Add(0, {.start = 1200, .end = 3000, .sourceStart = 5000, .flags = kSel});
    PlayListEntry* early = Add(1, {.start = 0, .end = 1000, .sourceStart = 500, .flags = kSel});
    ASSERT_EQ(CrossfadeObjects(virt.get(), 100), ObjectEdit::Changed);
    EXPECT_EQ(early->end, 1150);
    EXPECT_EQ(late->start, 1050);
}

TEST_F(ObjectCrossfadeTest, FourObjectsMoveInPairs)
{
    PlayListEntry* x = Add(0, {.start = 0, .end = 1000, .sourceStart = 500, .flags = kSel});
    // Each partner sits on the next track with the same times but uses source track 1; each pair
    // must end with identical windows and fades.
    PlayListEntry* xPartner = Add(1, {.start = 0, .end = 1000, .sourceStart = 500, .flags = kSel}, nullptr, 1);
    PlayListEntry* y = Add(2, {.start = 1200, .end = 3000, .sourceStart = 5000, .flags = kSel});
    PlayListEntry* yPartner = Add(3, {.start = 1200, .end = 3000, .sourceStart = 5000, .flags = kSel}, nullptr, 1);
    ASSERT_EQ(CrossfadeObjects(virt.get(), 100), ObjectEdit::Changed);
    EXPECT_EQ(WindowOf(xPartner), WindowOf(x));
    EXPECT_EQ(WindowOf(yPartner), WindowOf(y));
    EXPECT_EQ(xPartner->fadeOut, 100);
    EXPECT_EQ(yPartner->fadeIn, 100);
    EXPECT_EQ(y->start, 1050);
}

TEST_F(ObjectCrossfadeTest, AnEarlierStartKeepsTheTrackInOrder)
{
    PlayListEntry* x = Add(0, {.start = 0, .end = 1000, .sourceStart = 500, .flags = kSel});
    Add(1, {.start = 1100, .end = 1150});
    PlayListEntry* y = Add(1, {.start = 1200, .end = 3000, .sourceStart = 5000, .flags = kSel});
    // A length of 300 gives x an end of 1250 and y a start of 950. That is earlier than the object
    // at 1100 on track 1, so y moves to the front of that track.
    ASSERT_EQ(CrossfadeObjects(virt.get(), 300), ObjectEdit::Changed);
    EXPECT_EQ(x->end, 1250);
    EXPECT_EQ(Objects(Track(1))[0], y);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

// One table row: the expected message, the objects to add, the fade length and whether all objects
// share track 0.
struct Refusal {
    const char* message;
    std::vector<ObjectShape> objects; // on tracks 0, 1, ... unless two share track 0
    SampleCount length = 100;
    bool sameTrack = false;
};

TEST_F(ObjectCrossfadeTest, EveryRefusalLeavesTheObjectsAlone)
{
    const ObjectShape x{.start = 0, .end = 1000, .sourceStart = 500, .flags = kSel};
    const ObjectShape y{.start = 1200, .end = 3000, .sourceStart = 5000, .flags = kSel};
    ObjectShape shifted = x;
    shifted.end = 999;
    shifted.sourceStart = 501;
    ObjectShape yShifted = y;
    yShifted.start = 1201;
    // Overlapping by 500: the crossfade runs from 700 to 800.
    const ObjectShape overlap{.start = 500, .end = 3000, .sourceStart = 5000, .flags = kSel};
    ObjectShape xFadeIn = x;
    // A fade-in of 701 reaches past 700, where the crossfade starts.
    xFadeIn.fadeIn = 701;
    ObjectShape overlapFadeOut = overlap;
    // The overlap object ends at 3000, so a fade-out of 2201 starts at 799, inside a crossfade
    // that ends at 800.
    overlapFadeOut.fadeOut = 2201;
    // In the second-object material case, sourceStart 100 would have to move back 150, needing
    // source from -50.
    const Refusal refusals[] = {
        {"Only 1 selected object per track permitted", {x, y}, 100, true},
        {"Only 2 or 4 objects have to be selected", {x, y, y}},
        {"Only 2 or 4 objects have to be selected", {x}},
        {"Both objects must not have the same start time!", {x, {.start = 0, .end = 500, .flags = kSel}}},
        {"First object is too long", {{.start = 0, .end = 5000, .flags = kSel}, y}},
        {"Left objects have different start or end times", {x, shifted, y, y}},
        {"Right objects have different start or end times", {x, x, y, yShifted}},
        {"Fade range is longer than the first object", {x, y}, 1001},
        {"Fade range is longer than the second object",
         {x, {.start = 1200, .end = 1300, .sourceStart = 5000, .flags = kSel}},
         200},
        {"Not enough material on ending of the first object!",
         {{.start = 0, .end = 1000, .sourceStart = 99000, .flags = kSel}, y}},
        {"Conflict with fade in in the first object", {xFadeIn, overlap}},
        {"Not enough material on beginning of the second object!",
         {x, {.start = 1200, .end = 3000, .sourceStart = 100, .flags = kSel}}},
        {"Conflict with fade out in the second object", {x, overlapFadeOut}},
    };
    for (const Refusal& refusal : refusals) {
        std::vector<PlayListEntry*> made;
        std::vector<Window> before;
        for (std::size_t i = 0; i < refusal.objects.size(); ++i) {
            // With sameTrack every object goes on track 0; otherwise object i goes on track i.
            made.push_back(Add(refusal.sameTrack ? 0 : static_cast<std::int32_t>(i), refusal.objects[i]));
            before.push_back(WindowOf(made.back()));
        }
        ClearMessages();
        EXPECT_EQ(CrossfadeObjects(virt.get(), refusal.length), ObjectEdit::Refused) << refusal.message;
        EXPECT_EQ(Messages(), std::vector<std::string>{refusal.message});
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(WindowOf(made[i]), before[i]) << refusal.message;
            EXPECT_EQ(made[i]->fadeIn, refusal.objects[i].fadeIn) << refusal.message;
            EXPECT_EQ(made[i]->fadeOut, refusal.objects[i].fadeOut) << refusal.message;
        }
        // Every object is freed so the next case starts from empty tracks.
        for (SampleInfo* track : Nodes<SampleInfo>(virt->tracks))
            for (PlayListEntry* object : Objects(track))
                FreeObject(track, object);
    }
}

TEST_F(ObjectCrossfadeTest, AnOddLengthStillFitsBesideTheFadeIn)
{
    // M = 750, h = 50: the first object ends at 800 and its fade-out of 101
    // starts at 699, so a fade-in up to 700 would overlap it.
    Add(0, {.start = 0, .end = 1000, .sourceStart = 500, .flags = kSel, .fadeIn = 700});
    Add(1, {.start = 500, .end = 3000, .sourceStart = 5000, .flags = kSel});
    EXPECT_EQ(CrossfadeObjects(virt.get(), 101), ObjectEdit::Refused);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Conflict with fade in in the first object"});
}

} // namespace
} // namespace twrtest
