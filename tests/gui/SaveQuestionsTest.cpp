/*
 * Drives Save and Save As through the main frame's command routing and checks the questions they
 * raise before a file is overwritten. Each test puts project files on disk, opens or creates
 * project windows, and sets the project's modified flag so that a save has work to do.
 * SaveAnswering answers the modal message box from inside WithModal, checks its object name, which
 * tells the questions apart, and keeps its text. The tests then compare file contents before and
 * after to tell whether anything was written, and check the modified flag, the window titles and
 * the message list.
 */
#include "FrameTestSupport.h"

#include "app/ProjectFiles.h"
#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "formats/ProjectFile.h"
#include "view/GuiProjectHost.h"
#include "view/ProjectWindows.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

#include <filesystem>
#include <fstream>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

// Reads the whole file byte for byte; a file that cannot be opened yields an empty string, since
// both iterators are then at the end.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveQuestionsTest : public FrameTest {
protected:
    // Runs Save on the active window, answering a question named `question`
    // with `button`; false when no question came.
    bool SaveAnswering(const char* question, QMessageBox::StandardButton button, std::string* text = nullptr)
    {
        // The ASSERT inside the handler only leaves the handler, so a wrong kind of modal is
        // reported but the save command has still been routed.
        return WithModal(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->objectName(), question);
                if (text)
                    *text = box->text().toStdString();
                box->button(button)->click();
            },
            [&] { m_frame->RouteCommand(kFileSave); });
    }
    std::string Directory() const { return m_home.String(); }
    // A RAM project of silence saved at each path.
    void WriteProjectFiles(std::initializer_list<std::string> paths)
    {
        ProjectParams params;
        params.length = 300;
        params.trackCount = 2;
        ProjectPtr project(CreateProject(params));
        ASSERT_TRUE(project);
        // The same project goes to every path, so the files start out identical; a failing path is
        // printed with the failure.
        for (const std::string& path : paths)
            ASSERT_TRUE(SaveProjectFile(project.get(), path.c_str())) << path;
    }
};

// A new project has never been written: its first save must not replace a
// file that happens to have its name without a question.
TEST_F(SaveQuestionsTest, FirstSaveOfANewProjectAsksBeforeReplacingAFile)
{
    // Points new virtual projects at the test directory, so the new project's first save goes to
    // Directory()/NewVip, the path named in the expected question.
    CopyToField(gSettings.vipDirectory, Directory());
    const std::string path = Directory() + "/NewVip";
    struct Case {
        QMessageBox::StandardButton answer;
        bool replaced;
    };
    // No must keep the foreign file and leave the project modified; Yes must overwrite it and
    // clear the flag.
    for (const Case c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        // Rewritten each round, because the Yes round replaces it with the project.
        std::ofstream(path, std::ios::binary) << "someone else's work";
        CChildFrame* child = NewProjectWindow();
        ASSERT_NE(child, nullptr);
        Project* project = child->Document()->GetProject();
        project->modified = 1;
        std::string text;
        EXPECT_TRUE(SaveAnswering("replaceQuestion", c.answer, &text));
        EXPECT_EQ(text, path + " already exists.\nDo you want to replace it?");
        // A change of content is the only sign used that the save wrote over the file.
        EXPECT_EQ(ReadAll(path) != "someone else's work", c.replaced);
        EXPECT_EQ(project->modified, c.replaced ? 0 : 1);
        if (c.replaced) {
            project->modified = 1;
            // Once written, the file counts as the project's own, so a further save raises no
            // question and SaveAnswering returns false.
            EXPECT_FALSE(SaveAnswering("", QMessageBox::Yes)) << "its own file from now on";
            EXPECT_EQ(project->modified, 0);
        }
        // Cleared before the window closes, so the next round starts with only the new window.
        project->modified = 0;
        child->close();
        Flush();
    }
    EXPECT_TRUE(Messages().empty());
}

// Saving over the file a project was loaded from asks only when that file
// was damaged: what could not be read would be lost.
TEST_F(SaveQuestionsTest, SavingOverADamagedFileNeedsConfirmation)
{
    const std::string intact = Directory() + "/intact.rap";
    const std::string damaged = Directory() + "/damaged.rap";
    WriteProjectFiles({intact, damaged});
    // Cutting the last 20 bytes makes the file load with one error, which the assertion at 116
    // relies on.
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) - 20);
    // The cut contents, kept so that a later read shows whether a save wrote to the file.
    const std::string cut = ReadAll(damaged);

    OpenProjectPath(intact.c_str());
    ASSERT_NE(m_frame->ActiveDocument(), nullptr);
    m_frame->ActiveDocument()->GetProject()->modified = 1;
    // The intact file is replaced at once: no modal appears, and the flag goes to 0.
    EXPECT_FALSE(SaveAnswering("", QMessageBox::Yes)) << "an intact file is saved without a question";
    EXPECT_EQ(m_frame->ActiveDocument()->GetProject()->modified, 0);

    m_messages->Clear();
    OpenProjectPath(damaged.c_str());
    Project* project = m_frame->ActiveDocument()->GetProject();
    ASSERT_EQ(project->loadErrors, 1);
    project->modified = 1;
    // No must leave the damaged file byte for byte as it was.
    EXPECT_TRUE(SaveAnswering("damagedQuestion", QMessageBox::No));
    EXPECT_EQ(ReadAll(damaged), cut);
    EXPECT_TRUE(SaveAnswering("damagedQuestion", QMessageBox::Yes));
    EXPECT_NE(ReadAll(damaged), cut);
    // After a full write the load error no longer counts, so the next save at 124 asks nothing.
    EXPECT_EQ(project->loadErrors, 0) << "the file now holds the project";
    project->modified = 1;
    EXPECT_FALSE(SaveAnswering("", QMessageBox::Yes));
}

TEST_F(SaveQuestionsTest, SaveAsAddsTheExtensionOfTheKindAndTheTitlesFollow)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    Project* project = child->Document()->GetProject();
    struct Case {
        const char* typed;
        const char* name;
    };
    // A name typed without an extension gets the project kind's extension; a name that already has
    // one, even an unknown one such as ".one", is kept as typed.
    for (const Case c : {Case{"tone2", "tone2.rap"}, Case{"take.one", "take.one"}}) {
        const bool asked = WithModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->selectFile(QString::fromStdString(Directory() + "/" + c.typed));
                // The cast reaches QDialog's public accept, which is virtual and so still runs the
                // file dialog's own accept.
                static_cast<QDialog*>(dialog)->accept();
            },
            [&] { m_frame->RouteCommand(kFileSaveAs); });
        ASSERT_TRUE(asked);
        EXPECT_STREQ(project->name, c.name);
        EXPECT_TRUE(std::filesystem::exists(Directory() + "/" + c.name)) << c.name;
        EXPECT_TRUE(child->windowTitle().startsWith(c.name)) << child->windowTitle().toStdString();
        // The main window's title carries the program name and then the active project's name.
        EXPECT_TRUE(m_frame->windowTitle().startsWith(QString("Tonewright - ") + c.name))
            << m_frame->windowTitle().toStdString();
    }
    // Only the last path component counts, so the dot in the directory "b.c" does not stop ".vip"
    // from being added.
    EXPECT_EQ(WithProjectExtension("/a/b.c/tone", ProjectFileKind::Virtual), "/a/b.c/tone.vip");
    // An extension already present in another case is left alone.
    EXPECT_EQ(WithProjectExtension("/a/tone.HDP", ProjectFileKind::Hd), "/a/tone.HDP");
    EXPECT_TRUE(Messages().empty());
}

// Two windows on one file would save over each other's work.
TEST_F(SaveQuestionsTest, OpeningAnOpenProjectBringsItsWindowToTheFront)
{
    const std::string path = Directory() + "/song.rap";
    WriteProjectFiles({path});
    OpenProjectPath(path.c_str());
    ASSERT_EQ(m_frame->ChildFrames().size(), 1u);
    CChildFrame* first = m_frame->ActiveChild();
    // A second, newer window becomes active, so that the reopen has to bring the first one
    // forward.
    ASSERT_NE(NewProjectWindow(), nullptr);
    ASSERT_NE(m_frame->ActiveChild(), first);
    // Both the same path and a spelling through "/./" must find the open window rather than load
    // the file again.
    for (const std::string& again : {path, Directory() + "/./song.rap"}) {
        OpenProjectPath(again.c_str());
        EXPECT_EQ(m_frame->ChildFrames().size(), 2u) << again;
        EXPECT_EQ(m_frame->ActiveChild(), first) << again;
        // The count of projects stays at the two windows; no third project is made.
        EXPECT_EQ(gSystemLists->physicalProjectCount, 2) << again;
    }
    EXPECT_TRUE(Messages().empty());
}

// X.HDP and X.hdp would keep their samples in the same block files: saving
// one while the other exists asks whether to replace the other; No writes
// nothing, Yes saves and the other goes with the save.
TEST_F(SaveQuestionsTest, SavingBesideAnotherSpellingOfAnHdProjectAsks)
{
    const std::string directory = Directory() + "/hd";
    std::filesystem::create_directories(directory);
    const auto hdProject = [&](const char* name, std::int32_t length) {
        ProjectParams params;
        params.length = length;
        params.storage = kStorageHd;
        CopyToField(params.directory, directory);
        CopyToField(params.name, name);
        return CreateProject(params);
    };
    {
        ProjectPtr other(hdProject("X.HDP", 300));
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(SaveProjectFile(other.get(), (directory + "/X.HDP").c_str()));
    }
    // The file's contents before any answer, to prove that No writes nothing.
    const std::string saved = ReadAll(directory + "/X.HDP");
    Project* project = hdProject("X.hdp", 500);
    ASSERT_TRUE(ShowNewProject(project));
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        project->modified = 1;
        std::string text;
        EXPECT_TRUE(SaveAnswering("replaceQuestion", answer, &text));
        // The question names the other spelling, X.HDP, and not the file being saved.
        EXPECT_EQ(text, directory + "/X.HDP already exists.\nDo you want to replace it?");
        if (answer == QMessageBox::No) {
            EXPECT_EQ(ReadAll(directory + "/X.HDP"), saved);
            EXPECT_FALSE(std::filesystem::exists(directory + "/X.hdp"));
            EXPECT_EQ(project->modified, 1);
        }
    }
    EXPECT_EQ(project->modified, 0);
    // After Yes, the save of X.hdp removes X.HDP and leaves only the new spelling.
    EXPECT_FALSE(std::filesystem::exists(directory + "/X.HDP"));
    EXPECT_TRUE(std::filesystem::exists(directory + "/X.hdp"));
    // PrintToString shows any messages when the list is not empty.
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

} // namespace
} // namespace twrtest
