// "Save as HD-Project..." on the main window: the Parameter for HD-Project
// dialog's start from the settings, refusals, a bounce of the marked range
// to full scale, a bounce onto a full disk and a bounce cancelled with Escape.
#include "FileSizeLimit.h"
#include "FrameTestSupport.h"
#include "ReferenceMix.h"

#include "core/CommandIds.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "dialogs/ParameterForHdProjectDialog.h"
#include "edit/PlayListEntryOps.h"
#include "view/CTwr4View.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QRadioButton>

#include <fstream>
#include <map>

using namespace twr;
using namespace twrtest;

namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Builds a one-track physical project of 250000 samples and a two-track virtual one whose three
// objects all play from it. Each test drives the command through Bounce, then checks the HD
// directory, the child windows and the messages.
class BounceCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The directory is created and named in the settings before any bounce, so tests can
        // compare it with an empty or earlier state.
        std::filesystem::create_directories(HdDirectory());
        CopyToField(gSettings.hdDirectory, HdDirectory());
        // The source has to exist before AddObject, which points every object at its only track.
        source = NewProject("SRC.RAP", ProjectKind::Physical, 1, 250000);
        ASSERT_TRUE(source);
        WriteTrack(GetTrack(source, 0), Pattern(250000, 16, 9));
        vip = NewProject("MIX.VIP", ProjectKind::Virtual, 2, 240000);
        ASSERT_TRUE(vip);
        // Arguments are track, start, end, source start, fade in, fade out and volume. This object
        // covers 1000 to 200000 and reads the source from 20000 to 219000. Track 1 gets two
        // objects, which the full-disk test counts.
        AddObject(0, 1000, 200000, 20000, 3000, 5000, 20000);
        AddObject(1, 500, 90000, 100, 0, 800, kVolumeUnity);
        AddObject(1, 100000, 230000, 0, 400, 0, 30000);
        // Start and end are equal, so no range is marked until a test sets one; the last two
        // values span the whole 16-bit sample range.
        vip->currentRange = {0, 0, 32767, -32768};
    }

    std::string HdDirectory() const { return m_home.String() + "/hd"; }
    std::string HdPath() const { return HdDirectory() + "/OUT.HDP"; }

    Project* NewProject(const char* name, ProjectKind kind, std::int32_t tracks, std::int32_t length)
    {
        ProjectParams params;
        params.length = length;
        params.trackCount = tracks;
        params.kind = kind;
        // Every project here runs at 22050, which the bounced project is expected to keep.
        params.sampleRate = 22050;
        CopyToField(params.name, name);
        CopyToField(params.directory, m_home.String());
        return NewProjectDocument(params);
    }

    void AddObject(int t, SampleIndex start, SampleIndex end, SampleIndex sourceStart, std::int32_t fadeIn,
                   std::int32_t fadeOut, std::int32_t volume)
    {
        PlayListEntry* o = CreatePlayListEntry();
        ASSERT_TRUE(o);
        o->sourceTrack = GetTrack(source, 0);
        o->sourceProject = source;
        o->start = start;
        o->end = end;
        o->sourceStart = sourceStart;
        // The source end follows from the object's length: 500 to 90000 read from 100 gives 89600.
        o->sourceEnd = sourceStart + end - start;
        o->fadeIn = fadeIn;
        o->fadeOut = fadeOut;
        o->volume = volume;
        LinkObjectByStart(GetTrack(vip, t), o);
        AddUse(o->sourceTrack);
    }

    // Gives the command to the virtual project's window with a driver for
    // the parameter dialog and one for the save dialog (none: not expected).
    // Returns how many dialogs appeared.
    int Bounce(const std::function<void(QWidget*)>& parameters, const std::function<void(QFileDialog*)>& save = {},
               Project* project = nullptr)
    {
        // The active subwindow decides which project gets the command, and updating the states
        // enables the action for it before the trigger.
        m_frame->MdiArea()->setActiveSubWindow(ProjectFrame(project ? project : vip));
        m_frame->UpdateCommandStates();
        int dialogs = 0;
        // The trigger runs inside WithSecondModal, so the poll for the file dialog is already
        // running when the parameter dialog closes. The count is 0 for a refusal before any
        // dialog, 1 when the command ends at the parameter dialog, and 2 when the file dialog
        // appears too.
        WithModal(
            [&](QWidget* modal) {
                ++dialogs;
                parameters(modal);
            },
            [&] {
                WithSecondModal(save, dialogs, [&] { m_frame->CommandAction(CommandId::kSaveAsHdProject)->trigger(); });
            });
        // Lets queued events, such as a new window, land before the caller checks.
        Flush();
        return dialogs;
    }

    // Drives a file dialog that opens after the parameter dialog closed.
    static void WithSecondModal(const std::function<void(QFileDialog*)>& save, int& dialogs,
                                const std::function<void()>& action)
    {
        // trigger() waits in nested modal event loops, which still deliver this 5 ms timer, so the
        // poll sees the file dialog while the command waits on it.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* file = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Any other modal, such as the parameter dialog, is passed over.
            if (!file)
                return;
            // Stopped at the first hit, so the file dialog is counted once.
            poll.stop();
            ++dialogs;
            if (save)
                save(file);
            // Without a driver, or when the driver leaves it open, the dialog is rejected so the
            // command is not left waiting on it.
            if (file->isVisible())
                file->reject();
        });
        poll.start();
        action();
    }

    // As the first test shows, radio 155 is "Only marked range", 156 the whole project, and check
    // box 204 "Calculate Maximum Amplitude ". The choice is then accepted.
    static std::function<void(QWidget*)> Choose(bool complete, bool maximum)
    {
        return [complete, maximum](QWidget* modal) {
            modal->findChild<QRadioButton*>(complete ? "156" : "155")->click();
            modal->findChild<QCheckBox*>("204")->setChecked(maximum);
            qobject_cast<QDialog*>(modal)->accept();
        };
    }
    std::function<void(QFileDialog*)> SaveAs(const std::string& path) const
    {
        return [path](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();
        };
    }

    // Maps each file name in the directory, not in its subdirectories, to its bytes, so a failed
    // bounce can be shown to leave every file as it was.
    static std::map<std::string, std::vector<char>> Snapshot(const std::string& directory)
    {
        std::map<std::string, std::vector<char>> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] =
                std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

    Project* source = nullptr;
    Project* vip = nullptr;
};

TEST_F(BounceCommandTest, TheDialogStartsFromTheFlagsAndCancelEndsTheCommand)
{
    struct Case {
        std::int32_t flags; // Flags as the settings file holds them: bit 4 scaling, bit 5 the whole project
        bool complete;
        bool maximum;
    };
    // The last case also sets bit 0, which changes neither choice.
    for (const Case& c : {Case{0, false, false}, Case{1 << 4, false, true}, Case{1 << 5, true, false},
                          Case{(1 << 4) | (1 << 5) | 1, true, true}}) {
        gSettings.optionFlags = c.flags;
        const int dialogs = Bounce([&](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), "Parameter for HD-Project");
            EXPECT_EQ(modal->findChild<QRadioButton*>("155")->text(), "Only marked range");
            EXPECT_EQ(modal->findChild<QRadioButton*>("156")->isChecked(), c.complete) << c.flags;
            EXPECT_EQ(modal->findChild<QRadioButton*>("155")->isChecked(), !c.complete) << c.flags;
            EXPECT_EQ(modal->findChild<QCheckBox*>("204")->text(), "Calculate Maximum Amplitude ");
            EXPECT_EQ(modal->findChild<QCheckBox*>("204")->isChecked(), c.maximum) << c.flags;
            qobject_cast<QDialog*>(modal)->reject();
        });
        EXPECT_EQ(dialogs, 1) << "no file dialog after Cancel";
        EXPECT_EQ(gSettings.optionFlags, c.flags) << "the choices are not written back";
    }
    EXPECT_TRUE(std::filesystem::is_empty(HdDirectory()));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(BounceCommandTest, APhysicalProjectOrAMissingRangeIsRefusedBeforeTheFileIsNamed)
{
    // A physical project is refused before the parameter dialog opens, so no dialog is counted.
    EXPECT_EQ(Bounce(Choose(true, false), {}, source), 0);
    EXPECT_THAT(Messages(), ElementsAre("This operation is only available with virtual projects!"));
    m_messages->Clear();
    // Equal start and end count as no range. With "Only marked range" chosen, the refusal comes
    // after the parameter dialog and before the file is named.
    vip->currentRange = {5000, 5000, 32767, -32768};
    EXPECT_EQ(Bounce(Choose(false, false)), 1);
    EXPECT_THAT(Messages(), ElementsAre("No range marked !"));
    EXPECT_TRUE(std::filesystem::is_empty(HdDirectory()));
}

TEST_F(BounceCommandTest, TheMarkedRangeBouncesToFullScaleIntoANewWindow)
{
    // The range is stored end first: 150000 down to 3000 bounces 147000 samples, which becomes the
    // new project's length.
    vip->currentRange = {150000, 3000, 32767, -32768};
    const std::size_t windows = m_frame->ChildFrames().size();
    EXPECT_EQ(Bounce(Choose(false, true), SaveAs(HdPath())), 2);
    ASSERT_EQ(m_frame->ChildFrames().size(), windows + 1);
    Project* out = m_frame->ActiveDocument()->GetProject();
    ASSERT_EQ(std::string(out->name), "OUT.HDP");
    ASSERT_EQ(out->length, 147000);
    ASSERT_EQ(out->trackCount, 2);
    EXPECT_EQ(out->sampleRate, 22050);
    // The loop below interleaves the two tracks, left then right, to compare them with this mix.
    std::vector<std::int32_t> expected = ReferenceMix(vip, 3000, 150000);
    std::int32_t peak = 0;
    for (const std::int32_t v : expected)
        peak = std::max(peak, std::abs(v));
    // Scaled so the peak lands on 32767, in 64 bits because a sample times 32767 can pass the
    // 32-bit range. With a peak of 20000, a sample of 10000 becomes 16383, as the division
    // truncates.
    for (std::int32_t& v : expected)
        v = static_cast<std::int32_t>(std::int64_t{v} * 32767 / peak);
    Samples bounced;
    const Samples left = ReadTrack(GetTrack(out, 0));
    const Samples right = ReadTrack(GetTrack(out, 1));
    for (std::size_t i = 0; i < left.size(); ++i) {
        bounced.push_back(left[i]);
        bounced.push_back(right[i]);
    }
    EXPECT_EQ(FirstMismatch(bounced, expected), -1);
    // The bounce leaves the marked range as it was.
    EXPECT_EQ(vip->currentRange.start, 150000);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(BounceCommandTest, ABounceOntoAFullDiskLeavesNothingAndTheOpenProjectsAsTheyWere)
{
    // The whole project is bounced, chosen both in the flags and in the dialog.
    gSettings.optionFlags = kFlagBounceCompleteProject;
    const auto before = Snapshot(HdDirectory());
    const std::size_t windows = m_frame->ChildFrames().size();
    const Samples sourceSamples = ReadTrack(GetTrack(source, 0));
    {
        // Created only around the bounce, so writing into the HD directory fails with "Project not
        // saved".
        FileSizeLimit limit(200000);
        EXPECT_EQ(Bounce(Choose(true, false), SaveAs(HdPath())), 2);
    }
    EXPECT_THAT(Messages(), ElementsAre(StartsWith("Project not saved\n " + HdDirectory() + "/OUT.S0")));
    // The directory is byte for byte the same as before: no partial sample or project file is
    // left.
    EXPECT_EQ(Snapshot(HdDirectory()), before);
    EXPECT_EQ(m_frame->ChildFrames().size(), windows);
    // The failure changes neither the source samples nor the virtual project's objects and length.
    EXPECT_EQ(ReadTrack(GetTrack(source, 0)), sourceSamples);
    EXPECT_EQ(GetTrack(vip, 1)->objectCount, 2);
    EXPECT_EQ(vip->length, 240000);
}

TEST_F(BounceCommandTest, EscapeCancelsTheBounceAndLeavesNoFile)
{
    const std::size_t windows = m_frame->ChildFrames().size();
    CTwr4View* view = ProjectView(vip);
    EXPECT_EQ(Bounce(Choose(true, false),
                     [&](QFileDialog* dialog) {
                         SaveAs(HdPath())(dialog);
                         // Pressed once the bounce runs.
                         QCoreApplication::postEvent(view,
                                                     new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                     }),
              2);
    // Escape ends the bounce with no file, no new window and no message.
    EXPECT_TRUE(std::filesystem::is_empty(HdDirectory()));
    EXPECT_EQ(m_frame->ChildFrames().size(), windows);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

} // namespace
