// The recording engine on the virtual input: what the tracks store, the
// meters and the lamp, cursor marks, monitor, stops and faults.
#include "DeviceFixture.h"
#include "FileSizeLimit.h"

#include "core/BlockFile.h"
#include "devices/LevelMeter.h"
#include "devices/RecordingEngine.h"
#include "project/CursorList.h"

#include <optional>

using namespace twr;

namespace devicetest {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::HasSubstr;

// The recorder holds a reference to playback, so playback must be declared first: members are
// built in declaration order. SetUp allocates playback's buffers before any recording starts.
class RecordingEngineTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(playback.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
    }
    void TearDown() override
    {
        // Recording is stopped before the project is released, so nothing still writes into it.
        recorder.StopRecording();
        recorded.reset();
        DeviceTest::TearDown();
    }

    // Every take uses 22050 Hz, the name TAKE.HDP and the test's temporary directory; channels,
    // bits and storage vary per test.
    RecordSettings Settings(std::int32_t channels, std::int32_t bits, std::int32_t storage = 1) const
    {
        RecordSettings settings;
        settings.channels = channels;
        settings.bits = bits;
        settings.storage = storage;
        settings.sampleRate = 22050;
        settings.name = "TAKE.HDP";
        settings.directory = TempPath();
        return settings;
    }
    bool Start(const RecordSettings& settings)
    {
        // Only after a successful start does the fixture own the recording project through
        // recorded, which TearDown releases.
        const bool started = recorder.StartRecording(settings);
        if (started)
            recorded.reset(recorder.RecordingProject());
        return started;
    }
    // Processes notices until the given number of chunks is recorded.
    void RecordChunks(std::int64_t chunks)
    {
        // The 20 s deadline turns a stalled device into a failed test instead of a hang.
        const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder.ChunksRecorded() < chunks && std::chrono::steady_clock::now() < due)
            recorder.WaitForNotices(std::chrono::milliseconds(20));
    }
    // The values the virtual input produced for a channel, as the track of a
    // recording of these bits stores them.
    static Samples Produced(const VirtualInputSource& source, int channel, std::int32_t frames, std::int32_t bits)
    {
        Samples out;
        for (std::int32_t i = 0; i < frames; ++i) {
            const std::int16_t v = VirtualInputValue(source, i, channel, 22050);
            // An 8-bit track keeps the top byte of the 16-bit value; the shift is arithmetic, so
            // 12800 gives 50 and -256 gives -1.
            out.push_back(bits == 8 ? (v >> 8) : v);
        }
        return out;
    }

    PlaybackEngine playback;
    RecordingEngine recorder{playback};
    ProjectPtr recorded;
};

TEST_F(RecordingEngineTest, MonoEightBitSilenceStoresZerosAndLeavesTheMeterAtZero)
{
    SetVirtualInputSource({.kind = VirtualInputSource::Kind::Constant});
    ASSERT_TRUE(Start(Settings(1, 8)));
    RecordChunks(2);
    recorder.StopRecording();
    SampleInfo* track = GetTrack(recorded.get(), 0);
    // One chunk of 8-bit mono is 32768 frames, so two chunks give at least 65536.
    ASSERT_GE(track->length, 2 * 32768);
    EXPECT_EQ(recorded->length, track->length);
    EXPECT_THAT(twrtest::ReadTrack(track), Each(Eq(0)));
    EXPECT_EQ(recorder.Meter(0).Position(), 0);
    EXPECT_FALSE(recorder.Meter(0).LampLit());
}

TEST_F(RecordingEngineTest, StereoSixteenBitTracksHoldExactlyWhatTheInputProducedUpToTheStop)
{
    const VirtualInputSource tone{};
    SetVirtualInputSource(tone);
    SetVirtualDevicePace(20);
    ASSERT_TRUE(Start(Settings(2, 16)));
    RecordChunks(1);
    recorder.StopRecording(); // most likely in the middle of a block
    const SampleCount frames = recorder.RecordedFrames();
    // At 16 bits one chunk is 16384 frames per channel, that is 32768 / 2.
    ASSERT_GE(frames, 32768 / 2);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(twrtest::ReadTrack(GetTrack(recorded.get(), c)), Produced(tone, c, frames, 16)) << c;
    // A take that ends normally leaves the status text empty.
    EXPECT_EQ(recorder.StatusText(), "");
}

TEST_F(RecordingEngineTest, AStopInTheMiddleOfABlockKeepsItsSamples)
{
    SetVirtualInputSource({});
    SetVirtualDevicePace(1); // a 16-bit mono chunk lasts 0.74 s
    ASSERT_TRUE(Start(Settings(1, 16)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    recorder.StopRecording();
    const SampleCount frames = recorder.RecordedFrames();
    EXPECT_GT(frames, 0);
    // In 200 ms at real pace, about 4410 frames arrive. That is less than one 16384-frame chunk,
    // so these samples come from a block that was not yet full.
    EXPECT_LT(frames, 16384);
    EXPECT_EQ(twrtest::ReadTrack(GetTrack(recorded.get(), 0)), Produced({}, 0, frames, 16));
}

TEST_F(RecordingEngineTest, HardDiskTakesAreWrittenIntoTheBlockFilesAsTheyArrive)
{
    gSettings.recordBuffer = 4096; // chunks of 8192 bytes per channel
    SetVirtualInputSource({});
    ASSERT_TRUE(Start(Settings(2, 8, 2)));
    RecordChunks(6);
    SampleInfo* left = GetTrack(recorded.get(), 0);
    // Storage 2 gives a hard-disk track.
    EXPECT_EQ(left->storage, kStorageHd);
    // Written already while recording runs.
    EXPECT_GE(std::filesystem::file_size(left->blockFile->name), 6u * 8192);
    recorder.StopRecording();
    const SampleCount frames = recorder.RecordedFrames();
    EXPECT_EQ(twrtest::ReadTrack(left), Produced({}, 0, frames, 8));
    EXPECT_EQ(twrtest::ReadTrack(GetTrack(recorded.get(), 1)), Produced({}, 1, frames, 8));
    // The hard-disk directory setting takes the take's directory.
    EXPECT_EQ(std::string(gSettings.hdDirectory), TempPath());
}

// The user-interface thread stops taking notices for five seconds (a long
// redraw, a slow dialog): the device thread and the writer carry the take
// on, and afterwards length and meters catch up.
TEST_F(RecordingEngineTest, ATakeSurvivesAFiveSecondStallOfTheUserInterfaceThread)
{
    // Keeps the last length shown and counts level updates, to check that both catch up after the
    // stall.
    struct Shown : RecordingListener {
        SampleCount length = 0;
        int levels = 0;
        void LevelsChanged(const LevelMeter&, const LevelMeter&) override { ++levels; }
        void RecordedLengthChanged(SampleCount frames) override { length = frames; }
        void RecordingStopped(Project*) override {}
    };
    // At pace 10, the 5 s stall stands for 50 s of sound, about 1102500 frames. The check for 40 ×
    // 22050 = 882000 frames leaves room for timing.
    constexpr double kPace = 10;
    for (const std::int32_t storage : {kStorageRam, kStorageHd}) {
        SCOPED_TRACE(storage == kStorageHd ? "hard disk" : "RAM");
        Shown shown;
        recorder.SetListener(&shown);
        SetVirtualInputSource({});
        SetVirtualDevicePace(kPace);
        ASSERT_TRUE(Start(Settings(2, 16, storage)));
        RecordChunks(1);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // The device side kept up although no notices were taken during the stall.
        EXPECT_EQ(recorder.Overruns(), 0);
        // 50 s of sound went by; the length shown follows at once.
        for (int i = 0; i < 10 && recorder.RecordedFrames() < SampleCount{40 * 22050}; ++i)
            recorder.WaitForNotices(std::chrono::milliseconds(20));
        EXPECT_GE(recorder.RecordedFrames(), SampleCount{40 * 22050});
        // The listener, the recorder and the project all agree on the length once notices resume.
        EXPECT_EQ(shown.length, recorder.RecordedFrames());
        EXPECT_EQ(recorded->length, recorder.RecordedFrames());
        EXPECT_GT(shown.levels, 0);
        EXPECT_GT(recorder.Meter(0).Position(), 0);
        recorder.StopRecording();
        recorder.SetListener(nullptr);
        const SampleCount frames = recorder.RecordedFrames();
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(twrtest::ReadTrack(GetTrack(recorded.get(), c)), Produced({}, c, frames, 16)) << c;
        EXPECT_THAT(Messages(), ::testing::IsEmpty());
        // The project is released before the next storage kind records into a new one.
        recorded.reset();
    }
}

TEST_F(RecordingEngineTest, AFullScaleSignalLightsTheLampForTwentyBlocks)
{
    LevelMeter meter;
    meter.Update(127, 10);
    EXPECT_EQ(meter.Position(), 127);
    std::vector<bool> lit{meter.LampLit()};
    for (int i = 0; i < 20; ++i) {
        meter.Update(0, 10);
        lit.push_back(meter.LampLit());
    }
    // Lit after blocks 1 to 19, out as the 20th block arrives.
    EXPECT_EQ(std::count(lit.begin(), lit.end(), true), 19);
    EXPECT_TRUE(lit[18]);
    EXPECT_FALSE(lit[19]);

    // Both lamps must light, so a full-scale negative peak counts as much as a positive one.
    SetVirtualInputSource({.kind = VirtualInputSource::Kind::Constant, .left = 32767, .right = -32768});
    ASSERT_TRUE(Start(Settings(2, 16)));
    RecordChunks(1);
    // How many blocks were processed by now depends on the clock; the lamp
    // stays lit for twenty of them whatever the needle does.
    EXPECT_GT(recorder.Meter(0).Position(), 0);
    EXPECT_TRUE(recorder.Meter(0).LampLit());
    EXPECT_TRUE(recorder.Meter(1).LampLit());
}

TEST_F(RecordingEngineTest, MarkCursorNumbersTheMarksFromOne)
{
    SetVirtualInputSource({});
    // Before any take, the button offers the first mark.
    EXPECT_EQ(recorder.MarkButtonText(), "Mark Cursor 1");
    ASSERT_TRUE(Start(Settings(1, 16)));
    EXPECT_EQ(recorder.StatusText(), "Press right mousebutton to Stop recording");
    std::vector<SampleCount> at;
    for (int i = 1; i <= 3; ++i) {
        RecordChunks(i);
        at.push_back(recorder.RecordedFrames());
        // Each mark becomes a cursor named by its number, placed at the frame count at that
        // moment.
        recorder.MarkCursor();
    }
    EXPECT_EQ(recorder.MarkButtonText(), "Mark Cursor 4");
    for (int i = 1; i <= 3; ++i) {
        PlayListEntry* cursor = FindCursorByName(recorded.get(), std::to_string(i));
        ASSERT_NE(cursor, nullptr) << i;
        EXPECT_EQ(cursor->sourceStart, at[static_cast<std::size_t>(i - 1)]);
    }
    recorder.StopRecording();
    // Stopping resets the numbering to 1.
    EXPECT_EQ(recorder.MarkButtonText(), "Mark Cursor 1");
}

TEST_F(RecordingEngineTest, MonitorDrivesTheMetersAndGivesWayToRecord)
{
    struct FirstLevels : RecordingListener {
        std::vector<std::int32_t> left, right;
        void LevelsChanged(const LevelMeter& l, const LevelMeter& r) override
        {
            left.push_back(l.Position());
            right.push_back(r.Position());
        }
        void RecordedLengthChanged(SampleCount) override {}
        void RecordingStopped(Project*) override {}
    } levels;
    recorder.SetListener(&levels);
    // The meter shows the largest value shifted right by 8: 12800 gives 50 and 256 gives 1.
    SetVirtualInputSource({.kind = VirtualInputSource::Kind::Constant, .left = 12800, .right = 256});
    recorder.ToggleMonitor(22050);
    ASSERT_TRUE(recorder.Monitoring());
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (levels.left.size() < 2 && std::chrono::steady_clock::now() < due)
        recorder.WaitForNotices(std::chrono::milliseconds(20));
    // The largest value shifted right by 8, then a decay of 2 per block.
    ASSERT_GE(levels.left.size(), 2u);
    EXPECT_EQ(levels.left[0], 50);
    EXPECT_EQ(levels.left[1], 48);
    // The right meter goes from 1 to 0 and stays there instead of going negative.
    EXPECT_EQ(levels.right[0], 1);
    EXPECT_EQ(levels.right[1], 0);
    recorder.SetListener(nullptr);

    // Starting a take while monitoring ends monitoring.
    ASSERT_TRUE(Start(Settings(1, 16))); // Record while monitoring switches
    EXPECT_FALSE(recorder.Monitoring());
    EXPECT_TRUE(recorder.Recording());
    recorder.ToggleMonitor(22050); // nothing while recording
    EXPECT_FALSE(recorder.Monitoring());
    EXPECT_TRUE(recorder.Recording());
}

TEST_F(RecordingEngineTest, TheRightButtonStopsAtTheNextBlockKeepingWhatWasRecorded)
{
    SetVirtualInputSource({});
    ScriptedKeys keys;
    recorder.SetKeys(&keys);
    keys.right = {false, false, true}; // cleared at the start, then read per block
    ASSERT_TRUE(Start(Settings(1, 16)));
    RecordChunks(3);
    EXPECT_FALSE(recorder.Recording());
    // At least two 16384-frame chunks came in before the press was read.
    EXPECT_GE(recorder.RecordedFrames(), 2 * 16384);
    EXPECT_EQ(recorded->length, recorder.RecordedFrames());
}

TEST_F(RecordingEngineTest, FaultsGiveAMessageAndKeepTheRecording)
{
    // Device 33 is outside the input list, so the start fails with a message.
    gSettings.recordDevice = 33;
    EXPECT_FALSE(recorder.StartRecording(Settings(2, 16)));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], HasSubstr("The Waveform-Device cannot record this format!\nbecause:\n"));
    // The project made for the take stays with its owner.
    recorded.reset(recorder.RecordingProject());
    recorded.reset();
    ClearMessages();

    gSettings.recordDevice = WaveDeviceCount(WaveDirection::Input) - 1;
    SetVirtualDeviceLoss(3);
    ASSERT_TRUE(Start(Settings(2, 16)));
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.Recording() && std::chrono::steady_clock::now() < due)
        recorder.WaitForNotices(std::chrono::milliseconds(20));
    EXPECT_THAT(Messages(), ElementsAre("Recording stopped: the waveform-device is no longer available."));
    // The device is lost after three blocks, and exactly those 3 × 16384 frames are kept.
    EXPECT_EQ(recorder.RecordedFrames(), 3 * 16384);
    EXPECT_EQ(twrtest::ReadTrack(GetTrack(recorded.get(), 1)), Produced({}, 1, 3 * 16384, 16));
}

TEST_F(RecordingEngineTest, AFullDiskEndsAHardDiskRecordingAndKeepsWhatWasWritten)
{
    gSettings.recordBuffer = 4096;
    SetVirtualInputSource({});
    // A file size limit stands in for a full disk: writes past it fail.
    std::optional<twrtest::FileSizeLimit> limit(std::in_place, 5 * 8192);
    const bool started = Start(Settings(1, 16, 2));
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started && recorder.Recording() && std::chrono::steady_clock::now() < due)
        recorder.WaitForNotices(std::chrono::milliseconds(20));
    // The limit is lifted before the checks, so the rest of the test and TearDown run without it.
    limit.reset();
    ASSERT_TRUE(started);
    EXPECT_FALSE(recorder.Recording());
    ASSERT_FALSE(Messages().empty());
    const SampleCount frames = recorder.RecordedFrames();
    // At a recordBuffer of 4096, a 16-bit mono chunk is 8192 bytes or 4096 frames. The 5 ×
    // 8192-byte limit therefore keeps 5 × 4096 = 20480 frames.
    EXPECT_EQ(frames, 5 * 4096);
    EXPECT_EQ(twrtest::ReadTrack(GetTrack(recorded.get(), 0)), Produced({}, 0, frames, 16));
}

} // namespace
} // namespace devicetest
