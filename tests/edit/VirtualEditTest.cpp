/*
 * Exercises clip edits (delete, copy, insert, extract and workspace insert) on the fixture's
 * virtual project `virt`, checking the object windows on each track, and the snapshot undo history
 * those edits feed. The fixture switches the global settings to virtual undo with ten levels for
 * every test and puts the saved settings back afterwards, so a test may change gSettings itself.
 * It also frees each clip FindClip(1) still returns, since a copy leaves one behind. Mark sets
 * only the start and end of the current range, which the edit calls take as the marked span.
 */
#include "ObjectFixture.h"

#include "core/AppSettings.h"
#include "edit/ClipEdit.h"
#include "edit/Undo.h"
#include "edit/VirtualUndo.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

#include <string>

using namespace twr;

namespace twrtest {
namespace {

class VirtualEditTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Taken before the changes below, so TearDown restores exactly what the run had, even
        // after a test clears undoFlags.
        m_saved = gSettings;
        gSettings.undoFlags = kUndoVirtual;
        gSettings.undoLevels = 10;
    }
    void TearDown() override
    {
        // The loop ends only once FreeProject has left FindClip(1) returning null.
        while (Project* clip = FindClip(1))
            FreeProject(clip);
        gSettings = m_saved;
        ObjectTest::TearDown();
    }
    // An empty mark such as (1000, 1000) serves as an insertion point.
    void Mark(SampleIndex s, SampleIndex e) { virt->currentRange = {s, e, 0, 0}; }

private:
    // Copy of the global settings taken in SetUp and written back in TearDown.
    AppSettings m_saved{};
};

TEST_F(VirtualEditTest, DeleteCutsObjectsAndClosesTheGap)
{
    // Starts 1000 samples into its source, so the split pieces below read source offsets that
    // differ from their positions.
    Add(0, {.start = 0, .end = 300, .sourceStart = 1000});
    Add(0, {.start = 500, .end = 600});
    Mark(100, 200);
    ASSERT_TRUE(ClipDelete(virt.get()));
    // The mark covers 100 of the 10000 samples, so 9900 remain.
    EXPECT_EQ(virt->length, 9900);
    // Windows read start, end, source start and source end: the object across the cut splits into
    // 0..100 reading 1000..1100 and 100..200 reading 1200..1300, losing the source under 100..200,
    // and the later object slides from 500 to 400.
    EXPECT_EQ(Windows(Track(0)),
              (std::vector<Window>{{0, 100, 1000, 1100}, {100, 200, 1200, 1300}, {400, 500, 0, 100}}));
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
    // One edit leaves one snapshot.
    EXPECT_EQ(virt->undoCount, 1);
}

TEST_F(VirtualEditTest, CopyAndInsertMoveObjectsThroughTheVirtualClip)
{
    Add(1, {.start = 50, .end = 150});
    Mark(100, 400);
    ASSERT_TRUE(ClipCopy(virt.get()));
    Project* clip = FindClip(1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(std::string(clip->name), "VirtClip");
    EXPECT_EQ(clip->length, 300);
    // Only the object's part from 100 to 150 lies in the mark; in the 300-sample clip it starts at
    // 0 and reads source 50..100.
    EXPECT_EQ(Windows(GetTrack(clip, 1)), (std::vector<Window>{{0, 50, 50, 100}}));
    Mark(1000, 1000);
    ASSERT_TRUE(ClipInsert(virt.get()));
    // Inserting the 300-sample clip at 1000 makes 10300, and the current range now ends after the
    // inserted span, at 1300.
    EXPECT_EQ(virt->length, 10300);
    EXPECT_EQ(virt->currentRange.end, 1300);
    // The original object lies before 1000 and stays where it was.
    EXPECT_EQ(Windows(Track(1)), (std::vector<Window>{{50, 150, 0, 100}, {1000, 1050, 50, 100}}));
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(VirtualEditTest, ExtractAndWorkspace)
{
    Add(0, {.start = 100, .end = 200});
    Add(0, {.start = 3000, .end = 3100});
    Mark(50, 1000);
    ASSERT_TRUE(ClipExtract(virt.get()));
    // Only the marked 50..1000 stays, 950 samples; the object at 100 moves left by 50 and the one
    // at 3000 lies outside and is gone.
    EXPECT_EQ(virt->length, 950);
    EXPECT_EQ(Windows(Track(0)), (std::vector<Window>{{50, 150, 0, 100}}));
    Mark(0, 25);
    ASSERT_TRUE(ClipInsertWorkspace(virt.get()));
    // 25 empty samples go in at 0, pushing the object from 50 to 75.
    EXPECT_EQ(virt->length, 975);
    EXPECT_EQ(Windows(Track(0)), (std::vector<Window>{{75, 175, 0, 100}}));
}

TEST_F(VirtualEditTest, TenSnapshotsAfterTwelveEdits)
{
    Add(0, {.start = 0, .end = 100});
    // Each edit inserts one sample at 0, so after twelve the object starts at 12. With ten levels
    // the kept snapshots are the states after edits 3 to 12, so nine Undos reach the object at 3
    // (length 10003) and a tenth has nothing older.
    for (int i = 0; i < 12; ++i) {
        Mark(0, 1);
        ASSERT_TRUE(ClipInsertWorkspace(virt.get()));
    }
    EXPECT_EQ(virt->undoCount, 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(Undo(virt.get())) << i;
    EXPECT_EQ(Track(0)->objects.head ? Objects(Track(0)).front()->start : -1, 3);
    EXPECT_EQ(virt->length, 10003);
    EXPECT_FALSE(Undo(virt.get()));
    EXPECT_THAT(Messages(), testing::ElementsAre("No Undo available"));
    // Steps forward to the state after edit 4.
    EXPECT_TRUE(Redo(virt.get()));
    EXPECT_EQ(virt->length, 10004);
}

TEST_F(VirtualEditTest, HistoryIsPlain)
{
    Add(0, {.start = 0, .end = 100});
    // Kept snapshots: the object at 0, then at 10. Undo goes back to 0; the edit to 20 is added
    // after the object-at-10 snapshot instead of replacing it, so the next Undo from 20 lands at
    // 10.
    SaveVirtualUndo(virt.get()); // the loaded state
    Mark(0, 10);
    ASSERT_TRUE(ClipInsertWorkspace(virt.get()));
    ClearMessages();
    // Nothing lies ahead of the newest snapshot, so Redo fails and leaves the one message checked
    // at the end.
    EXPECT_FALSE(Redo(virt.get()));
    ASSERT_TRUE(Undo(virt.get()));
    EXPECT_EQ(Objects(Track(0)).front()->start, 0);
    Mark(0, 20);
    ASSERT_TRUE(ClipInsertWorkspace(virt.get())); // object at 20
    // The snapshot the first Undo stepped back over is still there.
    ASSERT_TRUE(Undo(virt.get()));
    EXPECT_EQ(Objects(Track(0)).front()->start, 10);
    EXPECT_THAT(Messages(), testing::ElementsAre("No Redo available"));
}

// Undo and Redo leave the section windows as the user zoomed them (zooming
// takes no snapshot); a window beyond the restored end is brought inside.
TEST_F(VirtualEditTest, UndoKeepsTheShownWindowsWithinTheRestoredLength)
{
    SaveVirtualUndo(virt.get()); // 10000 samples
    Mark(0, 5000);
    ASSERT_TRUE(ClipInsertWorkspace(virt.get()));
    ASSERT_EQ(virt->length, 15000);
    struct Case {
        SampleIndex first, last;         // shown before Undo
        SampleIndex wantFirst, wantLast; // shown after it
    };
    // A window inside 0..10000 stays, one crossing 10000 has its last cut to 10000, and one lying
    // wholly past 10000 becomes the whole 0..10000.
    const Case cases[kMaxSections] = {{3000, 5000, 3000, 5000}, {1000, 14000, 1000, 10000}, {12000, 15000, 0, 10000}};
    for (int j = 0; j < kMaxSections; ++j) {
        Track(0)->sections[j].first = cases[j].first;
        Track(0)->sections[j].last = cases[j].last;
    }
    ASSERT_TRUE(Undo(virt.get()));
    EXPECT_EQ(virt->length, 10000);
    for (int j = 0; j < kMaxSections; ++j) {
        EXPECT_EQ(Track(0)->sections[j].first, cases[j].wantFirst) << j;
        EXPECT_EQ(Track(0)->sections[j].last, cases[j].wantLast) << j;
    }
    ASSERT_TRUE(Redo(virt.get()));
    // After Redo the length is 15000 again, yet section 0 still shows 3000..5000.
    EXPECT_EQ(Track(0)->sections[0].last, 5000) << "Redo keeps them too";
}

TEST_F(VirtualEditTest, UndoOffAndTheRangeAllStays)
{
    // The range covers all 10000 samples and exists before the snapshot is taken.
    AddRangeEntry(virt.get(), 0, 10000, -1, 1, "All");
    SaveVirtualUndo(virt.get());
    Mark(0, 10);
    ASSERT_TRUE(ClipInsertWorkspace(virt.get()));
    ASSERT_TRUE(Undo(virt.get()));
    EXPECT_TRUE(FindRangeByName(virt.get(), "All"));
    // Restoring the snapshot leaves one range, not a second All.
    EXPECT_EQ(virt->rangeCount, 1);
    // With the flags cleared, each Undo or Redo is refused and adds one message.
    gSettings.undoFlags = 0;
    EXPECT_FALSE(Undo(virt.get()));
    EXPECT_FALSE(Redo(virt.get()));
    EXPECT_THAT(Messages(), testing::ElementsAre("Undo/Redo is not activated for virtual projects",
                                                 "Undo/Redo is not activated for virtual projects"));
}

} // namespace
} // namespace twrtest
