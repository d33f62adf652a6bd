/*
 * Checks the clip commands. CopyObjects and CutObjects put the selected objects, rebased to the
 * selection's start, into the clip project found with FindClip(1), along with the range entries
 * and cursors that fall inside the selection. InsertObjects pastes a clip back at the current
 * range's start. The tests check windows, groups, use counts, the change counter and the exact
 * message each refusal shows.
 */
#include "ObjectFixture.h"

#include "edit/ClipEdit.h"
#include "edit/ClipProject.h"
#include "edit/ObjectClip.h"
#include "project/CursorList.h"
#include "project/ProjectHost.h"
#include "project/RangeList.h"

using namespace twr;

namespace twrtest {
namespace {

class ObjectClipTest : public ObjectTest {
protected:
    void TearDown() override
    {
        // The clip plays the source's tracks: it goes before them.
        CloseClipProject(FindClip(1));
        ObjectTest::TearDown();
    }

    static Project* Clip() { return FindClip(1); }
};

// A project host that cannot make projects and leaves closed ones to their
// owners, installed while it lives.
class FailingHost : public ProjectHost {
public:
    // The constructor saves the host it replaces and the destructor puts it back, so the swap
    // lasts exactly as long as the object; copying is deleted so the restore happens once.
    FailingHost() : m_previous(SetProjectHost(this)) {}
    ~FailingHost() override { SetProjectHost(m_previous); }
    FailingHost(const FailingHost&) = delete;
    FailingHost& operator=(const FailingHost&) = delete;

    // Returning null makes every attempt to open a clip project fail.
    Project* CreateMinimised(const ProjectParams& /*params*/) override { return nullptr; }
    void Close(Project* /*project*/) override {}

private:
    ProjectHost* m_previous;
};

TEST_F(ObjectClipTest, CopySpansTheSelectionWithItsRangesAndCursors)
{
    // The selected spans are 300..500 and 400..900, so the clip covers 300..900 and is 600 long.
    // Every window and position is shifted by -300: the range at 350 starts at 50 and the cursor
    // at 900 lands at 600.
    Add(0, {.start = 300, .end = 500, .flags = kObjectSelected, .fadeOut = 20});
    Add(2, {.start = 400, .end = 900, .sourceStart = 10, .flags = kObjectSelected});
    Add(1, {.start = 0, .end = 1000});
    AddRangeEntry(virt.get(), 350, 800, -5, 5, "inside");
    AddRangeEntry(virt.get(), 100, 800, -5, 5, "outside");
    AddRangeEntry(virt.get(), 300, 900, -5, 5, "All");
    AddCursorEntry(virt.get(), 900, "c");
    ASSERT_EQ(CopyObjects(virt.get()), ObjectEdit::Changed);
    ASSERT_TRUE(Clip());
    EXPECT_EQ(Clip()->length, 600);
    EXPECT_EQ(Windows(GetTrack(Clip(), 0)), (std::vector<Window>{{0, 200, 0, 200}}));
    EXPECT_EQ(Objects(GetTrack(Clip(), 0))[0]->fadeOut, 20);
    EXPECT_EQ(Windows(GetTrack(Clip(), 2)), (std::vector<Window>{{100, 600, 10, 510}}));
    EXPECT_EQ(GetTrack(Clip(), 1)->objectCount, 0);
    // Only "inside" is expected in the clip: "outside" starts before the selection, and "All" is
    // not carried either.
    ASSERT_EQ(Clip()->rangeCount, 1);
    EXPECT_EQ(FindRangeByName(Clip(), "inside")->sourceStart, 50);
    ASSERT_TRUE(FindCursorByName(Clip(), "c"));
    EXPECT_EQ(FindCursorByName(Clip(), "c")->sourceStart, 600);
    // Copying leaves the originals in place; the use count of five is the three originals plus the
    // two copies.
    EXPECT_EQ(Track(0)->objectCount, 1);
    EXPECT_EQ(SourceTrack()->useCount, 5);
}

TEST_F(ObjectClipTest, NothingSelectedMakesNoClip)
{
    Add(0, {.start = 300, .end = 500});
    EXPECT_EQ(CopyObjects(virt.get()), ObjectEdit::Refused);
    EXPECT_EQ(Clip(), nullptr);
    // This refusal is silent and adds no message.
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ObjectClipTest, CutMovesTheSelectionIntoTheClip)
{
    PlayListEntry* moved = Add(0, {.start = 300, .end = 500, .flags = kObjectSelected});
    Add(0, {.start = 400, .end = 600});
    const std::int32_t before = virt->changeCounter;
    ASSERT_EQ(CutObjects(virt.get()), ObjectEdit::Changed);
    // Cut moves the object itself, rebased to 0, rather than a copy, so the use count stays at the
    // two objects.
    EXPECT_EQ(Objects(GetTrack(Clip(), 0)), (std::vector<PlayListEntry*>{moved}));
    EXPECT_EQ(WindowOf(moved), (Window{0, 200, 0, 200}));
    EXPECT_EQ(Track(0)->objectCount, 1);
    EXPECT_EQ(SourceTrack()->useCount, 2);
    EXPECT_EQ(virt->changeCounter, before + 1);
}

TEST_F(ObjectClipTest, InsertPastesAtTheRangeStartWithFreshCollidingGroups)
{
    Add(0, {.start = 100, .end = 300, .flags = kObjectSelected, .group = 1});
    Add(1, {.start = 100, .end = 300, .flags = kObjectSelected, .group = 1});
    ASSERT_EQ(CopyObjects(virt.get()), ObjectEdit::Changed);
    virt->currentRange = {1000, 1000, 0, 0};
    // The range is a cursor at 1000, so the pasted objects land there. They take group 2 because
    // the originals still use group 1, and the range end moves to the end of the pasted material,
    // 1200.
    ASSERT_EQ(InsertObjects(virt.get(), Clip()), ObjectEdit::Changed);
    ASSERT_EQ(Track(0)->objectCount, 2);
    EXPECT_EQ(WindowOf(Objects(Track(0))[1]), (Window{1000, 1200, 0, 200}));
    EXPECT_EQ(Objects(Track(0))[1]->group, 2);
    EXPECT_EQ(Objects(Track(1))[1]->group, 2);
    EXPECT_EQ(Objects(Track(0))[0]->group, 1);
    EXPECT_EQ(virt->currentRange.end, 1200);
    EXPECT_TRUE(ProjectObjectsConsistent(virt.get()));
}

TEST_F(ObjectClipTest, InsertPastTheEndGrowsTheProject)
{
    Add(0, {.start = 0, .end = 400, .flags = kObjectSelected});
    ASSERT_EQ(CopyObjects(virt.get()), ObjectEdit::Changed);
    virt->currentRange = {9800, 9800, 0, 0};
    ASSERT_EQ(InsertObjects(virt.get(), Clip()), ObjectEdit::Changed);
    // The paste ends at 9800 + 400 = 10200, past the end, so the length becomes 10200 * 5 / 4 =
    // 12750.
    EXPECT_EQ(virt->length, 10200 * 5 / 4);
    EXPECT_EQ(virt->currentRange.end, 10200);
}

TEST_F(ObjectClipTest, RefusalsShowTheirMessages)
{
    Project* virtualClip = OtherVirtual("VirtClip");
    Add(0, {.start = 0, .end = 10, .flags = kObjectSelected}, virtualClip);
    // The messages asserted at the end come in this order: copying from the project named
    // VirtClip, inserting no clip, inserting that project into itself, inserting it once its
    // length is zero, and copying while the host can make no clip.
    EXPECT_EQ(CopyObjects(virtualClip), ObjectEdit::Refused);
    EXPECT_EQ(InsertObjects(virt.get(), nullptr), ObjectEdit::Refused);
    EXPECT_EQ(InsertObjects(virtualClip, virtualClip), ObjectEdit::Refused);
    virtualClip->length = 0;
    EXPECT_EQ(InsertObjects(virt.get(), virtualClip), ObjectEdit::Refused);
    Add(0, {.start = 0, .end = 10, .flags = kObjectSelected});
    {
        // The scope closes before Messages() is read, so the previous host is back in place by
        // then.
        const FailingHost failing;
        EXPECT_EQ(CopyObjects(virt.get()), ObjectEdit::Refused);
    }
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot copy Clip into Clip", "No Clip !",
                                                    "Cannot insert Clip into Clip", "Clip is empty !", "No Clip !"}));
}

} // namespace
} // namespace twrtest
