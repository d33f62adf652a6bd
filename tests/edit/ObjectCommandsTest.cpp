/*
 * Checks the one-call object commands that act on a whole project. They refuse physical projects
 * with a message, count each change once in changeCounter, set modified, and send a single change
 * notice naming what they altered. Further tests pin down each command's effect: range selection,
 * duplication with fresh groups, splits and hotspots that need a cursor, group numbering, use
 * counts after delete and extract, and colours.
 */
#include "ObjectFixture.h"

#include "edit/ObjectCommands.h"
#include "project/ProjectChanges.h"

#include <vector>

using namespace twr;

namespace twrtest {
namespace {

using ObjectCommandsTest = ObjectTest;

TEST_F(ObjectCommandsTest, CommandsRefusePhysicalProjects)
{
    // The source project is refused with the virtual-only message; each refusal adds one message,
    // hence exactly two.
    EXPECT_EQ(DeleteObjects(source.get()), ObjectEdit::Refused);
    EXPECT_EQ(GroupObjects(source.get()), ObjectEdit::Refused);
    EXPECT_THAT(Messages(), testing::Each(std::string("This operation is only available with virtual projects!")));
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(ObjectCommandsTest, EveryCommandCountsAChange)
{
    Add(0, {.start = 0, .end = 100, .flags = kObjectSelected});
    const std::int32_t before = virt->changeCounter;
    LockObjects(virt.get());
    UnlockObjects(virt.get());
    SwitchSelection(virt.get());
    SetObjectName(virt.get(), "x");
    // Four commands give four increments.
    EXPECT_EQ(virt->changeCounter, before + 4);
    EXPECT_EQ(virt->modified, 1);
}

TEST_F(ObjectCommandsTest, CommandsMarkWhatTheyChangeInOneNotice)
{
    Add(0, {.start = 0, .end = 100, .flags = kObjectSelected, .group = 1});
    // A cursor at 50, inside the object, lets the split later in the list succeed.
    virt->currentRange = {50, 50, 0, 0};
    struct Case {
        const char* name;
        ObjectEdit (*command)(Project*);
        ProjectChangeFlags marked;
    };
    // The cases run in order on the same object, so the second switch reselects it for the
    // commands that follow. Selection and lock changes are expected as ObjectMarks; commands that
    // add, cut, regroup or remove objects are expected as Objects.
    const Case cases[] = {
        {"switch", SwitchSelection, ProjectChangeFlags::ObjectMarks},
        {"switch back", SwitchSelection, ProjectChangeFlags::ObjectMarks},
        {"lock", LockObjects, ProjectChangeFlags::ObjectMarks},
        {"unlock", UnlockObjects, ProjectChangeFlags::ObjectMarks},
        {"select", SelectObjects, ProjectChangeFlags::ObjectMarks},
        {"duplicate", DuplicateObjects, ProjectChangeFlags::Objects},
        {"split", SplitObjects, ProjectChangeFlags::Objects},
        {"group", GroupObjects, ProjectChangeFlags::Objects},
        {"delete", DeleteObjects, ProjectChangeFlags::Objects},
    };
    std::vector<std::vector<ProjectChange>> deliveries;
    // Each delivery is kept as its own vector, so the loop can require exactly one batch holding
    // exactly one change per command.
    const ProjectChangeSubscription subscription = SubscribeProjectChanges(
        [&](std::span<const ProjectChange> changes) { deliveries.emplace_back(changes.begin(), changes.end()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deliveries.clear();
        ASSERT_EQ(c.command(virt.get()), ObjectEdit::Changed);
        ASSERT_EQ(deliveries.size(), 1u);
        ASSERT_EQ(deliveries[0].size(), 1u);
        EXPECT_EQ(deliveries[0][0].project, virt.get());
        EXPECT_EQ(deliveries[0][0].what, c.marked);
    }
    deliveries.clear();
    EXPECT_EQ(DeleteObjects(source.get()), ObjectEdit::Refused);
    EXPECT_TRUE(deliveries.empty()) << "a refused command marks nothing";
}

TEST_F(ObjectCommandsTest, SelectObjectsSelectsExactlyTheRange)
{
    PlayListEntry* inside = Add(0, {.start = 100, .end = 200});
    PlayListEntry* outside = Add(1, {.start = 500, .end = 600, .flags = kObjectSelected});
    // The range 150..300 overlaps inside (100..200) only, so outside is deselected even though it
    // was selected before.
    virt->currentRange = {150, 300, 0, 0};
    SelectObjects(virt.get());
    EXPECT_TRUE(inside->flags & kObjectSelected);
    EXPECT_FALSE(outside->flags & kObjectSelected);
}

TEST_F(ObjectCommandsTest, DuplicateGivesTheClonesAGroupOfTheirOwn)
{
    PlayListEntry* a = Add(0, {.start = 0, .end = 100, .flags = kObjectSelected, .group = 1});
    PlayListEntry* b = Add(1, {.start = 0, .end = 100, .flags = kObjectSelected, .group = 1});
    // Clones go after their originals and take the next free group, 2. The selection moves from
    // the originals to the clones, and the use count doubles to four.
    ASSERT_EQ(DuplicateObjects(virt.get()), ObjectEdit::Changed);
    PlayListEntry* cloneA = Objects(Track(0))[1];
    PlayListEntry* cloneB = Objects(Track(1))[1];
    EXPECT_EQ(cloneA->group, 2);
    EXPECT_EQ(cloneB->group, 2);
    EXPECT_EQ(a->group, 1);
    EXPECT_FALSE(a->flags & kObjectSelected);
    EXPECT_TRUE(cloneB->flags & kObjectSelected);
    EXPECT_FALSE(b->flags & kObjectSelected);
    EXPECT_EQ(SourceTrack()->useCount, 4);
}

TEST_F(ObjectCommandsTest, SplitAndHotspotNeedACursor)
{
    PlayListEntry* object = Add(0, {.start = 0, .end = 100, .flags = kObjectSelected, .group = 1});
    virt->currentRange = {40, 60, 0, 0};
    // A 40..60 range is not a cursor, so both commands are refused and nothing is split.
    EXPECT_EQ(SplitObjects(virt.get()), ObjectEdit::Refused);
    EXPECT_EQ(SetObjectHotspot(virt.get()), ObjectEdit::Refused);
    EXPECT_EQ(Track(0)->objectCount, 1);
    virt->currentRange = {40, 40, 0, 0};
    // With a cursor at 40 the hotspot is 40, since the object starts at 0. The split then cuts at
    // 40 and puts the new piece in group 2, leaving group 1 to the first part.
    EXPECT_EQ(SetObjectHotspot(virt.get()), ObjectEdit::Changed);
    EXPECT_EQ(object->hotspot, 40);
    EXPECT_EQ(SplitObjects(virt.get()), ObjectEdit::Changed);
    ASSERT_EQ(Track(0)->objectCount, 2);
    EXPECT_EQ(Objects(Track(0))[1]->group, 2);
    EXPECT_EQ(object->end, 40);
}

TEST_F(ObjectCommandsTest, GroupingTwoObjectsUsesTheSmallestFreeNumber)
{
    PlayListEntry* a = Add(0, {.start = 0, .end = 100, .flags = kObjectSelected});
    PlayListEntry* b = Add(1, {.start = 0, .end = 100, .flags = kObjectSelected});
    // With no groups in use, the smallest free number is 1.
    GroupObjects(virt.get());
    EXPECT_EQ(a->group, 1);
    EXPECT_EQ(b->group, 1);
    EXPECT_EQ(b->previousGroup, 0);
    UngroupObjects(virt.get());
    EXPECT_EQ(a->group, 0);
    EXPECT_EQ(b->group, 0);
}

TEST_F(ObjectCommandsTest, DeleteAndExtractKeepUseCountsRight)
{
    Add(0, {.start = 0, .end = 100, .flags = kObjectSelected});
    Add(0, {.start = 100, .end = 200});
    // The fourth argument puts this object on source track 1.
    Add(1, {.start = 0, .end = 100}, nullptr, 1);
    // Deleting the selected object leaves one use of source track 0. With nothing selected
    // afterwards, ExtractObjects is expected to drop both remaining objects.
    DeleteObjects(virt.get());
    EXPECT_EQ(SourceTrack(0)->useCount, 1);
    ExtractObjects(virt.get());
    EXPECT_EQ(SourceTrack(0)->useCount, 0);
    EXPECT_EQ(SourceTrack(1)->useCount, 0);
}

TEST_F(ObjectCommandsTest, ColoursGoToTheSelectedObjects)
{
    PlayListEntry* object = Add(0, {.start = 0, .end = 100, .flags = kObjectSelected});
    SetObjectColour(virt.get(), 0x112233);
    SetObjectBackgroundColour(virt.get(), 0x445566);
    EXPECT_EQ(object->colour, 0x112233u);
    EXPECT_EQ(object->backgroundColour, 0x445566u);
}

} // namespace
} // namespace twrtest
