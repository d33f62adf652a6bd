/*
 * Exercises the Play Parameter and System dialogs against the sound engines on the virtual wave
 * devices. Play Parameter is modeless and is held by the sound control, so the tests open it with
 * its command, find its controls by object name, click them, and read the playback engine, the
 * project or the global settings. The System dialog is modal, so its checks run inside WithModal.
 * The rate test ties the rate field, the scroll bar and the rate radio buttons to the project's
 * sample rate, and the buffer test checks that the engine follows new buffer settings at once and
 * still plays with them.
 */
#include "SoundTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "dialogs/PlayParameterDialog.h"
#include "dialogs/SystemDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

// Ten seconds of frames at the 44100 Hz rate that NewSoundProject gives its projects.
constexpr std::int32_t kTenSeconds = 441000;

// The combo box's item texts in list order, so whole lists can be compared.
QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class SoundDialogsTest : public SoundTest {
protected:
    PlayParameterDialog* OpenPlayParameters()
    {
        // EXPECT rather than ASSERT, so that the helper still returns whatever dialog the sound
        // control holds.
        EXPECT_TRUE(m_frame->RouteCommand(kPlayParameter));
        return Sound().PlayParameters();
    }

    // Ids of the checked rate buttons among the five; the tests show 149 for 48000, 150 for 44100,
    // 151 for 32000 and 153 for 11025, and none for other rates.
    static QStringList CheckedRates(QWidget* dialog)
    {
        QStringList checked;
        for (const char* id : {"149", "150", "151", "152", "153"})
            if (Control<QRadioButton>(dialog, id)->isChecked())
                checked << id;
        return checked;
    }
};

TEST_F(SoundDialogsTest, PlayParameterButtonsFollowTheRunState)
{
    Project* project = NewSoundProject("BUTTONS.RAP", kTenSeconds);
    ASSERT_NE(project, nullptr);
    PlayParameterDialog* dialog = OpenPlayParameters();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    // A second open command leaves the one dialog.
    EXPECT_EQ(OpenPlayParameters(), dialog);
    auto* play = Control<QPushButton>(dialog, "102");
    auto* loop = Control<QPushButton>(dialog, "32772");
    auto* stop = Control<QPushButton>(dialog, "32773");
    // Compared exactly, trailing space included.
    EXPECT_EQ(play->text(), "Play ");

    play->click(); // idle: plays
    ASSERT_TRUE(Playback().Playing());
    // Play from idle plays once: the once flag is set.
    EXPECT_EQ(project->playModeFlags & kPlayOnceFlag, kPlayOnceFlag);
    play->click(); // playing: stops, idle
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(Playback().State(), RunState::Idle);

    loop->click();
    ASSERT_TRUE(Playback().Playing());
    // Looping clears both the once flag and the into-range flag.
    EXPECT_EQ(project->playModeFlags & (kPlayOnceFlag | kPlayIntoRangeFlag), 0);
    // Two blocks pass, so the Space key at 295 stops a playback that is under way.
    ASSERT_TRUE(PlayOnFor(2));
    // Space halts; Play then only leaves the halted state; the next press plays.
    QTest::keyClick(m_frame->statusBar(), Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(Playback().State(), RunState::Halted);
    // From Halted, the first press only returns to Idle and does not play; only the second press
    // starts playback.
    play->click();
    EXPECT_FALSE(Playback().Playing());
    EXPECT_EQ(Playback().State(), RunState::Idle);
    play->click();
    ASSERT_TRUE(Playback().Playing());
    // Escape in the dialog stops the playback and leaves the dialog open.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_TRUE(dialog->isVisible());
    stop->click();
    EXPECT_FALSE(Playback().Playing());

    // Closing destroys it; the command opens a new one.
    const QPointer<PlayParameterDialog> closed(dialog);
    dialog->close();
    Flush();
    EXPECT_TRUE(closed.isNull());
    EXPECT_NE(OpenPlayParameters(), nullptr);
}

TEST_F(SoundDialogsTest, PlayParameterRateSetsTheProjectRateAndThePlayingSpeed)
{
    Project* project = NewSoundProject("RATE.RAP", kTenSeconds);
    ASSERT_NE(project, nullptr);
    PlayParameterDialog* dialog = OpenPlayParameters();
    ASSERT_NE(dialog, nullptr);
    auto* edit = Control<QLineEdit>(dialog, "158");
    auto* bar = Control<QScrollBar>(dialog, "140");
    EXPECT_EQ(edit->text(), "44100");
    // A new project at 44100 shows 44100 in the field, checks only button 150, and is not yet
    // modified.
    EXPECT_EQ(CheckedRates(dialog), QStringList{"150"});
    EXPECT_EQ(project->modified, 0);

    // Playback keeps running while the rate changes, which 336 checks.
    ASSERT_TRUE(m_frame->RouteCommand(kPlayLoop));
    edit->setText("16000");
    // Typing a rate sets the project's rate at once and marks the project modified.
    EXPECT_EQ(project->sampleRate, 16000);
    EXPECT_EQ(project->modified, 1);
    EXPECT_TRUE(CheckedRates(dialog).isEmpty());
    // The bar holds 21000 - (rate - 6000) / 2, so 16000 gives 16000; the bar's minimum of 0 gives
    // 48000, and one step up to 1 gives 47998, as 341 and 344 check.
    EXPECT_EQ(bar->value(), 21000 - (16000 - 6000) / 2);
    EXPECT_TRUE(Playback().Playing());
    ASSERT_TRUE(m_frame->RouteCommand(kStop));
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));

    bar->triggerAction(QAbstractSlider::SliderToMinimum); // the top
    EXPECT_EQ(edit->text(), "48000");
    EXPECT_EQ(CheckedRates(dialog), QStringList{"149"});
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // one step down
    EXPECT_EQ(edit->text(), "47998");
    Control<QRadioButton>(dialog, "153")->click();
    EXPECT_EQ(project->sampleRate, 11025);
    EXPECT_EQ(CheckedRates(dialog), QStringList{"153"});
    // Rates no project may have stay in the field only.
    edit->setText("0");
    EXPECT_EQ(project->sampleRate, 11025);

    // Another project window shows its rate.
    Project* other = NewSoundProject("OTHER.RAP", 1000);
    other->sampleRate = 32000;
    // Moving playback focus to another project shows that project's rate, 32000 with button 151,
    // and leaves the first project's rate as it was.
    TakeFocusForPlayback(other);
    EXPECT_EQ(edit->text(), "32000");
    EXPECT_EQ(CheckedRates(dialog), QStringList{"151"});
    EXPECT_EQ(project->sampleRate, 11025);
}

TEST_F(SoundDialogsTest, PlayParameterDeviceAndAutoscrollGoIntoTheSettings)
{
    ASSERT_NE(NewSoundProject("SETTINGS.RAP", 1000), nullptr);
    PlayParameterDialog* dialog = OpenPlayParameters();
    ASSERT_NE(dialog, nullptr);
    auto* devices = Control<QComboBox>(dialog, "157");
    EXPECT_TRUE(Items(devices).contains(kVirtualOutputName));
    // The device list's selection follows the play device in the settings.
    EXPECT_EQ(devices->currentIndex(), gSettings.playDevice);
    EXPECT_TRUE(Control<QRadioButton>(dialog, "154")->isChecked());

    // Each click goes straight into the option flags; 165 sets quick autoscroll, 164 clears it,
    // and a second click on 163 turns autoscroll off.
    Control<QCheckBox>(dialog, "163")->click();
    EXPECT_EQ(gSettings.optionFlags & kOptionAutoscroll, kOptionAutoscroll);
    Control<QRadioButton>(dialog, "165")->click();
    EXPECT_EQ(gSettings.optionFlags & kOptionQuickAutoscroll, kOptionQuickAutoscroll);
    Control<QRadioButton>(dialog, "164")->click();
    EXPECT_EQ(gSettings.optionFlags & kOptionQuickAutoscroll, 0);
    Control<QCheckBox>(dialog, "163")->click();
    EXPECT_EQ(gSettings.optionFlags & kOptionAutoscroll, 0);
}

TEST_F(SoundDialogsTest, SystemDialogListsTheDevicesAndMakesTheBuffersAnew)
{
    PlaybackEngine& playback = Playback();
    ASSERT_EQ(playback.BufferFrames(), 16384);
    const std::int32_t count = playback.BufferCount();
    // The buffer count is read before the dialog, so the click on 137 can be checked as adding
    // exactly one buffer.
    ASSERT_LT(count, 9);
    const bool shown = WithModal(
        [&](QWidget* dialog) {
            auto* outputs = Control<QComboBox>(dialog, "outputDevices");
            auto* inputs = Control<QComboBox>(dialog, "inputDevices");
            EXPECT_TRUE(Items(outputs).contains(kVirtualOutputName));
            EXPECT_TRUE(Items(inputs).contains(kVirtualInputName));
            // The output list holds every output device name, in the order WaveDeviceNames gives
            // them.
            EXPECT_EQ(Items(outputs), [] {
                QStringList names;
                for (const std::string& name : WaveDeviceNames(WaveDirection::Output))
                    names << QString::fromStdString(name);
                return names;
            }());
            // HD Buffer "+" from 4096 to 65536: the buffers follow at once.
            for (int i = 0; i < 4; ++i)
                Control<QPushButton>(dialog, "126")->click();
            EXPECT_EQ(gSettings.hdBuffer, 65536);
            EXPECT_EQ(playback.BufferFrames(), 65536);
            Control<QPushButton>(dialog, "137")->click();
            EXPECT_EQ(playback.BufferCount(), count + 1);
            // Choosing input 0 is saved into the settings when the dialog is accepted, as 411
            // checks.
            inputs->setCurrentIndex(0);
            static_cast<QDialog*>(dialog)->accept();
        },
        [&] { m_frame->RouteCommand(kSystem); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(gSettings.recordDevice, 0);
    // The new buffer size outlasts the dialog.
    EXPECT_EQ(playback.BufferFrames(), 65536);
    EXPECT_THAT(Messages(), testing::IsEmpty());

    // The program plays with the new buffers.
    gSettings.recordDevice = DeviceIndex(WaveDirection::Input, kVirtualInputName);
    Project* project = NewSoundProject("BUFFERS.RAP", kTenSeconds);
    ASSERT_TRUE(m_frame->RouteCommand(kPlayOnce));
    EXPECT_TRUE(Playback().Playing());
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    // When the single play has ended, no section still shows the play cursor.
    EXPECT_EQ(PlayMarks(project), 0);
}

} // namespace
} // namespace twrtest
