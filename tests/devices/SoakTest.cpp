// Long runs of playback and recording, outside the normal test command: the
// tests are disabled and run with
//   devices_tests --gtest_also_run_disabled_tests --gtest_filter='*Soak*'
// TWR_SOAK_SECONDS sets the length of sound (default 3600), TWR_SOAK_PACE the
// virtual clock (default 1 = real time), TWR_SOAK_DEVICE the name of a real
// device to use instead of the virtual one (for example "pulse" on the null
// sink). Each prints its figures.
#include "DeviceFixture.h"
#include "SoakSupport.h"

#include "devices/RecordingEngine.h"

#include <cstdio>

using namespace twr;
using twrtest::EnvNumber;
using twrtest::ResidentKiB;

namespace devicetest {
namespace {

class SoakTest : public DeviceTest {
protected:
    // Reads the length of sound and the clock pace from the environment, defaulting to 3600 s at
    // real time. It also swaps in a named real device for both directions when TWR_SOAK_DEVICE is
    // set.
    void SetUp() override
    {
        DeviceTest::SetUp();
        seconds = EnvNumber("TWR_SOAK_SECONDS", 3600);
        SetVirtualDevicePace(EnvNumber("TWR_SOAK_PACE", 1));
        if (const char* name = std::getenv("TWR_SOAK_DEVICE")) {
            gSettings.playDevice = Find(WaveDirection::Output, name);
            gSettings.recordDevice = Find(WaveDirection::Input, name);
        }
        // Buffers must be allocated before any test plays or records through this engine.
        ASSERT_TRUE(playback.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
    }
    static std::int32_t Find(WaveDirection direction, const std::string& name)
    {
        const std::vector<std::string> names = WaveDeviceNames(direction);
        const auto found = std::find(names.begin(), names.end(), name);
        // A missing device name is recorded as a test failure.
        EXPECT_NE(found, names.end()) << "no device " << name;
        return static_cast<std::int32_t>(found - names.begin());
    }
    double seconds = 0;
    PlaybackEngine playback;
};

TEST_F(SoakTest, DISABLED_LongPlaybackKeepsItsPaceAndMemory)
{
    // A short project of 44100 * 10 frames is played in a loop, so an hour of sound needs no
    // hour-long project.
    ProjectPtr project = Physical(44100 * 10, 2);
    // Counts the 4096-frame blocks needed to cover the requested seconds; 3600 s gives 38759
    // blocks.
    const auto blocks = static_cast<std::int64_t>(seconds * 44100 / 4096);
    ASSERT_TRUE(playback.PlayLoop(project.get()));
    // Resident memory is taken after playback starts, so the start-up allocations do not count as
    // growth.
    const long before = ResidentKiB();
    const auto started = std::chrono::steady_clock::now();
    while (playback.BlocksQueued() < blocks)
        ASSERT_TRUE(playback.WaitForNotices(std::chrono::milliseconds(200)));
    const long after = ResidentKiB();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    playback.Stop();
    RunToEnd(playback);
    std::printf("playback: %lld blocks, %.1f s of sound in %.1f s, underruns %lld, resident %ld -> %ld KiB\n",
                static_cast<long long>(playback.BlocksQueued()), blocks * 4096 / 44100.0, took,
                static_cast<long long>(playback.Underruns()), before, after);
    EXPECT_EQ(playback.Underruns(), 0);
    // Resident memory may grow by less than 2 MiB over the whole run.
    EXPECT_LT(after - before, 2048);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SoakTest, DISABLED_LongHardDiskRecordingStoresEverySampleWithFlatMemory)
{
    RecordingEngine recorder(playback);
    const VirtualInputSource tone{};
    SetVirtualInputSource(tone);
    RecordSettings settings;
    settings.channels = 2;
    settings.bits = 16;
    // Storage 2 is the value that this hard disk recording test uses.
    settings.storage = 2;
    settings.sampleRate = 44100;
    settings.name = "SOAK.HDP";
    settings.directory = TempPath();
    gSettings.recordBuffer = 8192;
    ASSERT_TRUE(recorder.StartRecording(settings));
    ProjectPtr project(recorder.RecordingProject());
    // At the default of 3600 s this is 158760000 frames.
    const auto frames = static_cast<SampleCount>(seconds * 44100);
    const long before = ResidentKiB();
    const auto started = std::chrono::steady_clock::now();
    while (recorder.RecordedFrames() < frames)
        ASSERT_TRUE(recorder.WaitForNotices(std::chrono::milliseconds(200)));
    const long after = ResidentKiB();
    // Overruns are read before StopRecording, so only the recording itself is counted.
    const std::int64_t overruns = recorder.Overruns();
    recorder.StopRecording();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("recording: %d frames (%lld chunks) in %.1f s, overruns %lld, resident %ld -> %ld KiB\n",
                recorder.RecordedFrames(), static_cast<long long>(recorder.ChunksRecorded()), took,
                static_cast<long long>(overruns), before, after);
    EXPECT_EQ(overruns, 0);
    EXPECT_LT(after - before, 4096);
    // The virtual tone is checked only on the virtual input; a real device records other sound.
    if (!std::getenv("TWR_SOAK_DEVICE"))
        twrtest::ExpectVirtualTone(project.get(), recorder.RecordedFrames());
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

} // namespace
} // namespace devicetest
