// The Media Link dialog: its opening state for a project and for the
// program-wide link, the file name with "?" and typing, "Unlink", the flags,
// offset and factor, "Test" on playable and unplayable files, and OK and
// Cancel.
#include "DialogTestSupport.h"

#include "devices/MediaLink.h"
#include "devices/PlaybackEngine.h"
#include "dialogs/MediaLinkDialog.h"
#include "project/TimeUnits.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fstream>

using namespace twr;

namespace twrtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One second of 8-bit mono silence at 8000 Hz.
Bytes SilentWave()
{
    // put32 and put16 append their values little-endian, one byte at a time, as the RIFF header
    // requires.
    constexpr std::uint32_t kFrames = 8000;
    Bytes b{'R', 'I', 'F', 'F'};
    auto put32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&b](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // The RIFF size counts the 36 header bytes that follow plus the kFrames data bytes.
    put32(36 + kFrames);
    for (const char c : std::string("WAVEfmt "))
        b.push_back(static_cast<std::uint8_t>(c));
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    for (const char c : std::string("data"))
        b.push_back(static_cast<std::uint8_t>(c));
    put32(kFrames);
    // Every frame is 0x80, the middle value of unsigned 8-bit samples, which is what makes the
    // file silent.
    b.insert(b.end(), kFrames, 0x80);
    return b;
}

// A format-0 MIDI file of one note lasting `ticks` at 96 ticks per quarter.
Bytes MidiFile(std::uint8_t ticks)
{
    // Only the byte at `ticks` varies, so the tests change the note length by passing 4, 96 or
    // 120.
    return {'M', 'T', 'h', 'd', 0,  0, 0,    6,  0,   0,     0,    1,  0, 96, 'M',  'T',  'r',
            'k', 0,   0,   0,   12, 0, 0x90, 60, 100, ticks, 0x80, 60, 0, 0,  0xFF, 0x2F, 0x00};
}

class DialogMediaLinkTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The program-wide link is a global; resetting it here and in TearDown stops one test's
        // link from leaking into the next.
        gProgramMediaLink = {};
        m_project = NewProject({.length = 88200});
        ASSERT_TRUE(m_project);
        // Playback uses the last output device index the system reports.
        gSettings.playDevice = WaveDeviceCount(WaveDirection::Output) - 1;
    }
    void TearDown() override
    {
        // Closes any medium a test opened, so each test starts with nothing open.
        CloseAllMedia();
        gProgramMediaLink = {};
        DialogTest::TearDown();
    }

    // Writes the bytes to a file in the temporary directory and returns its full path for linking.
    std::string WriteFile(const char* name, const Bytes& bytes) const
    {
        const std::string path = TempPath() + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Sets the project's link file and flags directly, without the dialog; the flags default to
    // play-always.
    void Link(const std::string& path, std::int32_t flags = kMediaPlayAlways)
    {
        CopyToField(m_project->mediaLinkFile, path);
        m_project->mediaLinkFlags = flags;
    }
    // setText does not emit textEdited, so the signal is emitted too, and the dialog reacts as if
    // the user typed.
    static void Type(QWidget* dialog, const char* name, const QString& text)
    {
        auto* edit = Control<QLineEdit>(dialog, name);
        edit->setText(text);
        emit edit->textEdited(text);
    }

    Project* m_project = nullptr;
};

TEST_F(DialogMediaLinkTest, OpeningShowsTheProjectsLink)
{
    Link("/media/song.mid", kMediaPlayAlways | kMediaLoadNew);
    // The expected offset text comes from FormatSmpte applied to 48510 in the project's time
    // format, so it matches however that format rounds.
    m_project->mediaLinkValue = 44100 + 4410; // 1 s and 2 frames at 25 frames per second
    m_project->mediaLinkFactor = 1.5;
    MediaLinkDialog dialog(m_project, nullptr);

    EXPECT_EQ(dialog.objectName(), "dialog135");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "123")->text(), "/media/song.mid");
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "184")->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "184")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "187")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&dialog, "101")->text(),
              QString::fromStdString(FormatSmpte(TimeFormatOf(m_project), 48510)));
    EXPECT_EQ(Control<QLineEdit>(&dialog, "188")->text(), "1.5");
    // After opening, the project's play-once flag must be set.
    EXPECT_TRUE(m_project->playModeFlags & kPlayOnceFlag);
    // The tests below use these buttons for the file dialog, Unlink, Test, OK and Cancel, in that
    // order.
    for (const char* button : {"154", "113", "189", "1", "2"})
        EXPECT_NE(dialog.findChild<QPushButton*>(button), nullptr) << button;
}

TEST_F(DialogMediaLinkTest, OpeningWithoutAFileOrForTheProgramWideLink)
{
    MediaLinkDialog unlinked(m_project, nullptr);
    // With no file linked, the play-always checkbox "184" is disabled and unchecked.
    EXPECT_FALSE(Control<QCheckBox>(&unlinked, "184")->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(&unlinked, "184")->isChecked());

    CopyToField(gProgramMediaLink.file, "take.mid");
    gProgramMediaLink.flags = kMediaPlayAlways;
    gProgramMediaLink.offset = 44100;
    // A null project makes the dialog show gProgramMediaLink. Its offset and factor edits stay
    // empty, and the factor edit is disabled even though offset 44100 is set.
    MediaLinkDialog programWide(nullptr, nullptr);
    EXPECT_EQ(Control<QLineEdit>(&programWide, "123")->text(), "take.mid");
    EXPECT_TRUE(Control<QCheckBox>(&programWide, "184")->isChecked());
    EXPECT_TRUE(Control<QLineEdit>(&programWide, "101")->text().isEmpty());
    EXPECT_TRUE(Control<QLineEdit>(&programWide, "188")->text().isEmpty());
    EXPECT_FALSE(Control<QLineEdit>(&programWide, "188")->isEnabled());
}

TEST_F(DialogMediaLinkTest, TypingAndUnlinkingFollowTheFileName)
{
    const std::string wave = WriteFile("take.wav", SilentWave());
    Link(wave);
    MediaLinkDialog dialog(m_project, nullptr);
    std::string error;
    // The link is opened first so the next step can show that typing closes it.
    ASSERT_TRUE(OpenMediaLink(m_project, error)) << error;

    // Clearing the name disables and unchecks play-always, and clears that flag in the project at
    // once.
    Type(&dialog, "123", "");
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "184")->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "184")->isChecked());
    EXPECT_FALSE(m_project->mediaLinkFlags & kMediaPlayAlways);
    EXPECT_FALSE(MediaLinkIsOpen(m_project)) << "typing closes the medium";

    Type(&dialog, "123", QString::fromStdString(wave));
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "184")->isEnabled());
    // Typing the name again re-enables the checkbox but leaves it unchecked, so a click is needed
    // to turn play-always back on.
    Control<QCheckBox>(&dialog, "184")->click();
    EXPECT_TRUE(m_project->mediaLinkFlags & kMediaPlayAlways);
    ASSERT_TRUE(OpenMediaLink(m_project, error));

    // Unlink empties both the edit and the project's file field, and closes the medium opened just
    // before.
    Control<QPushButton>(&dialog, "113")->click();
    EXPECT_TRUE(Control<QLineEdit>(&dialog, "123")->text().isEmpty());
    EXPECT_STREQ(m_project->mediaLinkFile, "");
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "184")->isEnabled());
    EXPECT_FALSE(m_project->mediaLinkFlags & kMediaPlayAlways);
    EXPECT_FALSE(MediaLinkIsOpen(m_project));
}

TEST_F(DialogMediaLinkTest, TheFileDialogLinksTheChosenFile)
{
    const std::string song = WriteFile("song.mid", MidiFile(96));
    CopyToField(gSettings.midiDirectoryName, TempPath());
    MediaLinkDialog dialog(m_project, nullptr);
    // The reply checks the file dialog's title, its starting folder taken from
    // gSettings.midiDirectoryName and its four name filters, then picks the written song.
    AnswerNextDialog([&](QDialog* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Media filename... ");
        EXPECT_EQ(files->directory().absolutePath().toStdString(), TempPath());
        EXPECT_EQ(files->nameFilters().size(), 4);
        files->selectFile(QString::fromStdString(song));
        modal->accept();
    });
    Control<QPushButton>(&dialog, "154")->click();
    EXPECT_EQ(Control<QLineEdit>(&dialog, "123")->text().toStdString(), song);
    // Choosing a file turns play-always on, both in the checkbox and in the project flags.
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "184")->isChecked());
    EXPECT_TRUE(m_project->mediaLinkFlags & kMediaPlayAlways);
}

TEST_F(DialogMediaLinkTest, OffsetFactorAndFlagsChangeTheLinkAtOnce)
{
    Link(WriteFile("song.mid", MidiFile(96)));
    MediaLinkDialog dialog(m_project, nullptr);
    Type(&dialog, "101", "2:5"); // 2 s and 5 frames at 25 frames per second
    // At 44100 per second and 25 frames per second a frame is 1764, so "2:5" gives 88200 + 8820 =
    // 97020.
    EXPECT_EQ(m_project->mediaLinkValue, 2 * 44100 + 5 * 44100 / 25);
    Type(&dialog, "188", "2.5");
    // The offset, the factor and the checkbox each write to the project as they change, before any
    // OK.
    EXPECT_DOUBLE_EQ(m_project->mediaLinkFactor, 2.5);
    Control<QCheckBox>(&dialog, "184")->click();
    EXPECT_FALSE(m_project->mediaLinkFlags & kMediaPlayAlways);

    // "Load always new" closes an open medium; the next test opens it again.
    Control<QPushButton>(&dialog, "189")->click();
    ASSERT_TRUE(dialog.TestRunning());
    // The device id from the first run is kept, to show that the later run opens a new device.
    const MediaId first = m_project->mediaLinkDevice;
    // Turning on load-always-new stops the running playback and closes the medium.
    Control<QCheckBox>(&dialog, "187")->click();
    EXPECT_TRUE(m_project->mediaLinkFlags & kMediaLoadNew);
    EXPECT_FALSE(MediaLinkIsOpen(m_project));
    EXPECT_FALSE(dialog.TestRunning());
    Control<QPushButton>(&dialog, "189")->click();
    EXPECT_TRUE(dialog.TestRunning());
    EXPECT_TRUE(MediaLinkIsOpen(m_project));
    // A different id shows that the medium was loaded again rather than reused.
    EXPECT_NE(m_project->mediaLinkDevice, first);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(DialogMediaLinkTest, TestPlaysTheMediumAndASecondPressStopsIt)
{
    const std::pair<const char*, Bytes> media[] = {
        {"song.mid", MidiFile(96)},
        {"take.wav", SilentWave()},
    };
    for (const auto& [name, bytes] : media) {
        // Load-always-new is set, so stopping playback also closes the medium.
        Link(WriteFile(name, bytes), kMediaPlayAlways | kMediaLoadNew);
        MediaLinkDialog dialog(m_project, nullptr);
        auto* test = Control<QPushButton>(&dialog, "189");
        test->click();
        // On failure the messages are printed, to show why the medium did not start.
        ASSERT_TRUE(dialog.TestRunning()) << name << ::testing::PrintToString(Messages());
        ASSERT_TRUE(MediaLinkIsOpen(m_project)) << name;
        EXPECT_TRUE(MediaLinkDevice(m_project)->Playing()) << name;
        test->click();
        EXPECT_FALSE(dialog.TestRunning()) << name;
        EXPECT_FALSE(MediaLinkIsOpen(m_project)) << name << ": closed after the test (load always new)";
    }
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(DialogMediaLinkTest, ARunningTestShowsItselfAndEscapeStopsItWithoutClosing)
{
    // The tests give this 120-tick note a longer length than the 4-tick one that ends on its own;
    // it must still be playing when Escape is sent.
    Link(WriteFile("song.mid", MidiFile(120)), kMediaPlayAlways);
    MediaLinkDialog dialog(m_project, nullptr);
    // The dialog is shown so that the key clicks reach it and isVisible can be checked.
    dialog.show();
    auto* test = Control<QPushButton>(&dialog, "189");
    auto* status = dialog.findChild<QLabel*>("testStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(test->isChecked());
    EXPECT_TRUE(status->text().isEmpty());

    test->click();
    ASSERT_TRUE(dialog.TestRunning()) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(test->isChecked());
    EXPECT_EQ(status->text(), "Test playing - press Test or Esc to stop");

    // While playback runs, Escape stops it and resets the button and the status label, but the
    // dialog stays open.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.TestRunning());
    EXPECT_FALSE(MediaLinkDevice(m_project)->Playing());
    EXPECT_FALSE(test->isChecked());
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible()) << "Escape ended the test only";

    // Without a test Escape closes the dialog as usual.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(DialogMediaLinkTest, ATestEndsByItselfWhenTheMediumHasPlayed)
{
    // A 4-tick note ends quickly, so playback can finish on its own within the 5000 ms wait.
    Link(WriteFile("short.mid", MidiFile(4)), kMediaPlayAlways);
    MediaLinkDialog dialog(m_project, nullptr);
    auto* test = Control<QPushButton>(&dialog, "189");
    test->click();
    ASSERT_TRUE(dialog.TestRunning()) << ::testing::PrintToString(Messages());
    // qWaitFor processes events until playback stops or 5000 ms pass; after that, the button and
    // the status label must be reset.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.TestRunning(); }, 5000));
    EXPECT_FALSE(test->isChecked());
    EXPECT_TRUE(dialog.findChild<QLabel*>("testStatus")->text().isEmpty());
}

TEST_F(DialogMediaLinkTest, TestOfAnUnplayableFileShowsWhyAndLeavesTheLinkClosed)
{
    const Bytes brokenMidi{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 40, 0, 0x90};
    const Bytes noDecoder{'R', 'I', 'F', 'F', 0x20, 0,   0,   0,   'A', 'V', 'I',  ' ',  'L',  'I',  'S', 'T', 0x10, 0,
                          0,   0,   'h', 'd', 'r',  'l', 'a', 'v', 'i', 'h', 0xFF, 0xFF, 0xFF, 0x7F, 1,   2,   3,    4};
    const std::pair<const char*, Bytes> media[] = {{"broken.mid", brokenMidi}, {"broken.avi", noDecoder}};
    for (const auto& [name, bytes] : media) {
        // Messages are cleared for each file, so exactly one message is counted per failed
        // attempt.
        ClearMessages();
        const std::string path = WriteFile(name, bytes);
        Link(path);
        MediaLinkDialog dialog(m_project, nullptr);
        Control<QPushButton>(&dialog, "189")->click();
        EXPECT_FALSE(dialog.TestRunning()) << name;
        EXPECT_FALSE(m_project->mediaLinkFlags & kMediaOpen) << name;
        // A failed attempt leaves the open flag cleared and the device id at 0.
        EXPECT_EQ(m_project->mediaLinkDevice, 0) << name;
        ASSERT_EQ(Messages().size(), 1u) << name;
        // The message begins with the path and "because:"; the reason that follows is not
        // compared.
        EXPECT_THAT(Messages()[0], ::testing::StartsWith("Cannot play the media file " + path + "\nbecause:\n"));
    }
}

TEST_F(DialogMediaLinkTest, OkKeepsTheShownNameAndCancelRestoresIt)
{
    // Flags of 0 start with both play-always and load-always-new off.
    Link("/media/old.mid", 0);
    AnswerNextDialog([](QDialog* dialog) {
        Type(dialog, "123", "/media/new.mid");
        Control<QPushButton>(dialog, "1")->click();
    });
    // RunMediaLink runs the dialog modally. The queued reply types the new name and clicks OK,
    // which keeps the name and marks the project modified.
    RunMediaLink(nullptr, m_project);
    EXPECT_STREQ(m_project->mediaLinkFile, "/media/new.mid");
    EXPECT_EQ(m_project->modified, 1);

    // Cleared so the second run shows whether Cancel still marks the project modified.
    m_project->modified = 0;
    AnswerNextDialog([](QDialog* dialog) {
        Type(dialog, "123", "/media/other.mid");
        Control<QCheckBox>(dialog, "187")->click();
        Control<QPushButton>(dialog, "2")->click();
    });
    RunMediaLink(nullptr, m_project);
    // Cancel restores the name shown before the run. The load-always-new click has already changed
    // the flags, and the project is marked modified again.
    EXPECT_STREQ(m_project->mediaLinkFile, "/media/new.mid");
    EXPECT_TRUE(m_project->mediaLinkFlags & kMediaLoadNew) << "Cancel keeps the flags";
    EXPECT_EQ(m_project->modified, 1);
}

} // namespace
} // namespace twrtest
