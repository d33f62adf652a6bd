/*
 * Drives the edit commands through the main frame, by key press or by RouteCommand, on projects
 * the fixture builds, and checks sample values, project lengths and which child windows end up
 * minimised or active. SetUp turns on both undo kinds so an edit leaves an undo copy that
 * FindUndoCopy can find. CountingProject fills track 0 with 0, 1, 2, ... so any sample read back
 * tells where it came from. Mark sets the range the next command works on, Drawn reads the view's
 * change counter to prove a repaint, and Named searches the physical project list by name.
 */
#include "FrameTestSupport.h"

#include "core/CommandIds.h"
#include "core/MinList.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/ClipEdit.h"
#include "edit/LinkMode.h"
#include "edit/Undo.h"
#include "view/CTwr4View.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"

#include <QPushButton>

#include <cstring>
#include <numeric>
#include <vector>

using namespace twr;

using namespace twrtest;

namespace {

class EditCommandsFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Both flags are set so the SetZero, insert and undo tests below find an undo copy after
        // an edit.
        gSettings.undoFlags = kUndoRam | kUndoVirtual;
    }

    // Every project is created in the fixture's home directory; the result of NewProjectDocument
    // is returned as it is, so callers check it with ASSERT_TRUE.
    Project* NewProject(const char* name, ProjectKind kind, std::int32_t tracks, std::int32_t length)
    {
        ProjectParams params;
        params.length = length;
        params.trackCount = tracks;
        params.kind = kind;
        CopyToField(params.name, name);
        CopyToField(params.directory, m_home.String());
        return NewProjectDocument(params);
    }

    // A one-track RAM project holding 0, 1, 2, ... and its window active.
    Project* CountingProject(const char* name, std::int32_t length)
    {
        // A failed creation returns null before any track is written, and the caller's ASSERT_TRUE
        // stops the test.
        Project* project = NewProject(name, ProjectKind::Physical, 1, length);
        if (!project)
            return nullptr;
        std::vector<std::int32_t> values(static_cast<std::size_t>(length));
        // Sample i holds i. After deleting 100..150, index 99 still reads 99 and index 100 reads
        // 150, which is how the tests spot shifts.
        std::iota(values.begin(), values.end(), 0);
        WriteTrack(GetTrack(project, 0), values);
        // Start and end are both 0, so no range is marked until Mark is called; the filter test
        // relies on this to get "No range marked !".
        project->currentRange = {0, 0, 32767, -32768};
        return project;
    }

    // Only start and end change. The end is exclusive: marking 100..150 copies 50 samples.
    static void Mark(Project* project, std::int32_t start, std::int32_t end)
    {
        project->currentRange.start = start;
        project->currentRange.end = end;
    }

    static int Drawn(Project* project)
    {
        CTwr4View* view = ProjectView(project);
        // -1 when the project has no view, so a missing view fails the following EXPECT_GT.
        return view ? view->ChangesDrawn() : -1;
    }

    // Projects with that name on the physical list.
    static std::vector<Project*> Named(const char* name)
    {
        std::vector<Project*> found;
        // Every match is kept, so a size check also catches two projects that share a name after
        // an undo swap.
        for (Project* project : Nodes<Project>(gSystemLists->physicalProjects)) {
            if (std::strcmp(project->name, name) == 0)
                found.push_back(project);
        }
        return found;
    }
};

TEST_F(EditCommandsFrameTest, CopyDeleteInsertAndUndoThroughTheirKeys)
{
    Project* project = CountingProject("TAKE.RAP", 1000);
    ASSERT_TRUE(project);
    ASSERT_EQ(m_frame->ActiveChild(), ProjectFrame(project));

    // Copy takes samples 100 up to 150 into clip 0.
    Mark(project, 100, 150);
    Press(QKeySequence("C"));
    Flush();
    Project* clip = FindClip(0);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->length, 50);
    EXPECT_EQ(ReadTrack(GetTrack(clip, 0), 0, 3), (Samples{100, 101, 102}));
    ASSERT_TRUE(ProjectFrame(clip));
    // The clip's window is created minimised and focus stays on the source project.
    EXPECT_TRUE(ProjectFrame(clip)->isMinimized());
    EXPECT_EQ(m_frame->ActiveChild(), ProjectFrame(project));

    // The counter is read before each edit so EXPECT_GT proves the edit was redrawn.
    int drawn = Drawn(project);
    Press(QKeySequence("Del"));
    Flush();
    // 1000 - 50 = 950; sample 99 is kept and 150 moves up next to it.
    EXPECT_EQ(project->length, 950);
    EXPECT_EQ(ReadTrack(GetTrack(project, 0), 99, 2), (Samples{99, 150}));
    EXPECT_GT(Drawn(project), drawn);

    // An empty range at 0 makes the paste insert at the very start.
    Mark(project, 0, 0);
    drawn = Drawn(project);
    Press(QKeySequence("V"));
    Flush();
    // 950 + 50 = 1000; the clip's 100, 101 come first and the old sample 0 now sits at index 50.
    EXPECT_EQ(project->length, 1000);
    EXPECT_EQ(ReadTrack(GetTrack(project, 0), 0, 2), (Samples{100, 101}));
    EXPECT_EQ(ReadTrack(GetTrack(project, 0), 50, 1), (Samples{0}));
    EXPECT_GT(Drawn(project), drawn);

    // Undo brings back the state before the insert: the undo copy now holds
    // the project's name and is the window shown.
    Press(QKeySequence("Ctrl+Z"));
    Flush();
    // After the undo exactly one project is called TAKE.RAP, and it has the 950-sample state from
    // before the insert.
    const std::vector<Project*> take = Named("TAKE.RAP");
    ASSERT_EQ(take.size(), 1u);
    EXPECT_EQ(take[0]->length, 950);
    EXPECT_EQ(ReadTrack(GetTrack(take[0], 0), 99, 2), (Samples{99, 150}));
    ASSERT_TRUE(ProjectFrame(take[0]));
    EXPECT_FALSE(ProjectFrame(take[0])->isMinimized());
    EXPECT_EQ(m_frame->ActiveChild(), ProjectFrame(take[0]));
    // The undo copy now holds the 1000-sample state that was replaced, and it is shown as an icon.
    Project* undoCopy = FindUndoCopy();
    ASSERT_TRUE(undoCopy);
    EXPECT_EQ(undoCopy->length, 1000);
    ASSERT_TRUE(ProjectFrame(undoCopy));
    EXPECT_TRUE(ProjectFrame(undoCopy)->isMinimized());
}

TEST_F(EditCommandsFrameTest, ClipAndUndoCopyAreMinimisedAndASecondCopyReplacesTheClip)
{
    Project* project = CountingProject("TAKE.RAP", 1000);
    ASSERT_TRUE(project);
    Mark(project, 10, 20);
    // RouteCommand yields a value only when some target handled the command, so ASSERT_TRUE checks
    // the copy ran.
    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kCopy));
    Flush();
    const QPointer<CChildFrame> first = ProjectFrame(FindClip(0));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isMinimized());

    Mark(project, 10, 40);
    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kCopy));
    Flush();
    EXPECT_FALSE(first);
    // The second copy replaces the clip rather than adding one, so only one "Clip" is left.
    EXPECT_EQ(Named("Clip").size(), 1u);
    ASSERT_TRUE(FindClip(0));
    // 40 - 10 = 30 samples.
    EXPECT_EQ(FindClip(0)->length, 30);
    ASSERT_TRUE(ProjectFrame(FindClip(0)));
    EXPECT_TRUE(ProjectFrame(FindClip(0))->isMinimized());

    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kSetZero));
    Flush();
    // SetZero clears 10..40: index 9 keeps 9 and index 10 becomes 0.
    EXPECT_EQ(ReadTrack(GetTrack(project, 0), 9, 2), (Samples{9, 0}));
    Project* undoCopy = FindUndoCopy();
    ASSERT_TRUE(undoCopy);
    ASSERT_TRUE(ProjectFrame(undoCopy));
    EXPECT_TRUE(ProjectFrame(undoCopy)->isMinimized());
    // Making the undo copy must not take focus from the edited project.
    EXPECT_EQ(m_frame->ActiveChild(), ProjectFrame(project));
}

TEST_F(EditCommandsFrameTest, TheUndoCopyGoesBackToAnIconWhenItIsShown)
{
    Project* project = CountingProject("TAKE.RAP", 1000);
    ASSERT_TRUE(project);
    Mark(project, 10, 20);
    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kSetZero));
    Flush();
    Project* undoCopy = FindUndoCopy();
    ASSERT_TRUE(undoCopy);
    const QPointer<CChildFrame> undoFrame = ProjectFrame(undoCopy);
    ASSERT_TRUE(undoFrame);
    // Restoring the undo copy's window is undone after the events run: the frame still exists but
    // is minimised again.
    undoFrame->showNormal();
    Flush();
    ASSERT_TRUE(undoFrame);
    EXPECT_TRUE(undoFrame->isMinimized());
    // The project itself stays as the user shows it.
    ProjectFrame(project)->showNormal();
    Flush();
    EXPECT_FALSE(ProjectFrame(project)->isMinimized());
}

TEST_F(EditCommandsFrameTest, EchoOnAVirtualProjectIsRefusedBeforeItsDialog)
{
    Project* arrangement = NewProject("ARRANGE.VIP", ProjectKind::Virtual, 2, 10000);
    ASSERT_TRUE(arrangement);
    // WithModal reports whether a modal dialog appeared. False here means the command was refused
    // before its dialog opened.
    const bool dialog = WithModal([](QWidget*) {}, [&] { m_frame->RouteCommand(CommandId::kEcho); });
    EXPECT_FALSE(dialog);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "This operation is only available with physical projects(RAM und HD)!");
}

TEST_F(EditCommandsFrameTest, MidiSampleDumpOpensItsDialogForPhysicalProjectsOnly)
{
    Project* arrangement = NewProject("ARRANGE.VIP", ProjectKind::Virtual, 2, 10000);
    ASSERT_TRUE(arrangement);
    // The virtual project is the active one here, so the dump is refused with the same message as
    // Echo.
    EXPECT_FALSE(WithModal([](QWidget*) {}, [&] { m_frame->RouteCommand(CommandId::kMidiSampleDump); }));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "This operation is only available with physical projects(RAM und HD)!");

    // The new physical project's window becomes active, so the second dump goes to it and opens
    // its dialog.
    ASSERT_TRUE(CountingProject("TAKE.RAP", 1000));
    QString title;
    EXPECT_TRUE(WithModal(
        [&](QWidget* modal) {
            title = modal->windowTitle();
            // Accepting closes the dialog so that RouteCommand returns and WithModal can report
            // true.
            qobject_cast<QDialog*>(modal)->accept();
        },
        [&] { m_frame->RouteCommand(CommandId::kMidiSampleDump); }));
    EXPECT_EQ(title, "MIDI Sample Dump");
}

TEST_F(EditCommandsFrameTest, FilterWithoutARangeOpensNoDialog)
{
    Project* project = CountingProject("TAKE.RAP", 1000);
    ASSERT_TRUE(project);
    // CountingProject leaves start and end at 0, so no range is marked.
    const bool dialog = WithModal([](QWidget*) {}, [&] { m_frame->RouteCommand(CommandId::kFilter); });
    EXPECT_FALSE(dialog);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "No range marked !");
}

TEST_F(EditCommandsFrameTest, NormalizeRunsWithTheLevelOfItsDialogAndCancelChangesNothing)
{
    Project* project = CountingProject("TAKE.RAP", 1000);
    ASSERT_TRUE(project);
    Mark(project, 0, 1000);
    // A known starting factor lets the test see whether Cancel left the setting alone.
    gSettings.normalizeFactor = 100;
    // Builds a modal handler that clicks the preset button named "127-" plus the preset, then
    // accepts or rejects the dialog.
    auto pressPreset = [](const char* preset, bool ok) {
        return [=](QWidget* modal) {
            QTest::mouseClick(modal->findChild<QPushButton*>(QString("127-") + preset), Qt::LeftButton);
            auto* dialog = qobject_cast<QDialog*>(modal);
            ok ? dialog->accept() : dialog->reject();
        };
    };
    EXPECT_TRUE(WithModal(pressPreset("50", false), [&] { m_frame->RouteCommand(CommandId::kNormalize); }));
    // After Cancel, the largest sample (999 at index 999) and the stored factor are both
    // unchanged.
    EXPECT_EQ(ReadTrack(GetTrack(project, 0), 999, 1), (Samples{999}));
    EXPECT_EQ(gSettings.normalizeFactor, 100);

    EXPECT_TRUE(WithModal(pressPreset("50", true), [&] { m_frame->RouteCommand(CommandId::kNormalize); }));
    EXPECT_EQ(gSettings.normalizeFactor, 50);
    const std::int32_t peak = ReadTrack(GetTrack(project, 0), 999, 1)[0];
    // The bounds bracket 16383, half of 32767, so with factor 50 the peak sample lands near half
    // of full scale.
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 16500);
}

TEST_F(EditCommandsFrameTest, LinkModeIsCompletedOnceByTheNextWindowFocused)
{
    Project* first = CountingProject("LEFT.RAP", 100);
    Project* second = CountingProject("RIGHT.RAP", 100);
    ASSERT_TRUE(first && second);
    const QPointer<CChildFrame> secondFrame = ProjectFrame(second);
    // The project made last is the active one, so the link command arms for the second project.
    ASSERT_EQ(m_frame->ActiveChild(), secondFrame);

    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kLinkProjects));
    EXPECT_TRUE(CurrentLinkMode().armed);

    // Focusing the first window links the armed second one into it.
    ProjectView(first)->setFocus(Qt::MouseFocusReason);
    Flush();
    EXPECT_FALSE(CurrentLinkMode().armed);
    // The first project takes in the second's single track, 1 + 1 = 2, and the second's window is
    // destroyed.
    EXPECT_EQ(first->trackCount, 2);
    EXPECT_FALSE(secondFrame);

    // A later focus change links nothing more.
    Project* third = CountingProject("THIRD.RAP", 100);
    ASSERT_TRUE(third);
    ProjectView(third)->setFocus(Qt::MouseFocusReason);
    ProjectView(first)->setFocus(Qt::MouseFocusReason);
    Flush();
    EXPECT_EQ(first->trackCount, 2);
    // No third track appears anywhere, because arming is used up by the first completion.
    EXPECT_EQ(third->trackCount, 1);
}

TEST_F(EditCommandsFrameTest, ProjectsMadeBySplitAndResolutionGetNormalWindows)
{
    Project* project = NewProject("PAIR.RAP", ProjectKind::Physical, 2, 500);
    ASSERT_TRUE(project);
    // Split works on the active project, which is PAIR.RAP, the only one open.
    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kSplitProject));
    Flush();
    EXPECT_EQ(project->trackCount, 1);
    // The split-off track becomes a project named PAIR2.RAP, with a normal, active window.
    ASSERT_EQ(Named("PAIR2.RAP").size(), 1u);
    Project* second = Named("PAIR2.RAP")[0];
    ASSERT_TRUE(ProjectFrame(second));
    EXPECT_FALSE(ProjectFrame(second)->isMinimized());
    EXPECT_EQ(m_frame->ActiveChild(), ProjectFrame(second));

    // 16 to 8 bits makes a new project; Cancel first changes nothing.
    EXPECT_TRUE(WithModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); },
                          [&] { m_frame->RouteCommand(CommandId::kChangeResolution); }));
    // Rejecting the dialog must create no "Temp" project.
    EXPECT_TRUE(Named("Temp").empty());
    EXPECT_TRUE(WithModal(
        [](QWidget* modal) {
            modal->findChild<QAbstractButton*>("106")->click();
            qobject_cast<QDialog*>(modal)->accept();
        },
        [&] { m_frame->RouteCommand(CommandId::kChangeResolution); }));
    Flush();
    // The conversion yields exactly one "Temp" project whose track has 8 bits and whose window is
    // not minimised.
    ASSERT_EQ(Named("Temp").size(), 1u);
    Project* converted = Named("Temp")[0];
    EXPECT_EQ(GetTrack(converted, 0)->bits, 8);
    ASSERT_TRUE(ProjectFrame(converted));
    EXPECT_FALSE(ProjectFrame(converted)->isMinimized());
}

} // namespace
