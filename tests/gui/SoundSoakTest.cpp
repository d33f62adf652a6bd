// A long playback through the program's window while the view keeps
// redrawing, and a long hard-disk take through the Record Parameter dialog
// while its meters move, outside the normal test command: the tests are
// disabled and run with
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*Soak*'
// TWR_SOAK_SECONDS sets the length of sound (default 600), TWR_SOAK_PACE the
// virtual clock (default 1 = real time), TWR_SOAK_DEVICE the name of a real
// device to use instead of the virtual one (for example "pulse" on the null
// sink). Each prints its figures.
#include "SoakSupport.h"
#include "SoundTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/Text.h"
#include "devices/RecordingEngine.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace twr;

namespace twrtest {
namespace {

class SoundSoakTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        seconds = EnvNumber("TWR_SOAK_SECONDS", 600);
        SetVirtualDevicePace(EnvNumber("TWR_SOAK_PACE", 1));
        if (const char* name = std::getenv("TWR_SOAK_DEVICE")) {
            device = name;
            gSettings.playDevice = DeviceIndex(WaveDirection::Output, name);
            gSettings.recordDevice = DeviceIndex(WaveDirection::Input, name);
            ASSERT_GE(gSettings.playDevice, 0) << "no device " << name;
            ASSERT_GE(gSettings.recordDevice, 0) << "no device " << name;
        }
    }
    double seconds = 0;
    std::string device;
};

TEST_F(SoundSoakTest, DISABLED_LongLoopWhileTheWindowRedrawsKeepsItsPace)
{
    gSettings.optionFlags = kOptionAutoscroll | kOptionQuickAutoscroll;
    Project* project = NewSoundProject("SOAK.RAP", 44100 * 10, 2);
    ASSERT_NE(project, nullptr);
    CTwr4View* view = ProjectView(project);
    ASSERT_NE(view, nullptr);

    // The whole picture drawn again 25 times a second, on top of the play
    // cursor and the autoscroll.
    std::int64_t redraws = 0;
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, [&] {
        view->RedrawWindow();
        ++redraws;
    });
    redraw.start(40);

    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kPlayLoop));
    ASSERT_TRUE(Playback().Playing());
    const auto blocks = static_cast<std::int64_t>(seconds * 44100 / Playback().FramesPerBlock());
    const long before = ResidentKiB();
    const auto started = std::chrono::steady_clock::now();
    const int timeoutMs = static_cast<int>(seconds * 2000) + 10000;
    EXPECT_TRUE(WaitFor([&] { return Playback().BlocksQueued() >= blocks || !Playback().Playing(); }, timeoutMs));
    const long after = ResidentKiB();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::int64_t underruns = Playback().Underruns();
    const std::int64_t queued = Playback().BlocksQueued();
    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kStop));
    redraw.stop();
    std::printf("playback in the window: %lld blocks, %.1f s of sound in %.1f s, %lld redraws, underruns %lld, "
                "resident %ld -> %ld KiB\n",
                static_cast<long long>(queued), static_cast<double>(queued) * Playback().FramesPerBlock() / 44100.0,
                took, static_cast<long long>(redraws), static_cast<long long>(underruns), before, after);
    EXPECT_EQ(underruns, 0);
    EXPECT_LT(after - before, 4096);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SoundSoakTest, DISABLED_LongHardDiskTakeWhileTheMetersMoveStoresEverySample)
{
    SetVirtualInputSource(VirtualInputSource{});
    gSettings.optionFlags = kOptionGraphicWhileRecording;
    gSettings.recordBuffer = 8192;
    const std::string directory = m_home.String() + "/takes/";
    std::filesystem::create_directories(directory);
    RecordingEngine& recorder = Sound().Recording();
    const auto frames = static_cast<SampleCount>(seconds * 44100);
    Project* take = nullptr;
    long before = 0;
    long after = 0;
    double took = 0;
    std::int64_t overruns = 0;
    const auto click = [](QWidget* dialog, const char* id) { Control<QAbstractButton>(dialog, id)->click(); };
    ASSERT_TRUE(WithModal(
        [&](QWidget* dialog) {
            // 16 bits, stereo, 44.1 kHz, on the hard disk.
            for (const char* id : {"105", "107", "111", "120"})
                click(dialog, id);
            Control<QLineEdit>(dialog, "123")->setText("SOAK.HDP");
            Control<QLineEdit>(dialog, "122")->setText(QString::fromStdString(directory));
            click(dialog, "3");
            ASSERT_TRUE(recorder.Recording());
            take = recorder.RecordingProject();
            before = ResidentKiB();
            const auto started = std::chrono::steady_clock::now();
            const int timeoutMs = static_cast<int>(seconds * 2000) + 10000;
            EXPECT_TRUE(
                WaitFor([&] { return recorder.RecordedFrames() >= frames || !recorder.Recording(); }, timeoutMs));
            after = ResidentKiB();
            overruns = recorder.Overruns();
            click(dialog, "4");
            took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            click(dialog, "1");
        },
        [&] { m_frame->RouteCommand(CommandId::kRecord); }));
    ASSERT_NE(take, nullptr);
    std::printf("recording in the dialog: %d frames in %.1f s, overruns %lld, resident %ld -> %ld KiB\n", take->length,
                took, static_cast<long long>(overruns), before, after);
    EXPECT_GE(take->length, frames);
    EXPECT_EQ(overruns, 0);
    EXPECT_LT(after - before, 4096);
    if (device.empty())
        ExpectVirtualTone(take, take->length);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

} // namespace
} // namespace twrtest
