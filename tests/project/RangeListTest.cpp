/*
 * Tests the stored ranges and cursors of a project. Ranges are stored and recalled by name, a
 * stored name is reused rather than added twice, and cursors are kept sorted by position. The
 * tests also cover recalling with the vertical fix, name length, which project kinds are accepted,
 * and copying the entries that lie inside a stretch into another project, shifted to start at 0.
 */
#include "TestSupport.h"

#include "core/PlayListEntry.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

using namespace twr;

namespace twrtest {
namespace {

class RangeListTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        project = MakeProject({.length = 10000});
        ASSERT_TRUE(project);
    }
    void TearDown() override
    {
        // Both projects are released before the fixture's own teardown runs its checks.
        project.reset();
        other.reset();
        EngineTest::TearDown();
    }
    // Returns the cursor names in list order, which is the sorted order the tests check.
    std::vector<std::string> CursorNames()
    {
        std::vector<std::string> names;
        for (PlayListEntry* cursor : Nodes<PlayListEntry>(project->cursors))
            names.emplace_back(EntryName(cursor));
        return names;
    }
    ProjectPtr project;
    ProjectPtr other;
};

TEST_F(RangeListTest, StoringAndRecallingAFunctionKeyRange)
{
    project->currentRange = {100, 200, 300, -300};
    PlayListEntry* stored = StoreRange(project.get(), StoredRangeName(3));
    ASSERT_TRUE(stored);
    EXPECT_EQ(EntryName(stored), "F3");
    EXPECT_EQ(project->selectedRange, stored);
    EXPECT_EQ(stored->sourceStart, 100);
    EXPECT_EQ(stored->upperBound, 300);
    project->currentRange = {500, 700, 10, -10};
    // Storing under an existing name updates that entry in place and returns it, so the count
    // stays 1.
    EXPECT_EQ(StoreRange(project.get(), "F3"), stored);
    EXPECT_EQ(project->rangeCount, 1);
    EXPECT_EQ(stored->sourceEnd, 700);
    project->currentRange = {0, 0, 0, 0};
    project->selectedRange = nullptr;
    EXPECT_TRUE(RecallRange(project.get(), "F3"));
    EXPECT_EQ(project->currentRange, (MarkedRange{500, 700, 10, -10}));
    EXPECT_EQ(project->selectedRange, stored);
    EXPECT_EQ(gSystemLists->activeProject, project.get());
    EXPECT_FALSE(RecallRange(project.get(), "F4"));
    // Names are compared with case, so "f3" does not find "F3".
    EXPECT_FALSE(RecallRange(project.get(), "f3"));
}

TEST_F(RangeListTest, ACursorCannotBeStoredAsARange)
{
    project->currentRange = {100, 100, 0, 0};
    // A range whose start equals its end is a cursor. It is refused with a message, and nothing is
    // stored.
    EXPECT_EQ(StoreRange(project.get(), "F1"), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"No range marked !"});
    EXPECT_EQ(project->rangeCount, 0);
}

TEST_F(RangeListTest, RecallingWithTheVerticalFixUsesTheFullAmplitude)
{
    AddRangeEntry(project.get(), 10, 20, -5, 5, "r");
    project->verticalFix = 1;
    ActivateStoredRange(project.get(), FindRangeByName(project.get(), "r"));
    // The stored amplitude bounds -5 and 5 are replaced by the full range 32767 to -32768 while
    // the vertical fix is on.
    EXPECT_EQ(project->currentRange, (MarkedRange{10, 20, 32767, -32768}));
}

TEST_F(RangeListTest, StoringCursorThreeTwiceKeepsOneAtItsSortedPlace)
{
    for (const SampleIndex position : {100, 500, 900}) {
        project->currentRange = {position, position, 0, 0};
        // Each cursor is named after its position divided by 100, giving "1", "5" and "9".
        StoreCursor(project.get(), StoredCursorName(static_cast<int>(position / 100)));
    }
    project->currentRange = {300, 300, 0, 0};
    StoreCursor(project.get(), "3");
    EXPECT_EQ(CursorNames(), (std::vector<std::string>{"1", "3", "5", "9"}));
    project->currentRange = {700, 700, 0, 0};
    // Name "3" exists already, so this moves that entry to 700 and re-sorts it between 5 and 9
    // instead of adding a fifth cursor.
    PlayListEntry* three = StoreCursor(project.get(), "3");
    EXPECT_EQ(CursorNames(), (std::vector<std::string>{"1", "5", "3", "9"}));
    EXPECT_EQ(three->sourceStart, 700);
    EXPECT_EQ(three->sourceEnd, 700);
    EXPECT_EQ(project->cursorCount, 4);
    EXPECT_EQ(project->selectedCursor, three);
}

TEST_F(RangeListTest, ANewCursorStandsBeforeOlderOnesAtTheSamePosition)
{
    AddCursorEntry(project.get(), 100, "old");
    AddCursorEntry(project.get(), 100, "new");
    EXPECT_EQ(CursorNames(), (std::vector<std::string>{"new", "old"}));
}

TEST_F(RangeListTest, RecallingACursorCollapsesTheRange)
{
    PlayListEntry* cursor = AddCursorEntry(project.get(), 4000, "4");
    project->currentRange = {10, 20, 1, -1};
    EXPECT_TRUE(RecallCursor(project.get(), "4"));
    // The range collapses to the cursor's position, with amplitude bounds 30000 and -30000 in
    // place of the old 1 and -1.
    EXPECT_EQ(project->currentRange, (MarkedRange{4000, 4000, 30000, -30000}));
    EXPECT_EQ(project->selectedCursor, cursor);
    EXPECT_EQ(FindCursorBetween(project.get(), 3990, 4010), cursor);
    // A cursor lying exactly at the lower bound is not found, while one strictly inside 3990..4010
    // is.
    EXPECT_EQ(FindCursorBetween(project.get(), 4000, 4010), nullptr);
}

TEST_F(RangeListTest, ClearingADefinitionForgetsTheSelection)
{
    PlayListEntry* range = AddRangeEntry(project.get(), 1, 2, 0, 0, "r");
    PlayListEntry* cursor = AddCursorEntry(project.get(), 5, "c");
    RemoveRangeEntry(project.get(), range);
    RemoveCursorEntry(project.get(), cursor);
    EXPECT_EQ(project->selectedRange, nullptr);
    EXPECT_EQ(project->selectedCursor, nullptr);
    EXPECT_EQ(project->rangeCount + project->cursorCount, 0);
}

TEST_F(RangeListTest, NamesKeepTwentyNineCharacters)
{
    // A 40-character name is cut to its first 29 characters.
    PlayListEntry* range = AddRangeEntry(project.get(), 1, 2, 0, 0, std::string(40, 'x'));
    EXPECT_EQ(EntryName(range), std::string(29, 'x'));
    SetEntryName(range, "short");
    EXPECT_EQ(FindRangeByName(project.get(), "short"), range);
}

TEST_F(RangeListTest, OnlyRealProjectsTakeEntries)
{
    // Kind 2 is neither physical nor virtual, so both adds are refused with a message each. The
    // kind is restored before teardown frees the project.
    project->kind = static_cast<ProjectKind>(2);
    EXPECT_EQ(AddRangeEntry(project.get(), 1, 2, 0, 0, "r"), nullptr);
    EXPECT_EQ(AddCursorEntry(project.get(), 1, "c"), nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Only with real project!", "Only with real project!"}));
    project->kind = ProjectKind::Physical;
}

TEST_F(RangeListTest, CopiesTakeWhatLiesInsideMovedToTheStart)
{
    other = MakeProject({.length = 1000, .name = "CLIP"});
    AddRangeEntry(project.get(), 100, 300, -1, 1, "in");
    AddRangeEntry(project.get(), 50, 300, -1, 1, "left");
    AddRangeEntry(project.get(), 100, 600, -1, 1, "right");
    AddRangeEntry(project.get(), 200, 250, -1, 1, "All");
    AddCursorEntry(project.get(), 100, "a");
    AddCursorEntry(project.get(), 500, "b");
    AddCursorEntry(project.get(), 501, "c");
    // Copies what lies in 100..500 into other and shifts it left by 100. Of the ranges, only "in"
    // is copied: "left" starts before 100 and "right" ends past 500. "All" lies inside but is not
    // copied either. Cursors at 100 and 500 are copied, so both bounds are included, while 501 is
    // not.
    CopyRangesInto(project.get(), other.get(), 100, 500);
    CopyCursorsInto(project.get(), other.get(), 100, 500);
    ASSERT_EQ(other->rangeCount, 1);
    PlayListEntry* in = FindRangeByName(other.get(), "in");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->sourceStart, 0);
    EXPECT_EQ(in->sourceEnd, 200);
    EXPECT_EQ(other->cursorCount, 2);
    EXPECT_EQ(FindCursorByName(other.get(), "b")->sourceStart, 400);
    // Copying selects no range in the target project.
    EXPECT_EQ(other->selectedRange, nullptr);
}

} // namespace
} // namespace twrtest
