/*
 * Drives the object copy and insert commands through the main frame's command routing, with real
 * child windows. Copying the selected objects of a virtual arrangement creates a separate virtual
 * clip project. That clip gets its own minimized window, and the arrangement's window stays
 * active. A second copy replaces the clip and closes its old window, which the QPointer detects by
 * turning null. Inserting then places the clip's object on the arrangement's first track.
 */
#include "FrameTestSupport.h"

#include "core/CommandIds.h"
#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/ClipEdit.h"
#include "edit/ObjectCreation.h"
#include "edit/PlayListEntryOps.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"

using namespace twr;

using namespace twrtest;

namespace {

using CommandId::kCopyObjects;
using CommandId::kInsertObjects;

class ViewCommandWiringFrameTest : public FrameTest {
protected:
    Project* NewProject(const char* name, ProjectKind kind, std::int32_t tracks, std::int32_t length)
    {
        // The result may be null, so callers assert on it. The project lives in the fixture's home
        // directory.
        ProjectParams params;
        params.length = length;
        params.trackCount = tracks;
        params.kind = kind;
        CopyToField(params.name, name);
        CopyToField(params.directory, m_home.String());
        return NewProjectDocument(params);
    }

    static int VirtualClipCount()
    {
        int count = 0;
        // Only exact matches of the name "VirtClip" count. A result of 1 after two copies proves
        // the clip was replaced, not added again.
        for (Project* project : Nodes<Project>(gSystemLists->virtualProjects))
            count += std::strcmp(project->name, "VirtClip") == 0 ? 1 : 0;
        return count;
    }

    // Closes the windows of the projects in order, without save questions.
    static void CloseWindows(std::initializer_list<Project*> projects)
    {
        for (Project* project : projects) {
            // Clearing the flag is what suppresses the save question. Otherwise close could stop
            // on a dialog.
            project->modified = 0;
            if (CChildFrame* frame = ProjectFrame(project))
                frame->close();
            // Flushing after each close lets queued window events finish before the next project's
            // frame is looked up.
            Flush();
        }
    }
};

TEST_F(ViewCommandWiringFrameTest, TheVirtualClipHasAMinimizedWindowOfItsOwn)
{
    Project* source = NewProject("SOURCE.RAP", ProjectKind::Physical, 1, 50000);
    Project* arrangement = NewProject("ARRANGE.VIP", ProjectKind::Virtual, 2, 10000);
    ASSERT_TRUE(source && arrangement);
    PlayListEntry* object = PlaceObject(GetTrack(arrangement, 0), {source, GetTrack(source, 0), 0, 2000, 1000});
    ASSERT_TRUE(object);
    // Only this object is selected, so the copy holds exactly one object.
    object->flags = kObjectSelected;
    CChildFrame* arrangementFrame = ProjectFrame(arrangement);
    // Routed commands go to the active child, so the arrangement must be active before copying.
    ASSERT_EQ(m_frame->ActiveChild(), arrangementFrame);

    ASSERT_TRUE(m_frame->RouteCommand(kCopyObjects));
    Project* clip = FindClip(1);
    ASSERT_TRUE(clip);
    // A QPointer survives the window's deletion and becomes null, which the replacement check
    // later relies on.
    const QPointer<CChildFrame> clipFrame = ProjectFrame(clip);
    ASSERT_TRUE(clipFrame);
    EXPECT_TRUE(clipFrame->isMinimized());
    EXPECT_EQ(m_frame->ActiveChild(), arrangementFrame) << "the arrangement's window stays active";
    EXPECT_EQ(GetTrack(clip, 0)->objectCount, 1);
    EXPECT_EQ(clip->length, 2000);

    // A new copy replaces the clip and its window.
    ASSERT_TRUE(m_frame->RouteCommand(kCopyObjects));
    // The old clip window closes through queued events, so they must run before the checks.
    Flush();
    EXPECT_EQ(VirtualClipCount(), 1);
    EXPECT_FALSE(clipFrame) << "the old clip's window is closed";

    // Start equals end here, a cursor at 6000, which gives the insert position.
    arrangement->currentRange = {6000, 6000, 100, -100};
    ASSERT_TRUE(m_frame->RouteCommand(kInsertObjects));
    EXPECT_EQ(GetTrack(arrangement, 0)->objectCount, 2);
    EXPECT_THAT(Messages(), testing::IsEmpty());

    // The clip is looked up again because the second copy replaced it. The earlier pointer no
    // longer names the current clip.
    CloseWindows({FindClip(1), arrangement, source});
}

} // namespace
