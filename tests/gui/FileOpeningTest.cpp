/*
 * Tests the ways sample files become projects: dropping them onto the main window, passing them on
 * the command line, and picking them from the recent files list and its menu entries. The helpers
 * write small 16-bit mono PCM wave files into the fixture's home directory. SetUp points the RAM
 * directory at home/ram so that imports land there as .RAP projects. SetUp and TearDown both clear
 * the recent files so the list does not carry over between tests. Drop imitates a real drag by
 * sending a drag-enter event and then, only if that is accepted, a drop event.
 */
#include "FrameTestSupport.h"

#include "app/FileDrop.h"
#include "app/ProjectFiles.h"
#include "app/RecentFiles.h"
#include "core/CommandIds.h"
#include "core/ConfigPaths.h"
#include "core/IniFile.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "view/CTwr4View.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace twr;
using namespace twrtest;

namespace {

// Writes the value little-endian, lowest byte first, as RIFF requires.
void Put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Same little-endian order for 16 bits: the low byte, then the high byte.
void Put16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// A 16-bit mono PCM wave file of `frames` samples.
void WriteWave(const std::string& path, std::int32_t frames)
{
    std::string data;
    for (std::int32_t i = 0; i < frames; ++i)
        Put16(data, static_cast<std::uint16_t>(i * 7));
    std::string file = "RIFF";
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt header (8) and body
    // (16), and the data header (8) make 36, plus the sample bytes.
    Put32(file, static_cast<std::uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    // fmt body: size 16, format 1 (PCM), 1 channel, 22050 Hz, byte rate 22050 * 2 = 44100, block
    // align 2, 16 bits per sample.
    Put32(file, 16);
    Put16(file, 1);
    Put16(file, 1);
    Put32(file, 22050);
    Put32(file, 44100);
    Put16(file, 2);
    Put16(file, 16);
    file += "data";
    Put32(file, static_cast<std::uint32_t>(data.size()));
    file += data;
    // The temporary stream writes and closes at the end of the statement, so the file is complete
    // before it is opened.
    std::ofstream(path, std::ios::binary) << file;
}

class FileOpeningTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ClearRecentFiles();
        // Imported samples become projects in the RAM project directory.
        std::filesystem::create_directories(m_home.String() + "/ram");
        // The trailing slash matters, since the RAM directory is used as a path prefix.
        CopyToField(gSettings.ramDirectory, m_home.String() + "/ram/");
    }

    void TearDown() override
    {
        ClearRecentFiles();
        FrameTest::TearDown();
    }

    std::string Wave(const char* name, std::int32_t frames = 300)
    {
        const std::string path = m_home.String() + "/" + name;
        WriteWave(path, frames);
        return path;
    }

    // Reads the project of every child frame in frame order, so each child must have a document
    // and a project.
    std::vector<std::string> OpenNames() const
    {
        std::vector<std::string> names;
        for (CChildFrame* child : m_frame->ChildFrames())
            names.emplace_back(child->Document()->GetProject()->name);
        return names;
    }

    // Drags the files onto the main window and drops them there; true when
    // the window took the drag.
    bool Drop(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(path.startsWith("http") ? QUrl(path) : QUrl::fromLocalFile(path));
        data.setUrls(urls);
        const QPoint centre = m_frame->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame, &enter);
        // An unaccepted drag-enter means no drop is sent, just as a real refused drag would
        // behave.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame, &drop);
        // Runs the queued work first so the files have been opened when the test looks at the
        // windows.
        Flush();
        return drop.isAccepted();
    }
};

TEST_F(FileOpeningTest, DroppedFilesOpenEachInAWindowAndABadOneLeavesTheOthers)
{
    // A project that is open before the drop lets the test check that dropping leaves it alone.
    ASSERT_NE(NewProjectWindow(), nullptr);
    Project* before = m_frame->ActiveView()->GetProject();
    const std::int32_t length = before->length;

    const std::string first = Wave("FIRST.WAV");
    const std::string second = Wave("SECOND.WAV", 500);
    const std::string directory = m_home.String() + "/folder";
    std::filesystem::create_directories(directory);
    const std::string garbage = m_home.String() + "/NOISE.WAV";
    std::ofstream(garbage, std::ios::binary) << "RIFF\x10\x00\x00\x00WAVEjunkjunk";

    // The bad entries sit between the two good files, so the test shows that opening carries on
    // after each failure.
    ASSERT_TRUE(Drop({QString::fromStdString(first), QString::fromStdString(directory), QString::fromStdString(garbage),
                      QString::fromStdString(second)}));
    const std::vector<std::string> names = OpenNames();
    // The earlier window plus FIRST.RAP and SECOND.RAP, with nothing for the directory or the
    // broken file.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(m_frame->ChildFrames().size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), "FIRST.RAP"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "SECOND.RAP"), names.end());
    // The directory and the damaged file each say why they did not open.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "Cannot open File\n " + directory + "\n");
    // The project open before stays as it was.
    EXPECT_EQ(before->length, length);
    // Three physical projects: the earlier one and the two imports.
    EXPECT_EQ(gSystemLists->physicalProjectCount, 3);
    // The opened files head the recent files, the last opened first.
    EXPECT_EQ(RecentFiles(), (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));
}

TEST_F(FileOpeningTest, DragsWithoutLocalFilesAreRefusedAndHugeDropsAreCut)
{
    // A drag that carries only a remote URL is refused at drag-enter, so no window opens.
    EXPECT_FALSE(Drop({"https://example.org/take.wav"}));
    EXPECT_TRUE(m_frame->ChildFrames().empty());

    QStringList many;
    // The message below says 40 files with only the first 32 opened, so kMaxDroppedFiles is 32 and
    // 8 files go over the cap.
    for (int i = 0; i < kMaxDroppedFiles + 8; ++i)
        many.append(QString::fromStdString(m_home.String() + "/missing" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(Drop(many));
    // One message about the cut, plus one failure for each of the 32 files actually tried.
    ASSERT_EQ(Messages().size(), static_cast<std::size_t>(kMaxDroppedFiles) + 1);
    EXPECT_EQ(Messages()[0], "40 files were dropped; only the first 32 are opened.");
    // The last failure is for index 31, the 32nd file, which shows the files beyond the cap are
    // never tried.
    EXPECT_EQ(Messages().back(), "Cannot open File\n " + many[kMaxDroppedFiles - 1].toStdString() + "\n");
    EXPECT_TRUE(m_frame->ChildFrames().empty());
}

TEST_F(FileOpeningTest, FilesOnTheCommandLineOpenAfterTheProgramName)
{
    const std::string take = Wave("TAKE.WAV");
    const std::string missing = m_home.String() + "/NOTHERE.WAV";
    EXPECT_EQ(
        m_app->OpenCommandLineFiles({"twr4", "--", QString::fromStdString(missing), QString::fromStdString(take)}), 1);
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"TAKE.RAP"}));
    ASSERT_EQ(Messages().size(), 1u);
    // With only the program name there is nothing to open, and 0 is returned.
    EXPECT_EQ(m_app->OpenCommandLineFiles({"twr4"}), 0);
}

TEST_F(FileOpeningTest, TheRecentFilesKeepTheLastFourAndSurviveARestart)
{
    std::vector<QString> files;
    for (const char* name : {"A.WAV", "B.WAV", "C.WAV", "D.WAV", "E.WAV"})
        files.push_back(QString::fromStdString(Wave(name)));
    for (const QString& file : files)
        ASSERT_TRUE(OpenFileAsProject(file));
    // Reopening C moves it to the top instead of adding it twice. Four are kept, so A, the oldest,
    // falls off, leaving C, E, D, B.
    ASSERT_TRUE(OpenFileAsProject(files[2])); // again: moves to the top
    const QStringList expected{files[2], files[4], files[3], files[1]};
    EXPECT_EQ(RecentFiles(), expected);

    // Written at exit, read at the next start.
    m_app->WriteChangedSettings();
    IniFile ini;
    // The newest entry is stored as File1 in the "Recent File List" section of the settings file.
    ASSERT_EQ(ini.Load(SettingsFilePath()), IniFile::LoadResult::Loaded);
    EXPECT_EQ(ini.GetString("Recent File List", "File1", ""), files[2].toStdString());
    ClearRecentFiles();
    // Clearing and reading back from the file must give the same order.
    ReadRecentFiles();
    EXPECT_EQ(RecentFiles(), expected);
}

TEST_F(FileOpeningTest, TheProjectMenuListsTheRecentFilesAboveExitAndOpensThem)
{
    const QString take = QString::fromStdString(Wave("TAKE.WAV"));
    const QString gone = QString::fromStdString(Wave("GONE.WAV"));
    AddRecentFile(take);
    // GONE.WAV is added last, so it heads the list as item &1.
    AddRecentFile(gone);
    // The file is deleted only after it is listed, so the menu still shows an entry that can no
    // longer open.
    std::filesystem::remove(gone.toStdString());

    QMenu* project = m_frame->NoProjectMenu(0);
    ASSERT_NE(project, nullptr);
    // The recent entries are built when the menu is about to show, so the signal is emitted by
    // hand.
    emit project->aboutToShow();
    std::vector<QAction*> items;
    QAction* exit = m_frame->CommandAction(CommandId::kExit);
    // The scan stops at Exit, so only numbered items above it are counted.
    for (QAction* action : project->actions()) {
        if (action == exit)
            break;
        if (action->text().startsWith("&1 ") || action->text().startsWith("&2 "))
            items.push_back(action);
    }
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), "&1 " + gone);
    EXPECT_EQ(items[1]->text(), "&2 " + take);

    // A file that no longer opens leaves the list after its message.
    items[0]->trigger();
    Flush();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(RecentFiles(), QStringList{take});
    // After the failed entry is removed, rebuilding the menu makes TAKE.WAV item &1.
    emit project->aboutToShow();
    items.clear();
    for (QAction* action : project->actions()) {
        if (action->text().startsWith("&1 "))
            items.push_back(action);
    }
    ASSERT_EQ(items.size(), 1u);
    items[0]->trigger();
    Flush();
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"TAKE.RAP"}));
}

} // namespace
