// Playback and recording through PortAudio on the PulseAudio null sink that
// the test set-up starts: a real device with its own clock.
#include "../devices/DeviceFixture.h"

#include "devices/NoticeSignal.h"
#include "devices/RecordingEngine.h"

#include <algorithm>
#include <thread>

using namespace twr;

namespace devicetest {
namespace {

class NullSinkTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        const std::vector<std::string> outputs = WaveDeviceNames(WaveDirection::Output);
        const std::vector<std::string> inputs = WaveDeviceNames(WaveDirection::Input);
        const auto out = std::find(outputs.begin(), outputs.end(), "pulse");
        const auto in = std::find(inputs.begin(), inputs.end(), "pulse");
        ASSERT_TRUE(out != outputs.end() && in != inputs.end())
            << "No PulseAudio device: the null sink of the test set-up is not running "
               "(scripts/null-sink.sh start, with pulseaudio and libasound2-plugins installed)";
        gSettings.playDevice = static_cast<std::int32_t>(out - outputs.begin());
        gSettings.recordDevice = static_cast<std::int32_t>(in - inputs.begin());
        ASSERT_TRUE(playback.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
    }
    PlaybackEngine playback;
};

TEST_F(NullSinkTest, PlayOncePlaysEveryBlockAtTheRealRateAndEnds)
{
    ProjectPtr project = Physical(22050, 2);
    project->sampleRate = 44100;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(playback.PlayOnce(project.get()));
    RunToEnd(playback);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(playback.Playing());
    EXPECT_EQ(playback.BlocksQueued(), 6); // 22050 frames in blocks of 4096
    EXPECT_EQ(playback.Underruns(), 0);
    // Six blocks of 4096 frames last 0.56 s at 44100 Hz; a real clock cannot be faster.
    EXPECT_GE(took, std::chrono::milliseconds(400));
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// A player that queues its first blocks one by one, with a pause between
// them (a busy machine), must not hear the device run dry in between: the
// stream waits until the queued sound fills its buffer, or until Start.
TEST_F(NullSinkTest, AnOutputWaitsForItsFirstBlocksBeforeItStarts)
{
    NoticeSignal signal;
    WaveResult result{};
    auto device = OpenWaveDevice(WaveDirection::Output, gSettings.playDevice, {2, 44100, 16}, &NoticeSignal::Raise,
                                 &signal, result);
    ASSERT_TRUE(device) << WaveErrorText(result);
    constexpr std::uint32_t kFrames = 1024; // far less than the device's buffer
    std::vector<std::uint8_t> memory(4 * kFrames * 4);
    WaveHeader headers[4];
    for (std::uint32_t i = 0; i < 4; ++i) {
        headers[i].data = memory.data() + i * kFrames * 4;
        headers[i].length = kFrames * 4;
        if (i == 3)
            headers[i].flags = kWaveHeaderLast;
        ASSERT_EQ(device->Queue(&headers[i]), WaveResult::Ok);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_EQ(device->Start(), WaveResult::Ok);
    std::int32_t done = 0;
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done < 4 && std::chrono::steady_clock::now() < due) {
        signal.Wait(std::chrono::milliseconds(50));
        while (device->TakeDone())
            ++done;
    }
    EXPECT_EQ(done, 4);
    EXPECT_EQ(device->Underruns(), 0);
    device->Reset();
}

TEST_F(NullSinkTest, RecordingTakesChunksFromTheSinkMonitor)
{
    RecordingEngine recorder(playback);
    RecordSettings settings;
    settings.channels = 2;
    settings.bits = 16;
    settings.sampleRate = 44100;
    settings.name = "SINK.HDP";
    ASSERT_TRUE(recorder.StartRecording(settings));
    ProjectPtr project(recorder.RecordingProject());
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.ChunksRecorded() < 2 && std::chrono::steady_clock::now() < due)
        recorder.WaitForNotices(std::chrono::milliseconds(50));
    recorder.StopRecording();
    EXPECT_GE(recorder.RecordedFrames(), 2 * 16384);
    EXPECT_EQ(project->length, recorder.RecordedFrames());
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

} // namespace
} // namespace devicetest
