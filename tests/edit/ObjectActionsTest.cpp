/*
 * Checks ApplyToObjects on one track of the shared object fixture: flag actions, value actions,
 * grouping, removal, splitting and cloning. Each action is checked against the exact flags,
 * fields, windows and source-track use counts it should leave. The row fixture builds three
 * adjacent objects whose selection and group numbers differ, so each action's reach can be read
 * object by object. The last test turns to SelectObjectWithGroup and DeselectAllObjects, which act
 * on the whole project rather than on one track.
 */
#include "ObjectFixture.h"

#include "edit/ObjectActions.h"
#include "project/RangeList.h"

using namespace twr;

namespace twrtest {
namespace {

using ObjectActionsTest = ObjectTest;

constexpr std::uint32_t kSel = kObjectSelected;

// Three objects: [0,100) selected, [100,200) not, [200,300) selected.
class ObjectActionsRow : public ObjectActionsTest {
protected:
    void SetUp() override
    {
        ObjectActionsTest::SetUp();
        a = Add(0, {.start = 0, .end = 100, .flags = kSel, .group = 3});
        b = Add(0, {.start = 100, .end = 200, .group = 3});
        c = Add(0, {.start = 200, .end = 300, .flags = kSel});
    }
    PlayListEntry* a = nullptr;
    PlayListEntry* b = nullptr;
    PlayListEntry* c = nullptr;
};

TEST_F(ObjectActionsRow, FlagActionsTouchTheirObjectsOnly)
{
    struct Case {
        ObjectAction action;
        ObjectActionArgs args;
        std::uint32_t a, b, c;
    };
    // Each case gives the action, its args and the flags expected on a, b and c. The window cases
    // fit half-open spans: {200,200} leaves b, which ends at 200, unselected, and {99,200}
    // deselects a but not c, which starts at 200.
    const Case cases[] = {
        {ObjectAction::Toggle, {}, 0, kSel, 0},
        {ObjectAction::Lock, {}, kSel | kObjectLocked, 0, kSel | kObjectLocked},
        {ObjectAction::SelectInWindow, {.x = 150, .y = 201}, kSel, kSel, kSel},
        {ObjectAction::SelectInWindow, {.x = 200, .y = 200}, kSel, 0, kSel},
        {ObjectAction::DeselectInWindow, {.x = 99, .y = 200}, 0, 0, kSel},
        {ObjectAction::SelectGroup, {.x = 3}, kSel, kSel, kSel},
    };
    // Flags are reset before every case, so each action starts from the fixture's state with a and
    // c selected and b not.
    for (const Case& c0 : cases) {
        a->flags = kSel;
        b->flags = 0;
        c->flags = kSel;
        EXPECT_TRUE(ApplyToObjects(Track(0), c0.action, c0.args));
        EXPECT_EQ(a->flags, c0.a) << static_cast<int>(c0.action);
        EXPECT_EQ(b->flags, c0.b) << static_cast<int>(c0.action);
        EXPECT_EQ(c->flags, c0.c) << static_cast<int>(c0.action);
    }
    // Unlock is expected to clear only the lock bit and keep the selection.
    c->flags = kSel | kObjectLocked;
    ApplyToObjects(Track(0), ObjectAction::Unlock);
    EXPECT_EQ(c->flags, kSel);
}

TEST_F(ObjectActionsRow, ValueActionsChangeTheSelectedObjects)
{
    // The hotspot is expected to be stored relative to each object's start: 250 stays 250 for a,
    // which starts at 0, and becomes 50 for c, which starts at 200.
    ApplyToObjects(Track(0), ObjectAction::SetHotspot, {.x = 250});
    ApplyToObjects(Track(0), ObjectAction::Colour, {.colour = 0x0000FF});
    ApplyToObjects(Track(0), ObjectAction::BackgroundColour, {.colour = 0x00FF00});
    ApplyToObjects(Track(0), ObjectAction::Name, {.name = "A name that is much longer than twenty-nine"});
    EXPECT_EQ(a->hotspot, 250);
    EXPECT_EQ(c->hotspot, 50);
    EXPECT_EQ(b->hotspot, 0);
    EXPECT_EQ(c->colour, 0x0000FFu);
    EXPECT_EQ(c->backgroundColour, 0x00FF00u);
    EXPECT_EQ(b->backgroundColour, 0x00FFFFFFu);
    // Names are cut to 29 characters.
    EXPECT_EQ(EntryName(a), "A name that is much longer th");
    EXPECT_EQ(EntryName(b), "");
}

TEST_F(ObjectActionsRow, GroupingRemembersAndRestoresThePreviousGroup)
{
    // Only the selected a and c are regrouped. Each keeps its old group in previousGroup (3 for a,
    // 0 for c) so that Ungroup can put it back and then zero it.
    ApplyToObjects(Track(0), ObjectAction::Group, {.x = 9});
    EXPECT_EQ(a->group, 9);
    EXPECT_EQ(a->previousGroup, 3);
    EXPECT_EQ(c->group, 9);
    EXPECT_EQ(c->previousGroup, 0);
    EXPECT_EQ(b->group, 3);
    ApplyToObjects(Track(0), ObjectAction::Ungroup);
    EXPECT_EQ(a->group, 3);
    EXPECT_EQ(a->previousGroup, 0);
    EXPECT_EQ(c->group, 0);
}

TEST_F(ObjectActionsRow, RemovingFreesObjectsAndTheirUses)
{
    // Each object counts one use of its source track, so removing a and c drops the count from
    // three to one.
    ApplyToObjects(Track(0), ObjectAction::RemoveSelected);
    EXPECT_EQ(Objects(Track(0)), (std::vector<PlayListEntry*>{b}));
    EXPECT_EQ(SourceTrack()->useCount, 1);
    ApplyToObjects(Track(0), ObjectAction::RemoveUnselected);
    EXPECT_EQ(Track(0)->objectCount, 0);
    EXPECT_EQ(SourceTrack()->useCount, 0);
}

TEST_F(ObjectActionsRow, SplitAndCloneWorkOnSelectedObjectsOnce)
{
    // The split at 50 touches only a. The split at 150 touches nothing, since b, which covers 150,
    // is unselected. The later clone of the three selected objects gives 4 + 3 = 7 objects, so new
    // pieces and clones are not worked on again.
    ApplyToObjects(Track(0), ObjectAction::SplitAt, {.x = 50});
    ApplyToObjects(Track(0), ObjectAction::SplitAt, {.x = 150});
    EXPECT_EQ(Windows(Track(0)),
              (std::vector<Window>{{0, 50, 0, 50}, {50, 100, 50, 100}, {100, 200, 0, 100}, {200, 300, 0, 100}}));
    ApplyToObjects(Track(0), ObjectAction::Clone);
    EXPECT_EQ(Track(0)->objectCount, 7);
    EXPECT_EQ(SourceTrack()->useCount, 7);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(ObjectActionsRow, SelectObjectWithGroupSelectsTheWholeGroupOnAllTracks)
{
    PlayListEntry* other = Add(2, {.start = 0, .end = 10, .group = 3});
    a->flags = 0;
    // Selecting a pulls in every object of its group 3, here b and the object on track 2.
    SelectObjectWithGroup(virt.get(), a);
    EXPECT_TRUE(b->flags & kSel);
    EXPECT_TRUE(other->flags & kSel);
    DeselectAllObjects(virt.get());
    EXPECT_EQ(a->flags | b->flags | c->flags | other->flags, 0u);
}

} // namespace
} // namespace twrtest
