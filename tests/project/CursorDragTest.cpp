/*
 * Tests dragging a stored cursor within a 1000-sample project. While it is dragged, the marked
 * cursor follows it, and a drag past the end stops at the project length. When it is dropped, it
 * moves to its sorted place in the cursor list.
 */
#include "TestSupport.h"

#include "core/PlayListEntry.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

using namespace twr;

namespace twrtest {
namespace {

class CursorDragTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        project = MakeProject({.length = 1000});
        ASSERT_TRUE(project);
    }
    void TearDown() override
    {
        project.reset();
        EngineTest::TearDown();
    }
    ProjectPtr project;
};

TEST_F(CursorDragTest, ADraggedCursorEndsAtItsSortedPlaceInsideTheProject)
{
    PlayListEntry* first = AddCursorEntry(project.get(), 100, "1");
    AddCursorEntry(project.get(), 500, "2");
    project->currentRange = {100, 100, 7, -7};
    // The marked range sits on the dragged cursor, so it follows the drag to 700 and keeps its 7
    // and -7 amplitude bounds.
    DragStoredCursor(project.get(), first, 700);
    EXPECT_EQ(project->currentRange, (MarkedRange{700, 700, 7, -7}));
    // 5000 lies past the project length of 1000, so the cursor stops at 1000, and the returned
    // change still holds the range from before this step.
    const RangeChange change = DragStoredCursor(project.get(), first, 5000);
    EXPECT_EQ(change.before.start, 700);
    EXPECT_EQ(first->sourceStart, 1000);
    // After the drop, the cursor at 1000 lies past the other one at 500, so it moves to the tail
    // of the list. No entry is added or lost.
    DropStoredCursor(project.get(), first);
    EXPECT_EQ(EntryName(static_cast<PlayListEntry*>(LastNode(&project->cursors))), "1");
    EXPECT_EQ(project->currentRange, (MarkedRange{1000, 1000, 7, -7}));
    EXPECT_EQ(project->cursorCount, 2);
}

} // namespace
} // namespace twrtest
