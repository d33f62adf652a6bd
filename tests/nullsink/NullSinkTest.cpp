// Playback and recording through PortAudio on the PulseAudio null sink that
// the test set-up starts: a real device with its own clock.
#include "../devices/DeviceFixture.h"

#include "devices/NoticeFd.h"
#include "devices/NoticeSignal.h"
#include "devices/RecordingEngine.h"

#include <poll.h>

#include <algorithm>
#include <functional>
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

// The playback engine driven as the program drives it: finished blocks are
// taken only when the device's notice arrives through an eventfd, never on a
// timeout, so a device that hands blocks back without a notice leaves the
// engine waiting, as it would leave the program's window.
class NullSinkRestartTest : public NullSinkTest, public PlaybackListener {
protected:
    void SetUp() override
    {
        NullSinkTest::SetUp();
        ASSERT_GE(notices.Fd(), 0);
        playback.SetNoticeFunction(&NoticeFd::Raise, &notices);
        playback.SetListener(this);
    }
    void TearDown() override
    {
        playback.SetListener(nullptr);
        playback.CloseDevice();
        NullSinkTest::TearDown();
    }

    void PlayPositionChanged(SampleIndex position) override { positions.push_back(position); }
    void PlaybackEnded() override { ++ended; }

    // Takes notices as they arrive until done() holds or ten seconds passed.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < due) {
            pollfd watched{notices.Fd(), POLLIN, 0};
            if (::poll(&watched, 1, 20) > 0 && notices.Drain())
                playback.ProcessNotices();
        }
        return done();
    }
    // Cursor positions (not the -1 of a stop) reported since index from.
    std::vector<SampleIndex> PositionsSince(std::size_t from) const
    {
        std::vector<SampleIndex> moved;
        for (std::size_t i = from; i < positions.size(); ++i)
            if (positions[i] >= 0)
                moved.push_back(positions[i]);
        return moved;
    }
    // Plays a loop until two blocks came back, then stops and waits for the
    // playback to end.
    void PlayLoopAndStop(Project* project)
    {
        ASSERT_TRUE(playback.PlayLoop(project));
        ASSERT_TRUE(PumpUntil([&] { return PositionsSince(0).size() >= 2; }));
        playback.Stop();
        EXPECT_TRUE(PumpUntil([&] { return !playback.Playing(); })) << "the stopped playback never ended";
        EXPECT_EQ(ended, 1);
    }

    NoticeFd notices;
    std::vector<SampleIndex> positions;
    int ended = 0;
};

TEST_F(NullSinkRestartTest, PlayAfterAStopPlaysEveryBlockAndMovesTheCursor)
{
    ProjectPtr project = Physical(44100, 2);
    project->sampleRate = 44100;
    PlayLoopAndStop(project.get());
    const std::size_t from = positions.size();
    ASSERT_TRUE(playback.PlayOnce(project.get()));
    ASSERT_TRUE(PumpUntil([&] { return !playback.Playing(); }));
    EXPECT_EQ(playback.BlocksQueued(), 11); // 44100 frames in blocks of 4096
    // Every block came back (each tells the cursor), and the cursor moved
    // forwards block by block until the last block was queued.
    EXPECT_EQ(positions.size() - from, 11u);
    const std::vector<SampleIndex> moved = PositionsSince(from);
    ASSERT_GE(moved.size(), 3u);
    EXPECT_EQ(moved.front(), 4096);
    for (std::size_t i = 1; i < moved.size(); ++i)
        EXPECT_EQ(moved[i], moved[i - 1] + 4096);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(playback.Underruns(), 0);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(NullSinkRestartTest, PlayAfterAStopAndARateChangePlaysAtTheNewRate)
{
    ProjectPtr project = Physical(11025, 2);
    project->sampleRate = 44100;
    PlayLoopAndStop(project.get());
    // What the Play-Parameter dialog does with a new rate while nothing plays.
    playback.SetSpeed(22050);
    project->sampleRate = 22050;
    const std::size_t from = positions.size();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(playback.PlayOnce(project.get()));
    ASSERT_TRUE(PumpUntil([&] { return !playback.Playing(); }));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(positions.size() - from, 3u); // 11025 frames in 3 blocks, every one back
    // Half a second of sound at 22050 Hz (a quarter at the old rate).
    EXPECT_GE(took, std::chrono::milliseconds(400));
    EXPECT_EQ(playback.Underruns(), 0);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(NullSinkRestartTest, PlayAfterAStopWhileALoopWrapsPlaysTheLoopAgain)
{
    ProjectPtr project = Physical(44100, 1);
    project->sampleRate = 44100;
    SetRange(project.get(), 1000, 4000); // shorter than a block: every block wraps
    PlayLoopAndStop(project.get());
    const std::size_t from = positions.size();
    ASSERT_TRUE(playback.PlayLoop(project.get()));
    ASSERT_TRUE(PumpUntil([&] { return PositionsSince(from).size() >= 3; }));
    for (SampleIndex position : PositionsSince(from)) {
        EXPECT_GE(position, 1000);
        EXPECT_LE(position, 4000);
    }
    playback.Stop();
    EXPECT_TRUE(PumpUntil([&] { return !playback.Playing(); }));
    EXPECT_EQ(ended, 2);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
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
