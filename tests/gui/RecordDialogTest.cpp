/*
 * GUI tests for the Record Parameter dialog, which the record command opens. The dialog's controls
 * are found by numeric object name, and the input comes from a virtual source. The tests cover RAM
 * and HD takes, cursor marks made while recording, the level meters under Monitor, a take ended by
 * a lost device or by a full disk, the recovery record kept while an HD take runs, the replace
 * question for an existing project, refusal while playing, and the media link dialog. SetUp turns
 * on drawing while recording and sends RAM takes to the test's home directory. ConstantInput feeds
 * fixed left and right values, so recorded samples can be compared exactly.
 */
#include "FileSizeLimit.h"
#include "SoundTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/PlayListEntry.h"
#include "core/WorkArea.h"
#include "devices/MediaLink.h"
#include "dialogs/CMeterButton.h"
#include "formats/ProjectFile.h"
#include "view/ViewGeometry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

// One cursor entry of a project: its name and its sample position.
struct Mark {
    std::string name;
    SampleIndex position;
};

// The marks come back in list order, so tests can check both their numbering and their sequence.
std::vector<Mark> Marks(Project* project)
{
    std::vector<Mark> marks;
    for (PlayListEntry* cursor : Nodes<PlayListEntry>(project->cursors))
        marks.push_back({cursor->name, cursor->sourceStart});
    return marks;
}

class RecordDialogTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The settings are assigned, not combined, so graphic-while-recording is the only option
        // flag set.
        gSettings.optionFlags = kOptionGraphicWhileRecording;
        CopyToField(gSettings.ramDirectory, m_home.String());
    }

    RecordingEngine& Recorder() { return Sound().Recording(); }

    // Runs drive on the Record Parameter dialog opened by the menu command.
    bool WithRecordDialog(const std::function<void(QWidget*)>& drive)
    {
        // The command is routed inside WithModal, so drive runs while the dialog is open. The
        // result is false when no dialog appears, which RecordIsIgnoredWhilePlaying relies on.
        return WithModal(drive, [&] { m_frame->RouteCommand(kRecord); });
    }

    // Finds a button by object name and clicks it, so its handler runs before the call returns.
    static void Click(QWidget* dialog, const char* id) { Control<QAbstractButton>(dialog, id)->click(); }

    bool RecordAtLeast(SampleCount frames)
    {
        // The wait also ends when recording stops, so a take that ends early does not hold the
        // test until the wait gives up. Callers then check what was recorded.
        return WaitFor([&] { return Recorder().RecordedFrames() >= frames || !Recorder().Recording(); });
    }

    // The text of this run's recovery record in the work area of directory;
    // "" when there is none.
    static std::string TakeRecord(const std::string& directory)
    {
        // With the error_code form, a missing work-session directory yields no entries instead of
        // throwing, and the result is "".
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(WorkSessionDirectory(directory), error)) {
            // The first entry whose name starts with the recovery prefix is returned. Directory
            // order is unspecified, so this is exact only while there is a single record.
            if (!entry.path().filename().string().starts_with(kRecoveryFilePrefix))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
        return {};
    }

    static void ConstantInput(std::int16_t left, std::int16_t right)
    {
        VirtualInputSource source;
        // A constant source puts the same left and right value into every frame.
        source.kind = VirtualInputSource::Kind::Constant;
        source.left = left;
        source.right = right;
        SetVirtualInputSource(source);
    }
};

TEST_F(RecordDialogTest, ARamTakeKeepsTheInputAndNumbersItsMarksFromOne)
{
    // Left and right get different values, so the two tracks cannot be mistaken for each other.
    ConstantInput(20000, -99);
    Project* take = nullptr;
    ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
        for (const char* id : {"107", "105", "111", "117"})
            Click(dialog, id);
        auto* name = Control<QLineEdit>(dialog, "123");
        name->setText("TAKE");
        Click(dialog, "117"); // Ram: the extension of RAM projects
        // The typed name gains the RAM extension.
        EXPECT_EQ(name->text(), "TAKE.RAP");
        // The directory field starts out as the RAM directory set in SetUp.
        EXPECT_EQ(Control<QLineEdit>(dialog, "122")->text(), QString::fromStdString(m_home.String()));

        Click(dialog, "3");
        ASSERT_TRUE(Recorder().Recording());
        EXPECT_EQ(Control<QLabel>(dialog, "147")->text(), "Press right mousebutton to Stop recording");
        auto* mark = Control<QPushButton>(dialog, "144");
        // Before each mark the test waits for at least one more frame, so the three marks land at
        // increasing positions, as checked below.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(RecordAtLeast(Recorder().RecordedFrames() + 1));
            mark->click();
        }
        // The button names the next mark's number: 4 after three marks, and back to 1 once the
        // take stops.
        EXPECT_EQ(mark->text(), "Mark Cursor 4");
        EXPECT_FALSE(Control<QLabel>(dialog, "146")->text().isEmpty());
        // The take is read before Stop is clicked, while it is still the recording project.
        take = Recorder().RecordingProject();
        Click(dialog, "4");
        EXPECT_FALSE(Recorder().Recording());
        EXPECT_EQ(mark->text(), "Mark Cursor 1");
        EXPECT_EQ(Control<QLabel>(dialog, "147")->text(), "");
        Click(dialog, "1");
    }));
    ASSERT_NE(take, nullptr);
    EXPECT_NE(ProjectFrame(take), nullptr);
    EXPECT_EQ(m_frame->ActiveDocument()->GetProject(), take);
    EXPECT_STREQ(take->name, "TAKE.RAP");
    EXPECT_EQ(take->trackCount, 2);
    EXPECT_EQ(take->sampleRate, 44100);
    EXPECT_GT(take->length, 0);
    // A new take has not been saved, so its modified flag is 1.
    EXPECT_EQ(take->modified, 1);
    // Every sample of each track equals the constant input for that channel.
    EXPECT_EQ(ReadTrack(GetTrack(take, 0)), Samples(static_cast<std::size_t>(take->length), 20000));
    EXPECT_EQ(ReadTrack(GetTrack(take, 1)), Samples(static_cast<std::size_t>(take->length), -99));
    const std::vector<Mark> marks = Marks(take);
    ASSERT_EQ(marks.size(), 3u);
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(marks[i].name, std::to_string(i + 1));
    EXPECT_LT(marks[0].position, marks[1].position);
    EXPECT_LT(marks[1].position, marks[2].position);
    EXPECT_LE(marks[2].position, take->length);
    // The window shows the whole take, drawn: the constant left channel is a
    // line away from the centre.
    const Section& band = GetTrack(take, 0)->sections[0];
    // The band covers the whole take, 0 to length.
    EXPECT_EQ(band.first, 0);
    EXPECT_EQ(band.last, take->length);
    const QImage& image = ProjectView(take)->Image();
    const int x = band.left + band.width / 2;
    const int y = AmplitudeToY(band, 20000);
    // The background colour is read two rows above the band's bottom, and any pixel different from
    // it within one row of the 20000 level counts as waveform.
    const QRgb background = image.pixel(x, band.top + band.height - 2);
    int line = 0;
    for (int row = y - 1; row <= y + 1; ++row)
        line += image.pixel(x, row) != background ? 1 : 0;
    EXPECT_GT(line, 0) << "no waveform at row " << y;
    // OK stored the choices.
    EXPECT_EQ(gSettings.recordMono, 0);
    EXPECT_EQ(gSettings.record8Bit, 0);
    EXPECT_EQ(gSettings.recordRateIndex, 1);
    EXPECT_EQ(gSettings.recordRateHz, 44100);
    EXPECT_STREQ(gSettings.recordProjectName, "TAKE.RAP");
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(RecordDialogTest, AnHdTakeStopsWithTheRightButtonAndOpensAgain)
{
    // The reopened take holds 0x40 where the input was 0x4000, which is 0x4000 without its low
    // eight bits.
    ConstantInput(0x4000, 0);
    // The trailing slash lets directory + name form a path, and hdDirectory is later compared with
    // this same string.
    const std::string directory = m_home.String() + "/takes/";
    std::filesystem::create_directories(directory);
    Project* take = nullptr;
    ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
        for (const char* id : {"108", "106", "113", "120"})
            Click(dialog, id);
        Control<QLineEdit>(dialog, "123")->setText("HDTAKE.RAP");
        Click(dialog, "120");
        // Switching to HD storage rewrote the typed ".RAP" extension to ".HDP".
        EXPECT_EQ(Control<QLineEdit>(dialog, "123")->text(), "HDTAKE.HDP");
        Control<QLineEdit>(dialog, "122")->setText(QString::fromStdString(directory));
        Click(dialog, "3");
        ASSERT_TRUE(Recorder().Recording());
        take = Recorder().RecordingProject();
        ASSERT_TRUE(RecordAtLeast(20000));
        // While it runs, the take has a recovery record that names its
        // working file and no more samples than that file holds.
        std::string record;
        // The assignment inside the lambda keeps the last text read, so the record found is the
        // one the checks below parse.
        ASSERT_TRUE(WaitFor([&] { return !(record = TakeRecord(directory)).empty(); }));
        EXPECT_THAT(record, testing::HasSubstr("\nkind=never-saved\n"));
        const std::size_t lengthAt = record.find("\nlength=");
        const std::size_t trackAt = record.find("\ntrack=0 ");
        ASSERT_NE(lengthAt, std::string::npos);
        ASSERT_NE(trackAt, std::string::npos);
        // Adding 8 skips "\nlength=" (1 + 6 + 1 characters). std::stol reads the digits and stops
        // at the newline.
        const long recorded = std::stol(record.substr(lengthAt + 8));
        EXPECT_GT(recorded, 0);
        EXPECT_LE(recorded, Recorder().RecordedFrames());
        // Adding 9 skips "\ntrack=0 ". The rest of that line, up to the next newline, is the
        // working file's path.
        const std::string file = record.substr(trackAt + 9, record.find('\n', trackAt + 1) - trackAt - 9);
        // The working file must hold at least `recorded` bytes.
        EXPECT_GE(std::filesystem::file_size(file), static_cast<std::uintmax_t>(recorded));
        // The right button anywhere ends the take at the next block.
        QTest::mouseClick(m_frame->statusBar(), Qt::RightButton);
        ASSERT_TRUE(WaitFor([&] { return !Recorder().Recording(); }));
        Click(dialog, "1");
    }));
    ASSERT_NE(take, nullptr);
    EXPECT_STREQ(gSettings.hdDirectory, directory.c_str());
    EXPECT_EQ(take->storage, kStorageHd);
    const SampleCount frames = take->length;
    ASSERT_GE(frames, 20000);
    EXPECT_EQ(ReadTrack(GetTrack(take, 0), 0, 10), Samples(10, 0x40));

    // Once the take is saved, its record is gone from the work area.
    EXPECT_EQ(TakeRecord(directory), "") << "the saved take needs no record";

    // ProjectPtr owns this second copy, read back from disk, apart from the take that is still
    // open.
    ProjectPtr reopened(OpenProjectFile((directory + "HDTAKE.HDP").c_str()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->length, frames);
    EXPECT_EQ(reopened->trackCount, 1);
    EXPECT_EQ(reopened->sampleRate, 22050);
    // The last 10 samples are read too, which shows the file holds the full length.
    EXPECT_EQ(ReadTrack(GetTrack(reopened.get(), 0), frames - 10, 10), Samples(10, 0x40));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(RecordDialogTest, MonitorDrivesTheMetersAndGivesWayToRecord)
{
    // Full scale on the left channel only: the left needle must reach 127 with its lamp lit, and
    // the right needle must stay at 0.
    ConstantInput(32767, 0);
    ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
        auto* left = Control<CMeterButton>(dialog, "135");
        auto* right = Control<CMeterButton>(dialog, "136");
        Click(dialog, "5");
        ASSERT_TRUE(Recorder().Monitoring());
        ASSERT_TRUE(WaitFor([&] { return left->Position() == 127; }));
        EXPECT_TRUE(left->LampLit());
        EXPECT_EQ(right->Position(), 0);
        // Mark Cursor does nothing while only monitoring.
        Click(dialog, "144");
        EXPECT_EQ(Control<QPushButton>(dialog, "144")->text(), "Mark Cursor 1");

        // Record while monitoring ends the monitor; Monitor while recording does nothing.
        Click(dialog, "3");
        EXPECT_FALSE(Recorder().Monitoring());
        ASSERT_TRUE(Recorder().Recording());
        Click(dialog, "5");
        EXPECT_TRUE(Recorder().Recording());
        EXPECT_FALSE(Recorder().Monitoring());
        Click(dialog, "4");
        EXPECT_FALSE(Recorder().Recording());

        // Closing the dialog ends a monitor too.
        Click(dialog, "5");
        ASSERT_TRUE(Recorder().Monitoring());
        // Reject instead of OK, to show that any way of closing the dialog ends the monitor.
        static_cast<QDialog*>(dialog)->reject();
    }));
    EXPECT_FALSE(Recorder().Monitoring());
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// The needles rest at zero and the lamps go out once nothing comes in: after
// Stop of a take, after Monitor pressed again, and after the right button.
TEST_F(RecordDialogTest, TheMetersRestWhenTheInputStops)
{
    ConstantInput(32767, 32767);
    ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
        auto* left = Control<CMeterButton>(dialog, "135");
        auto* right = Control<CMeterButton>(dialog, "136");
        // Resting means both needles at 0 and both lamps out.
        auto resting = [&] {
            return left->Position() == 0 && right->Position() == 0 && !left->LampLit() && !right->LampLit();
        };
        auto full = [&] { return left->Position() == 127 && right->Position() == 127; };
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"Stop", [&] { Click(dialog, "4"); }},
            {"Monitor again", [&] { Click(dialog, "5"); }},
            {"right button",
             [&] {
                 QTest::mouseClick(m_frame->statusBar(), Qt::RightButton);
                 WaitFor([&] { return !Recorder().Recording(); });
             }},
        };
        for (const auto& [name, stop] : ways) {
            // Each way starts a take, except "Monitor again", which starts the monitor so that the
            // same button can stop it.
            Click(dialog, std::string(name) == "Monitor again" ? "5" : "3");
            ASSERT_TRUE(Recorder().Recording() || Recorder().Monitoring()) << name;
            ASSERT_TRUE(WaitFor(full)) << name;
            // At full level the lamp goes out for one meter update in every
            // hold period before it lights again: wait for it to be lit.
            EXPECT_TRUE(WaitFor([&] { return left->LampLit(); })) << name;
            stop();
            EXPECT_FALSE(Recorder().Recording() || Recorder().Monitoring()) << name;
            EXPECT_TRUE(resting()) << name << ": " << left->Position() << " " << right->Position();
            // Nothing moves them afterwards.
            QTest::qWait(30);
            EXPECT_TRUE(resting()) << name;
        }
        Click(dialog, "1");
    }));
}

TEST_F(RecordDialogTest, ALostInputEndsTheTakeWithAMessageAndKeepsIt)
{
    ConstantInput(500, 500);
    Project* take = nullptr;
    ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
        Click(dialog, "108");
        Click(dialog, "105");
        // With a loss count of 3, the take keeps exactly 3 * 16384 = 49152 frames before the
        // device is lost.
        SetVirtualDeviceLoss(3);
        Click(dialog, "3");
        ASSERT_TRUE(Recorder().Recording());
        take = Recorder().RecordingProject();
        ASSERT_TRUE(WaitFor([&] { return !Recorder().Recording(); }));
        EXPECT_EQ(Control<QPushButton>(dialog, "144")->text(), "Mark Cursor 1");
        Click(dialog, "1");
    }));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Recording stopped: the waveform-device is no longer available.");
    ASSERT_NE(take, nullptr);
    // The take is still opened in a window, despite the message.
    EXPECT_NE(ProjectFrame(take), nullptr);
    EXPECT_EQ(take->length, 3 * 16384);
    EXPECT_EQ(ReadTrack(GetTrack(take, 0)), Samples(3 * 16384, 500));

    // Without an input device nothing is recorded and the dialog stays usable.
    SetVirtualDeviceLoss(-1);
    gSettings.recordDevice = 33;
    ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
        Click(dialog, "3");
        EXPECT_FALSE(Recorder().Recording());
        Click(dialog, "1");
    }));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_THAT(Messages()[1], testing::StartsWith("The Waveform-Device cannot record this format!\nbecause:\n"));
}

TEST_F(RecordDialogTest, AFullDiskEndsAnHdTakeAndWhatWasWrittenOpensAgain)
{
    ConstantInput(700, 0);
    gSettings.recordBuffer = 4096; // chunks of 8192 bytes
    const std::string directory = m_home.String() + "/full/";
    std::filesystem::create_directories(directory);
    // A file size limit stands in for a full disk: block file writes past it fail.
    std::optional<twrtest::FileSizeLimit> limit(std::in_place, 5 * 8192);
    Project* take = nullptr;
    const bool shown = WithRecordDialog([&](QWidget* dialog) {
        Click(dialog, "108");
        Click(dialog, "105");
        Click(dialog, "120");
        Control<QLineEdit>(dialog, "123")->setText("FULL.HDP");
        Control<QLineEdit>(dialog, "122")->setText(QString::fromStdString(directory));
        Click(dialog, "3");
        take = Recorder().RecordingProject();
        // The result of the wait is ignored, because the take is meant to end on its own when a
        // write fails.
        WaitFor([&] { return !Recorder().Recording(); });
        Click(dialog, "1");
    });
    limit.reset();
    ASSERT_TRUE(shown);
    ASSERT_NE(take, nullptr);
    // Some message must be reported; its text is not fixed.
    EXPECT_FALSE(Messages().empty());
    EXPECT_EQ(take->length, 5 * 4096);
    ProjectPtr reopened(OpenProjectFile((directory + "FULL.HDP").c_str()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->length, 5 * 4096);
    EXPECT_EQ(ReadTrack(GetTrack(reopened.get(), 0)), Samples(5 * 4096, 700));
}

// Every file in directory with its bytes (the work area left out).
std::map<std::string, std::string> FilesIn(const std::string& directory)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
    }
    return files;
}

// A take under the name of an existing project (any spelling of its
// extension) asks before it records: No records nothing and keeps the old
// project byte for byte, Yes lets the finished take replace it.
TEST_F(RecordDialogTest, ATakeOverAnExistingProjectAsksBeforeItRecords)
{
    const std::string directory = m_home.String() + "/over/";
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
    };
    // The cases are the exact spelling answered No, a lower-case extension answered No, and a
    // lower-case extension answered Yes.
    for (const Case c :
         {Case{"OLD.HDP", QMessageBox::No}, Case{"OLD.hdp", QMessageBox::No}, Case{"OLD.hdp", QMessageBox::Yes}}) {
        SCOPED_TRACE(std::string(c.name) + (c.answer == QMessageBox::Yes ? " Yes" : " No"));
        // Each case starts from a fresh directory, so a take saved by a Yes case cannot carry
        // over.
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        {
            ProjectParams params;
            params.length = 3000;
            params.trackCount = 1;
            params.storage = kStorageHd;
            CopyToField(params.directory, directory);
            CopyToField(params.name, "OLD.HDP");
            ProjectPtr old(CreateProject(params));
            ASSERT_NE(old, nullptr);
            ASSERT_TRUE(SaveProjectFile(old.get(), (directory + "OLD.HDP").c_str()));
        }
        const auto before = FilesIn(directory);
        ConstantInput(0x4000, 0);
        std::string question;
        Project* take = nullptr;
        ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
            for (const char* id : {"108", "105", "120"})
                Click(dialog, id);
            Control<QLineEdit>(dialog, "123")->setText(QString::fromLatin1(c.name));
            Control<QLineEdit>(dialog, "122")->setText(QString::fromStdString(directory));
            // The question box is a second modal, opened by clicking Record inside the first one.
            EXPECT_TRUE(WithModal(
                [&](QWidget* modal) {
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    ASSERT_NE(box, nullptr);
                    EXPECT_EQ(box->objectName(), "replaceQuestion");
                    question = box->text().toStdString();
                    // Nothing is recorded while the question is open.
                    EXPECT_FALSE(Recorder().Recording());
                    EXPECT_EQ(FilesIn(directory), before);
                    box->button(c.answer)->click();
                },
                [&] { Click(dialog, "3"); }));
            if (c.answer == QMessageBox::Yes) {
                ASSERT_TRUE(Recorder().Recording());
                take = Recorder().RecordingProject();
                ASSERT_TRUE(RecordAtLeast(5000));
                Click(dialog, "4");
                ASSERT_TRUE(WaitFor([&] { return !Recorder().Recording(); }));
            }
            else {
                EXPECT_FALSE(Recorder().Recording());
            }
            Click(dialog, "1");
        }));
        // The question names the file as it exists on disk ("OLD.HDP"), even when "OLD.hdp" was
        // typed.
        EXPECT_EQ(question, directory + "OLD.HDP already exists.\nDo you want to replace it?");
        if (c.answer == QMessageBox::No) {
            EXPECT_EQ(FilesIn(directory), before);
            continue;
        }
        ASSERT_NE(take, nullptr);
        // After Yes, the old spelling is gone and the take opens under the typed name.
        EXPECT_FALSE(std::filesystem::exists(directory + "OLD.HDP")) << "the other spelling went with the save";
        ProjectPtr reopened(OpenProjectFile((directory + c.name).c_str()));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->length, take->length);
        EXPECT_EQ(ReadTrack(GetTrack(reopened.get(), 0), 0, 10), Samples(10, 0x4000));
    }
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(RecordDialogTest, RecordIsIgnoredWhilePlaying)
{
    // A project long enough that the loop is still playing when Record is tried.
    ASSERT_NE(NewSoundProject("PLAYING.RAP", 441000), nullptr);
    ASSERT_TRUE(m_frame->RouteCommand(kPlayLoop));
    // While playing, no dialog opens and the loop keeps playing.
    EXPECT_FALSE(WithRecordDialog([](QWidget*) {}));
    EXPECT_TRUE(Playback().Playing());
    // Playback is stopped and the test waits for it, so the test ends with playback idle.
    ASSERT_TRUE(m_frame->RouteCommand(kStop));
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
}

TEST_F(RecordDialogTest, MediaEndsTheMonitorAndEditsTheLinkOfTheNextRecording)
{
    // The global link starts empty, so "take.mid" afterwards can only come from the media dialog.
    CopyToField(gProgramMediaLink.file, "");
    ASSERT_TRUE(WithRecordDialog([&](QWidget* dialog) {
        Click(dialog, "5");
        ASSERT_TRUE(Recorder().Monitoring());
        const bool opened = WithModal(
            [](QWidget* media) {
                // The object name confirms which dialog opened.
                EXPECT_EQ(media->objectName(), "dialog135");
                QTest::keyClicks(Control<QLineEdit>(media, "123"), "take.mid");
                qobject_cast<QDialog*>(media)->accept();
            },
            [&] { Click(dialog, "185"); });
        EXPECT_TRUE(opened);
        // Opening the media dialog ended the monitor.
        EXPECT_FALSE(Recorder().Monitoring());
        Click(dialog, "1");
    }));
    EXPECT_STREQ(gProgramMediaLink.file, "take.mid");
    // gProgramMediaLink is global state, so it is emptied again.
    CopyToField(gProgramMediaLink.file, "");
}

} // namespace
} // namespace twrtest
