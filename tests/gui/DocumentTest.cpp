/*
 * Drives the main frame through the project document life cycle, with WithModal answering each
 * modal dialog that a command, key press or close opens. Tests cover the New Project dialog and
 * its range checks, the track-number box for virtual projects, and the save question on closing a
 * window or the program. They also cover Save As, refusing to close a project a virtual project
 * still uses, deleting an HD project, importing a sample, and opening a virtual project whose
 * sources are loaded from disk. Results are read from the project, the frame's child windows,
 * gSettings, gSystemLists and files under the test home directory.
 */
#include "FrameTestSupport.h"

#include "app/ProjectDocument.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "dialogs/TrackNumberDialog.h"
#include "edit/ObjectCreation.h"
#include "view/CTwr4View.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"

#include "formats/ProjectFile.h"
#include "formats/WaveExport.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include <filesystem>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

using DocumentTest = FrameTest;

// Answers the save question with the button of that object name.
std::function<void(QWidget*)> Answer(const char* button)
{
    // The button name is captured by value; it is a string literal, so the callback may run after
    // Answer returns.
    return [button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Project was changed and not saved !\nSave project now ?");
        auto* choice = box->findChild<QAbstractButton*>(button);
        ASSERT_NE(choice, nullptr) << button;
        choice->click();
    };
}

TEST_F(DocumentTest, CtrlNWithTheDialogsDefaultsCreatesARamProject)
{
    // The callback only reads the dialog; the project below is built from these defaults: "101"
    // gives 2 tracks, "102" 8 bits, "103" length 100.
    CChildFrame* child = NewProjectWindow([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "New Project");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("101")->text(), "2");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("102")->text(), "8");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("103")->text(), "100");
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("107")->isChecked());
    });
    ASSERT_NE(child, nullptr);
    Project* project = child->Document()->GetProject();
    ASSERT_NE(project, nullptr);
    EXPECT_STREQ(project->name, "NewVip");
    EXPECT_STREQ(project->directory, gSettings.vipDirectory);
    EXPECT_EQ(project->trackCount, 2);
    EXPECT_EQ(project->length, 100);
    EXPECT_EQ(project->sampleRate, 22050);
    EXPECT_EQ(project->kind, ProjectKind::Physical);
    EXPECT_EQ(project->storage, kStorageRam);
    SampleInfo* first = GetTrack(project, 0);
    EXPECT_EQ(first->bits, 8);
    EXPECT_EQ(first->length, 100);
    // A cursor at the start with half the amplitude range; every section
    // shows the whole project.
    EXPECT_EQ(project->currentRange, (MarkedRange{0, 0, 63, -64}));
    for (std::int32_t t = 0; t < 2; ++t) {
        const Section& s = GetTrack(project, t)->sections[0];
        EXPECT_EQ(s.first, 0);
        EXPECT_EQ(s.last, 100);
        EXPECT_EQ(s.upper, 127);
        EXPECT_EQ(s.lower, -128);
        EXPECT_EQ(s.drawnLast, 100);
    }
    // The view and the frame lookup must both lead to this same project.
    EXPECT_EQ(child->View()->GetProject(), project);
    EXPECT_EQ(ProjectFrame(project), child);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DocumentTest, NewProjectDialogKeepsValuesOutOfRangeFromBeingUsed)
{
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    // Each message shows the range checked for its field; the length's upper bound 2147483647 is
    // the largest 32-bit signed value.
    const Case cases[] = {
        {"101", "9", "Please enter an integer between 1 and 8."},
        {"101", "0", "Please enter an integer between 1 and 8."},
        {"102", "17", "Please enter an integer between 1 and 16."},
        {"103", "-1", "Please enter an integer between 0 and 2147483647."},
        {"103", "x", nullptr}, // no digits read as 0, which is a valid length
    };
    for (const Case& c : cases) {
        // Cleared per case, so each check sees only the message of its own value.
        m_messages->Clear();
        bool stayedOpen = false;
        WithModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QDialog*>(modal);
                dialog->findChild<QLineEdit*>(c.field)->setText(c.text);
                dialog->accept();
                // Visibility is read right after accept: a refused value leaves the dialog open.
                stayedOpen = dialog->isVisible();
                // Reject closes the dialog in every case, so no case may create a project, as the
                // checks after the loop expect.
                dialog->reject();
            },
            [&] { m_frame->NewDocument(); });
        EXPECT_EQ(stayedOpen, c.message != nullptr) << c.field << " " << c.text;
        if (c.message) {
            EXPECT_EQ(Messages(), (std::vector<std::string>{c.message})) << c.text;
        }
    }
    EXPECT_TRUE(m_frame->ChildFrames().empty()) << "Cancel creates nothing";
    EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
}

TEST_F(DocumentTest, VirtualWithEightTracksCreatesAVirtualProjectAndRemembersTheChoice)
{
    // This first window is counted in the two child frames expected below.
    ASSERT_NE(NewProjectWindow(), nullptr);
    // With no remembered count, the box opens on "151".
    gSettings.virtualTrackCount = 0;
    const bool opened = WithModal(
        [](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), "Track Number for new VIP");
            EXPECT_TRUE(modal->findChild<QRadioButton*>("151")->isChecked());
            modal->findChild<QRadioButton*>("153")->setChecked(true);
            qobject_cast<QDialog*>(modal)->accept();
        },
        [&] { Press(QKeySequence("E")); });
    ASSERT_TRUE(opened);
    ASSERT_EQ(m_frame->ChildFrames().size(), 2u);
    Project* project = m_frame->ActiveDocument()->GetProject();
    EXPECT_TRUE(project->IsVirtual());
    EXPECT_EQ(project->trackCount, 8);
    EXPECT_EQ(project->length, 1000);
    EXPECT_EQ(project->sampleRate, 22050);
    EXPECT_EQ(project->sectionCount, 1);
    EXPECT_STREQ(project->name, "NewVip.vip");
    // The choice of 8 tracks is written back to the settings for the next virtual project.
    EXPECT_EQ(gSettings.virtualTrackCount, 8);
    EXPECT_EQ(GetTrack(project, 7)->sections[0].last, 1000);
}

TEST(TrackNumberBox, StartsAtOneTrackOnlyWhenOneWasTheLastChoice)
{
    // Only a last choice of 1 starts on "150"; 2, 4, 8 and 0 all start on "151".
    for (const auto& [last, start] : {std::pair{1, "150"}, {2, "151"}, {4, "151"}, {8, "151"}, {0, "151"}}) {
        TrackNumberDialog dialog(last);
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(start)->isChecked()) << last;
    }
    TrackNumberDialog dialog(1);
    dialog.findChild<QRadioButton*>("152")->setChecked(true);
    EXPECT_EQ(dialog.TrackCount(), 4);
}

TEST_F(DocumentTest, AChangedProjectAsksBeforeItsWindowCloses)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    // A QPointer becomes null when the window is destroyed, so the checks below can tell whether
    // it is gone without a dangling pointer.
    const QPointer<CChildFrame> window(child);
    child->Document()->GetProject()->modified = 1;

    // Cancel keeps both the window and its project in the system lists.
    EXPECT_TRUE(WithModal(Answer("cancel"), [&] { window->close(); }));
    ASSERT_TRUE(window);
    EXPECT_EQ(gSystemLists->physicalProjectCount, 1);

    // Closing the program asks too, and Cancel keeps it running.
    EXPECT_TRUE(WithModal(Answer("cancel"), [&] { m_frame->close(); }));
    EXPECT_TRUE(m_frame->isVisible());
    ASSERT_TRUE(window);

    // "Don't save" lets the close go on; Flush processes the pending events before the pointer is
    // read.
    EXPECT_TRUE(WithModal(Answer("dontSave"), [&] { window->close(); }));
    Flush();
    EXPECT_FALSE(window);
    EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
}

TEST_F(DocumentTest, ClosingTheProgramAsksForEachChangedProjectByName)
{
    std::vector<CChildFrame*> children;
    for (const char* name : {"Drums", "Bass"}) {
        CChildFrame* child = NewProjectWindow();
        ASSERT_NE(child, nullptr);
        Project* project = child->Document()->GetProject();
        CopyToField(project->name, name);
        project->modified = 1;
        children.push_back(child);
    }
    // Every question is answered "Don't save"; its title and the window in
    // front while it is asked are noted.
    QStringList titles;
    QStringList activeWindows;
    // Closing the program asks once per changed project in turn. A timer firing every 5 ms answers
    // each box as it appears, where one queued answer would cover only the first.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Between questions no message box is open, so that tick does nothing.
        if (!box)
            return;
        titles << box->windowTitle();
        EXPECT_EQ(box->text(), "Project was changed and not saved !\nSave project now ?");
        // The project in front while its question is asked is noted, to show each one is brought
        // forward before it is asked about.
        CChildFrame* active = m_frame->ActiveChild();
        activeWindows << (active ? QString::fromUtf8(active->Document()->GetProject()->name) : QString());
        box->findChild<QAbstractButton*>("dontSave")->click();
    });
    answer.start();
    m_frame->close();
    answer.stop();
    Flush();
    // The questions follow the order the windows were created in, and each title carries the
    // project's name.
    EXPECT_EQ(titles, (QStringList{"Tonewright - Drums", "Tonewright - Bass"}));
    EXPECT_EQ(activeWindows, (QStringList{"Drums", "Bass"}));
    EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
}

TEST_F(DocumentTest, SaveProjectFromTheQuestionWritesTheFile)
{
    // The VIP directory points to a fresh folder under the test home, where the save must land.
    const std::string directory = m_home.String() + "/VIP";
    std::filesystem::create_directories(directory);
    CopyToField(gSettings.vipDirectory, directory);
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    const QPointer<CChildFrame> window(child);
    child->Document()->GetProject()->modified = 1;

    EXPECT_TRUE(WithModal(Answer("saveProject"), [&] { window->close(); }));
    Flush();
    EXPECT_FALSE(window);
    // The file is named after the project "NewVip". The first message is streamed only when the
    // check fails, so an empty list is never indexed.
    EXPECT_TRUE(std::filesystem::exists(directory + "/NewVip")) << (Messages().empty() ? "" : Messages()[0]);
}

TEST_F(DocumentTest, SaveAsRenamesTheProjectAndWritesItThere)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    Project* project = child->Document()->GetProject();
    project->modified = 1;
    const std::string path = m_home.String() + "/Song.rap";
    const bool opened = WithModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Project save as...");
            dialog->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();
        },
        [&] { Press(QKeySequence("Shift+S")); });
    ASSERT_TRUE(opened);
    // Save As takes both name and directory from the chosen path, writes the file and clears the
    // modified flag.
    EXPECT_STREQ(project->name, "Song.rap");
    EXPECT_EQ(std::string(project->directory), m_home.String());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(project->modified, 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DocumentTest, AProjectUsedByAVirtualProjectDoesNotClose)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    const QPointer<CChildFrame> window(child);
    SampleInfo* track = GetTrack(child->Document()->GetProject(), 1);
    // One added use of track 1 stands for a virtual project holding it, which blocks the close
    // with a message.
    AddUse(track);
    window->close();
    Flush();
    ASSERT_TRUE(window);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Project still used in VIP!"}));
    // Once the use is dropped, the same close succeeds.
    DropUse(track);
    window->close();
    Flush();
    EXPECT_FALSE(window);
}

TEST_F(DocumentTest, DeleteHdProjectRemovesItsFilesButNotWhileItIsOpen)
{
    const std::string directory = m_home.String() + "/HDP";
    std::filesystem::create_directories(directory);
    CopyToField(gSettings.hdDirectory, directory);
    ProjectParams params;
    params.length = 300;
    params.storage = kStorageHd;
    params.trackCount = 2;
    std::snprintf(params.name, sizeof params.name, "Take.hdp");
    CopyToField(params.directory, directory);
    Project* project = NewProjectDocument(params);
    ASSERT_NE(project, nullptr);
    const std::string path = directory + "/Take.hdp";
    // The project is saved first so there are files for the delete command to find.
    ASSERT_TRUE(SaveProjectFile(project, path.c_str()));
    const auto choose = [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Delete which HD-project?");
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    };

    // While the project is open the delete is refused and its file stays.
    EXPECT_TRUE(WithModal(choose, [&] { m_frame->RouteCommand(kDeleteHdProject); }));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Das Projekt ist noch geöffnet und kann nicht gelöscht werden!"}));
    EXPECT_TRUE(std::filesystem::exists(path));

    // Closing the window makes the second delete possible.
    m_frame->ActiveChild()->close();
    Flush();
    ASSERT_TRUE(m_frame->ChildFrames().empty());
    EXPECT_TRUE(WithModal(choose, [&] { m_frame->RouteCommand(kDeleteHdProject); }));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The delete removes the sample and graphic file of each of the two tracks as well as the
    // project file.
    for (std::int32_t t = 0; t < 2; ++t) {
        EXPECT_FALSE(std::filesystem::exists(SampleFileName(directory.c_str(), "Take.hdp", t))) << t;
        EXPECT_FALSE(std::filesystem::exists(GraphicFileName(directory.c_str(), "Take.hdp", t))) << t;
    }
    // Only the refusal from the first attempt was posted; the successful delete adds no message.
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(DocumentTest, ImportedSampleOpensInAWindowOfItsOwn)
{
    ProjectParams params;
    params.length = 500;
    params.bits = 16;
    params.trackCount = 2;
    params.sampleRate = 32000;
    std::snprintf(params.name, sizeof params.name, "Source");
    Project* source = NewProjectDocument(params);
    ASSERT_NE(source, nullptr);
    const std::string path = m_home.String() + "/loop.wav";
    // The source is written as a WAV file so the import must rebuild its length, track count and
    // rate from the file.
    ASSERT_TRUE(ExportWave(source, path.c_str()));

    const bool opened = WithModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Import sample...");
            dialog->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();
        },
        [&] { EXPECT_EQ(m_frame->RouteCommand(kImportSample), HandlerClass::Application); });
    ASSERT_TRUE(opened);
    ASSERT_EQ(m_frame->ChildFrames().size(), 2u);
    Project* imported = m_frame->ActiveDocument()->GetProject();
    ASSERT_NE(imported, source);
    EXPECT_EQ(imported->length, 500);
    EXPECT_EQ(imported->trackCount, 2);
    EXPECT_EQ(imported->sampleRate, 32000);
    EXPECT_EQ(m_frame->ActiveView()->GetProject(), imported);
}

TEST_F(DocumentTest, AVirtualProjectOpensItsMissingSourcesMinimisedAndItsDirectoryIsRemembered)
{
    const std::string ramDirectory = m_home.String() + "/RAP";
    const std::string vipDirectory = m_home.String() + "/Songs";
    std::filesystem::create_directories(ramDirectory);
    std::filesystem::create_directories(vipDirectory);
    const std::string vipPath = vipDirectory + "/song.vip";
    {
        ProjectParams sourceParams;
        sourceParams.length = 4000;
        sourceParams.trackCount = 1;
        std::snprintf(sourceParams.name, sizeof sourceParams.name, "drum.rap");
        CopyToField(sourceParams.directory, ramDirectory);
        // Both projects are made outside any window and freed before the open, so the open has to
        // load drum.rap from disk.
        Project* source = CreateProject(sourceParams);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(SaveProjectFile(source, (ramDirectory + "/drum.rap").c_str()));
        ProjectParams songParams;
        songParams.length = 10000;
        songParams.trackCount = 1;
        songParams.kind = ProjectKind::Virtual;
        std::snprintf(songParams.name, sizeof songParams.name, "song.vip");
        Project* song = CreateProject(songParams);
        ASSERT_NE(song, nullptr);
        // The source's marked range 100..1100 is the span the new object plays.
        source->currentRange = {100, 1100, 100, -100};
        // The source is the active project only around NewObject, and is cleared before both
        // projects are freed.
        gSystemLists->activeProject = source;
        EXPECT_EQ(NewObject(song).count, 1);
        ASSERT_TRUE(SaveProjectFile(song, vipPath.c_str()));
        gSystemLists->activeProject = nullptr;
        FreeProject(song);
        FreeProject(source);
    }
    // Set only after the files are written, just before the open that has to find drum.rap in that
    // directory.
    CopyToField(gSettings.ramDirectory, ramDirectory);

    const bool opened = WithModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(QString::fromStdString(vipPath));
            static_cast<QDialog*>(dialog)->accept();
        },
        [&] { m_frame->RouteCommand(kOpenVirtual); });
    ASSERT_TRUE(opened);
    // The first message is read only when the check fails, so an empty list is never indexed.
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    EXPECT_EQ(std::string(gSettings.vipDirectory), vipDirectory);
    const std::vector<CChildFrame*> children = m_frame->ChildFrames();
    ASSERT_EQ(children.size(), 2u);
    int minimised = 0;
    // Of the two windows, only the non-virtual one is checked: it must be drum.rap and minimised,
    // and exactly one such window must exist.
    for (CChildFrame* child : children) {
        const Project* project = child->Document()->GetProject();
        if (!project->IsVirtual()) {
            EXPECT_STREQ(project->name, "drum.rap");
            EXPECT_TRUE(child->isMinimized());
            ++minimised;
        }
    }
    EXPECT_EQ(minimised, 1);
}

} // namespace
} // namespace twrtest
