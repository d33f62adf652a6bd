#include "FileSizeLimit.h"
#include "FrameTestSupport.h"

#include "app/EditRecoveryOffer.h"
#include "app/ProjectFiles.h"
#include "core/CommandIds.h"
#include "core/SystemLists.h"
#include "core/WorkArea.h"
#include "formats/ProjectFile.h"
#include "view/ProjectWindowHost.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

constexpr std::int32_t kLength = 3000;
constexpr const char* kChildVariable = "TWR_HD_SAFETY_CHILD";
constexpr const char* kNeverSavedVariable = "TWR_HD_SAFETY_NEVER_SAVED";
constexpr std::int32_t kNewRate = 32000;

// Every file under directory (the work area included) with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& directory)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

// The files under directory that a run other than this one left in the work
// area, and the working files of this one (only its session's lock may stay).
std::vector<std::string> LeftInWorkArea(const std::string& directory)
{
    const std::string ours = std::string("/") + kWorkAreaName + "/s" + std::to_string(::getpid()) + "-";
    std::vector<std::string> left;
    for (const auto& [path, bytes] : FilesUnder(directory))
        if (path.find(kWorkAreaName) != std::string::npos &&
            (path.find(ours) == std::string::npos || !path.ends_with("/lock")))
            left.push_back(path);
    return left;
}

// The saved project's files only (what the user sees in the folder).
std::map<std::string, std::string> ProjectFiles(const std::string& directory)
{
    std::map<std::string, std::string> files;
    for (auto& [path, bytes] : FilesUnder(directory))
        if (path.find(kWorkAreaName) == std::string::npos)
            files[path] = std::move(bytes);
    return files;
}

class HdSafetyTest : public FrameTest {
protected:
    std::string Directory() const { return m_home.String() + "/hd"; }
    std::string ProjectPath() const { return Directory() + "/TAKE.HDP"; }

    // A stereo HD project of a known pattern, saved as ProjectPath().
    void WriteProject()
    {
        std::filesystem::create_directories(Directory());
        ProjectParams params;
        params.length = kLength;
        params.trackCount = 2;
        params.storage = kStorageHd;
        CopyToField(params.directory, Directory());
        CopyToField(params.name, "TAKE.HDP");
        ProjectPtr project(CreateProject(params));
        ASSERT_NE(project, nullptr);
        for (std::int32_t t = 0; t < 2; ++t)
            WriteTrack(GetTrack(project.get(), t), Pattern(kLength));
        ASSERT_TRUE(SaveProjectFile(project.get(), ProjectPath().c_str()));
    }

    // Opens the project in a window and deletes samples 100..600 there.
    Project* OpenAndDelete()
    {
        OpenProjectPath(ProjectPath().c_str());
        CChildFrame* child = m_frame->ActiveChild();
        if (!child)
            return nullptr;
        Project* project = child->Document()->GetProject();
        project->currentRange = {100, 600, 0, 0};
        m_frame->RouteCommand(kDeleteRange);
        return project;
    }

    // Starts the recovery offer and answers its one question; the question's
    // text.
    std::string AnswerRecoveryQuestion(QMessageBox::StandardButton answer)
    {
        std::string question;
        const bool asked = WithModal(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->objectName(), "recoverQuestion");
                question = box->text().toStdString();
                box->button(answer)->click();
            },
            [&] { EXPECT_EQ(OfferEditRecovery(m_frame, {Directory()}), answer == QMessageBox::Yes ? 1 : 0); });
        EXPECT_TRUE(asked);
        return question;
    }

    // Runs ChildEditsAndWaitsToBeKilled in a program of its own, kills it
    // once it has edited and tells whether it had.
    bool RunChildUntilEdited(bool neverSaved)
    {
        const std::string edited = Directory() + "/edited";
        // The child's own temporary folders go with this test's.
        const std::string childTemp = m_home.String() + "/child-tmp";
        std::filesystem::create_directories(childTemp);
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0) {
            const std::string program = QCoreApplication::applicationFilePath().toStdString();
            ::setenv(kChildVariable, Directory().c_str(), 1);
            if (neverSaved)
                ::setenv(kNeverSavedVariable, "1", 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("TMPDIR", childTemp.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), "--gtest_filter=HdSafetyTest.ChildEditsAndWaitsToBeKilled",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        bool ready = false;
        for (int i = 0; i < 600 && !ready; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ready = std::filesystem::exists(edited);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::filesystem::remove(edited);
        return ready;
    }

    static Samples Expected()
    {
        Samples samples = Pattern(kLength);
        samples.erase(samples.begin() + 100, samples.begin() + 600);
        return samples;
    }
};

// "Don´t save" leaves the project's files as they were: it opens again with
// the old samples, and no working file stays behind.
TEST_F(HdSafetyTest, DeleteThenCloseWithoutSavingKeepsTheOldSamples)
{
    WriteProject();
    const auto before = ProjectFiles(Directory());
    Project* project = OpenAndDelete();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->length, kLength - 500);
    EXPECT_TRUE(ProjectFiles(Directory()) == before);
    const QPointer<CChildFrame> window(m_frame->ActiveChild());
    EXPECT_TRUE(WithModal([](QWidget* modal) { modal->findChild<QAbstractButton*>("dontSave")->click(); },
                          [&] { window->close(); }));
    Flush();
    EXPECT_FALSE(window);
    EXPECT_TRUE(ProjectFiles(Directory()) == before);
    EXPECT_THAT(LeftInWorkArea(Directory()), testing::IsEmpty()) << "no working file stays";

    ProjectPtr reopened(OpenProjectFile(ProjectPath().c_str()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->length, kLength);
    EXPECT_EQ(ReadTrack(GetTrack(reopened.get(), 1)), Pattern(kLength));
    EXPECT_TRUE(Messages().empty());
}

// A command that cannot write all its samples (a file-size limit, as on a
// full disk) leaves the project as it was, in the window and on disk, with
// one message; with undo on, the undo copy it made holds nothing to redo.
TEST_F(HdSafetyTest, ACommandThatCannotWriteLeavesTheProjectAsItWas)
{
    struct Case {
        const char* what;
        std::int32_t undoFlags;
        rlim_t limit;
        int command;
    };
    const Case cases[] = {
        {"delete, no room for the working copy", 0, 3000, kDeleteRange},
        {"delete with undo, no room for the copies", kUndoHd, 3000, kDeleteRange},
        {"insert workspace with undo, no room to grow", kUndoHd, 6500, kInsertWorkspace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Directory());
        WriteProject();
        const auto before = ProjectFiles(Directory());
        gSettings.undoFlags = c.undoFlags;
        OpenProjectPath(ProjectPath().c_str());
        ASSERT_NE(m_frame->ActiveChild(), nullptr);
        m_frame->ActiveChild()->Document()->GetProject()->currentRange = {100, 600, 0, 0};
        m_messages->Clear();
        {
            const FileSizeLimit limit(c.limit);
            m_frame->RouteCommand(c.command);
        }
        EXPECT_EQ(Messages().size(), 1u) << testing::PrintToString(Messages());
        Project* project = FindOpenProjectFile(ProjectPath().c_str());
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->length, kLength);
        EXPECT_EQ(ReadTrack(GetTrack(project, 0)), Pattern(kLength));
        EXPECT_EQ(ReadTrack(GetTrack(project, 1)), Pattern(kLength));
        EXPECT_TRUE(ProjectFiles(Directory()) == before);
        m_messages->Clear();
        m_frame->RouteCommand(kRedo);
        EXPECT_EQ(FindOpenProjectFile(ProjectPath().c_str())->length, kLength) << "nothing to redo";
        for (CChildFrame* child : m_frame->ChildFrames()) {
            child->Document()->GetProject()->modified = 0;
            child->close();
        }
        Flush();
        gSettings.undoFlags = 0;
    }
}

// The child run: opens the project named by the variable (or, with the
// second variable, makes a new HD project of the pattern there that is
// never saved), deletes, tells that the edit is done and waits to be
// killed. Skipped in normal runs.
TEST_F(HdSafetyTest, ChildEditsAndWaitsToBeKilled)
{
    const char* directory = std::getenv(kChildVariable);
    if (!directory)
        GTEST_SKIP() << "runs only as the child of the crash recovery test";
    if (std::getenv(kNeverSavedVariable)) {
        ProjectParams params;
        params.length = kLength;
        params.trackCount = 2;
        params.storage = kStorageHd;
        params.sampleRate = kNewRate;
        CopyToField(params.directory, directory);
        CopyToField(params.name, "TAKE.HDP");
        Project* project = NewProjectDocument(params);
        ASSERT_NE(project, nullptr);
        for (std::int32_t t = 0; t < 2; ++t)
            WriteTrack(GetTrack(project, t), Pattern(kLength));
    }
    else {
        OpenProjectPath((std::string(directory) + "/TAKE.HDP").c_str());
    }
    CChildFrame* child = m_frame->ActiveChild();
    ASSERT_NE(child, nullptr);
    child->Document()->GetProject()->currentRange = {100, 600, 0, 0};
    m_frame->RouteCommand(kDeleteRange);
    std::ofstream(std::string(directory) + "/edited") << "1";
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A run killed after an unsaved edit: the next start offers the edit; Yes
// opens the project with it as an unsaved change, No discards it. Either
// way the saved project is untouched and nothing of the killed run stays.
TEST_F(HdSafetyTest, AKilledRunsUnsavedEditIsOfferedAtTheNextStart)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP();
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        std::filesystem::remove_all(Directory());
        WriteProject();
        const auto before = ProjectFiles(Directory());
        ASSERT_TRUE(RunChildUntilEdited(false)) << "the child run did not edit";
        EXPECT_TRUE(ProjectFiles(Directory()) == before) << "the killed run saved nothing";

        const std::string question = AnswerRecoveryQuestion(answer);
        EXPECT_THAT(question, testing::StartsWith(ProjectPath() + "\n"));
        EXPECT_TRUE(ProjectFiles(Directory()) == before);

        if (answer == QMessageBox::Yes) {
            CChildFrame* window = m_frame->ActiveChild();
            ASSERT_NE(window, nullptr);
            Project* project = window->Document()->GetProject();
            EXPECT_EQ(ProjectFilePath(project), ProjectPath());
            EXPECT_TRUE(window->Document()->IsModified());
            ASSERT_EQ(project->length, kLength - 500);
            EXPECT_EQ(ReadTrack(GetTrack(project, 0)), Expected());
            EXPECT_EQ(ReadTrack(GetTrack(project, 1)), Expected());
            // Saving makes the recovered edit the project's.
            EXPECT_TRUE(window->Document()->Save());
            window->close();
            Flush();
            ProjectPtr reopened(OpenProjectFile(ProjectPath().c_str()));
            ASSERT_NE(reopened, nullptr);
            EXPECT_EQ(ReadTrack(GetTrack(reopened.get(), 1)), Expected());
        }
        // The killed run's session is gone; a second start offers nothing.
        EXPECT_FALSE(WithModal([](QWidget*) {}, [&] { EXPECT_EQ(OfferEditRecovery(m_frame, {Directory()}), 0); }));
        EXPECT_THAT(LeftInWorkArea(Directory()), testing::IsEmpty());
    }
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

// A killed run's HD project that was never saved: the next start offers its
// samples; Yes opens it as a new, unsaved project of its name holding them,
// No discards them. No project file is written until the user saves.
TEST_F(HdSafetyTest, AKilledRunsNeverSavedProjectIsOfferedAtTheNextStart)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP();
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        std::filesystem::remove_all(Directory());
        std::filesystem::create_directories(Directory());
        ASSERT_TRUE(RunChildUntilEdited(true)) << "the child run did not edit";
        EXPECT_THAT(ProjectFiles(Directory()), testing::IsEmpty()) << "the killed run saved nothing";

        const std::string question = AnswerRecoveryQuestion(answer);
        EXPECT_THAT(question, testing::StartsWith(ProjectPath() + "\nwas never saved"));
        EXPECT_THAT(ProjectFiles(Directory()), testing::IsEmpty());

        if (answer == QMessageBox::Yes) {
            CChildFrame* window = m_frame->ActiveChild();
            ASSERT_NE(window, nullptr);
            Project* project = window->Document()->GetProject();
            EXPECT_EQ(ProjectFilePath(project), ProjectPath());
            EXPECT_TRUE(window->Document()->IsModified());
            EXPECT_FALSE(project->loadedFromFile);
            EXPECT_EQ(project->sampleRate, kNewRate);
            ASSERT_EQ(project->length, kLength - 500);
            EXPECT_EQ(ReadTrack(GetTrack(project, 0)), Expected());
            EXPECT_EQ(ReadTrack(GetTrack(project, 1)), Expected());
            EXPECT_TRUE(window->Document()->Save());
            window->close();
            Flush();
            ProjectPtr reopened(OpenProjectFile(ProjectPath().c_str()));
            ASSERT_NE(reopened, nullptr);
            EXPECT_EQ(reopened->sampleRate, kNewRate);
            EXPECT_EQ(ReadTrack(GetTrack(reopened.get(), 0)), Expected());
            EXPECT_EQ(ReadTrack(GetTrack(reopened.get(), 1)), Expected());
        }
        EXPECT_FALSE(WithModal([](QWidget*) {}, [&] { EXPECT_EQ(OfferEditRecovery(m_frame, {Directory()}), 0); }));
        EXPECT_THAT(LeftInWorkArea(Directory()), testing::IsEmpty());
    }
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

} // namespace
} // namespace twrtest
