// The playback engine on the virtual output device: what reaches the device,
// the keys polled while playing, Stop, the buffers and the faults.
#include "DeviceFixture.h"

#include "devices/BlockRenderer.h"
#include "devices/NoticeFd.h"

#include <poll.h>

using namespace twr;

namespace devicetest {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Eq;

// Keeps every reported position and counts end notifications, so a test can check the last
// position and that PlaybackEnded fires once per playback.
class CountingListener : public PlaybackListener {
public:
    void PlayPositionChanged(SampleIndex position) override { positions.push_back(position); }
    void PlaybackEnded() override { ++ended; }
    std::vector<SampleIndex> positions;
    int ended = 0;
};

// Buffers are allocated and the listener is set before any test starts playback. TearDown closes
// the device before DeviceTest::TearDown runs.
class PlaybackEngineTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(engine.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
        engine.SetListener(&listener);
    }
    void TearDown() override
    {
        engine.CloseDevice();
        DeviceTest::TearDown();
    }
    PlaybackEngine engine;
    CountingListener listener;
};

TEST_F(PlaybackEngineTest, PlayOnceSendsTheRenderedBlocksToTheDeviceAndEnds)
{
    ProjectPtr project = Physical(20000, 2);
    SetRange(project.get(), 1000, 15000);
    // The capture limit, 1 << 20, is far above the 65536 bytes this playback should produce.
    SetVirtualOutputCapture(1 << 20);
    SetVirtualDevicePace(5); // the ring holds 70 ms: no underrun on a busy machine
    ASSERT_TRUE(engine.PlayOnce(project.get()));
    EXPECT_TRUE(engine.Playing());
    EXPECT_EQ(engine.DeviceChannels(), 2);
    RunToEnd(engine);
    EXPECT_FALSE(engine.Playing());
    EXPECT_EQ(engine.State(), RunState::Idle);
    EXPECT_EQ(listener.ended, 1);
    // After the end, the listener's last report is -1, meaning no position.
    EXPECT_EQ(listener.positions.back(), -1);
    EXPECT_EQ(engine.Underruns(), 0);
    engine.CloseDevice();

    // Four blocks of 4096 frames: the range, then silence.
    const std::vector<std::uint8_t> played = TakeVirtualOutputCapture();
    // Four blocks of 4096 stereo frames at 4 bytes each: 4 × 4096 × 4 = 65536 bytes.
    ASSERT_EQ(played.size(), 4u * 4096 * 4);
    std::vector<std::int16_t> expected;
    // The reference is rendered with the same block size the engine uses.
    ASSERT_TRUE(RenderPlayOnce(project.get(), 4096, [&](std::span<const std::int16_t> frames) {
        expected.insert(expected.end(), frames.begin(), frames.end());
        return true;
    }));
    // Pads the reference with zeros to four blocks of 4096 × 2 samples, matching the silence the
    // device receives after the range.
    expected.resize(4u * 4096 * 2, 0);
    // A byte-wise compare works because the int16 samples are compared in their in-memory layout.
    EXPECT_EQ(std::memcmp(played.data(), expected.data(), played.size()), 0);
    // Counts the queued blocks, including the silent ones.
    EXPECT_EQ(engine.BlocksQueued(), 4);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(PlaybackEngineTest, AOneTrackProjectOpensTheDeviceWithOneChannel)
{
    ProjectPtr project = Physical(5000, 1);
    ASSERT_TRUE(engine.PlayOnce(project.get()));
    EXPECT_EQ(engine.DeviceChannels(), 1);
    RunToEnd(engine);
}

TEST_F(PlaybackEngineTest, EscapeStopsAndTheFirstTwoBuffersAreSilentAfterwards)
{
    ProjectPtr project = Physical(40000, 2);
    ScriptedKeys keys;
    engine.SetKeys(&keys);
    ASSERT_TRUE(engine.PlayLoop(project.get()));
    keys.escape = {false, true}; // read at the first notice
    RunToEnd(engine);
    EXPECT_FALSE(engine.Playing());
    EXPECT_EQ(engine.State(), RunState::Idle);
    // Both of the first two output buffers hold only zeros after the stop.
    EXPECT_THAT(engine.OutputBuffer(0), Each(Eq(0)));
    EXPECT_THAT(engine.OutputBuffer(1), Each(Eq(0)));
    EXPECT_EQ(engine.DisplayedPosition(), -1);
}

TEST_F(PlaybackEngineTest, AHeldSpaceDoesNotHaltUntilReleasedAndPressedAgain)
{
    ProjectPtr project = Physical(40000, 2);
    ScriptedKeys keys;
    engine.SetKeys(&keys);
    // Cleared at the start, then held through the priming and the first
    // notices, released once, pressed again.
    keys.space = {true, true, true, true, true, true, true, false, true};
    ASSERT_TRUE(engine.PlayLoop(project.get()));
    // Takes notices until every scripted value has been read, so the release and the second press
    // are both seen.
    while (engine.Playing() && !keys.space.empty())
        engine.WaitForNotices(std::chrono::milliseconds(20));
    RunToEnd(engine);
    EXPECT_FALSE(engine.Playing());
    // The second press halts instead of stopping, which leaves the state at Halted and not Idle.
    EXPECT_EQ(engine.State(), RunState::Halted);
    // The dialog's Play button after a halt only returns to idle.
    engine.PlayButton(project.get());
    // From Halted, the Play button only moves the state back to Idle and starts nothing.
    EXPECT_EQ(engine.State(), RunState::Idle);
    EXPECT_FALSE(engine.Playing());
}

TEST_F(PlaybackEngineTest, ExternalStopRequestEndsALoopAtTheNextBlock)
{
    ProjectPtr project = Physical(4000, 1);
    ASSERT_TRUE(engine.PlayLoop(project.get()));
    engine.WaitForNotices(std::chrono::milliseconds(50));
    // Asks for the stop from outside the key polling; the loop ends at its next block.
    engine.RequestStop();
    RunToEnd(engine);
    EXPECT_FALSE(engine.Playing());
}

TEST_F(PlaybackEngineTest, APlayCommandWhilePlayingStops)
{
    ProjectPtr project = Physical(40000, 2);
    ASSERT_TRUE(engine.PlayLoop(project.get()));
    // PlayOnce while playing returns false and acts as a stop; RunToEnd lets the loop finish.
    EXPECT_FALSE(engine.PlayOnce(project.get()));
    RunToEnd(engine);
    EXPECT_FALSE(engine.Playing());
    // The device stays open after a playback; the next one starts on it.
    ASSERT_TRUE(engine.PlayOnce(project.get()));
    EXPECT_TRUE(engine.Playing());
    RunToEnd(engine);
    EXPECT_EQ(listener.ended, 2);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(PlaybackEngineTest, APlayCommandAfterAnEndedPlaybackPlaysAgainOnTheOpenDevice)
{
    ProjectPtr project = Physical(5000, 1);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(engine.PlayOnce(project.get())) << run;
        RunToEnd(engine);
        EXPECT_EQ(listener.ended, run + 1);
    }
}

TEST_F(PlaybackEngineTest, DeviceFaultsGiveAMessageAndStopCleanly)
{
    ProjectPtr project = Physical(40000, 2);
    // Device 57 lies outside the output list, as the expected message says.
    gSettings.playDevice = 57;
    EXPECT_FALSE(engine.PlayOnce(project.get()));
    EXPECT_THAT(Messages(), ElementsAre("waveform-device cannot play this format!\nbecause:\n"
                                        "The specified device is out of range."));
    ClearMessages();

    // Selects the last output device, on which the loss set next takes effect.
    gSettings.playDevice = WaveDeviceCount(WaveDirection::Output) - 1;
    SetVirtualDeviceLoss(2); // unplugged after two blocks
    ASSERT_TRUE(engine.PlayLoop(project.get()));
    RunToEnd(engine);
    EXPECT_FALSE(engine.Playing());
    EXPECT_THAT(Messages(), ElementsAre("Playback stopped: the waveform-device is no longer available."));
    // Even a playback ended by a fault reports its end once.
    EXPECT_EQ(listener.ended, 1);
}

TEST_F(PlaybackEngineTest, BuffersFollowTheSettings)
{
    // The defaults here are 4 buffers of 16384 frames.
    EXPECT_EQ(engine.BufferFrames(), 16384);
    EXPECT_EQ(engine.BufferCount(), 4);
    // Each buffer holds 250 frames beyond the block, two samples per frame: (16384 + 250) × 2 =
    // 33268.
    EXPECT_EQ(engine.OutputBuffer(0).size(), (16384u + 250) * 2);
    gSettings.vipBuffer = 65536;
    gSettings.bufferNumber = 6;
    // ReallocateBuffers reads vipBuffer and bufferNumber, and records the count it allocated in
    // allocatedBufferCount.
    engine.ReallocateBuffers();
    EXPECT_EQ(engine.BufferFrames(), 65536);
    EXPECT_EQ(engine.BufferCount(), 6);
    EXPECT_EQ(gSettings.allocatedBufferCount, 6);
}

} // namespace
} // namespace devicetest

namespace devicetest {
namespace {

// The notices as an event loop sees them: a descriptor that becomes readable.
TEST_F(PlaybackEngineTest, NoticesCanArriveThroughADescriptorForAnEventLoop)
{
    NoticeFd notices;
    ASSERT_GE(notices.Fd(), 0);
    // Notices make the descriptor readable instead of waking WaitForNotices.
    engine.SetNoticeFunction(&NoticeFd::Raise, &notices);
    ProjectPtr project = Physical(10000, 1);
    ASSERT_TRUE(engine.PlayOnce(project.get()));
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine.Playing() && std::chrono::steady_clock::now() < due) {
        // Polls for 50 ms at a time. ProcessNotices runs only when the descriptor is readable and
        // Drain reports a notice. The 20 s deadline keeps a stuck playback from hanging the test.
        pollfd watch{notices.Fd(), POLLIN, 0};
        if (poll(&watch, 1, 50) > 0 && notices.Drain())
            engine.ProcessNotices();
    }
    EXPECT_FALSE(engine.Playing());
    EXPECT_EQ(listener.ended, 1);
    // Clears the engine's pointer to notices, which is destroyed at the end of this test while the
    // fixture's engine lives on.
    engine.SetNoticeFunction(nullptr, nullptr);
}

} // namespace
} // namespace devicetest
