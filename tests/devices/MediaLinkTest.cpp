// The media link: MIDI file structure and tempo maps, the position a cursor
// seeks to, the close rules, two links sharing one MIDI file, the FluidSynth
// player following playback on the virtual output, and the hand-over of the
// program-wide link to a recording.
#include "DeviceFixture.h"

#include "devices/MediaLink.h"
#include "devices/MediaSmf.h"
#include "devices/RecordingEngine.h"

#include <fstream>

using namespace twr;

namespace devicetest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends each int as one byte.
void Append(Bytes& out, std::initializer_list<int> bytes)
{
    for (const int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
}

// MIDI variable-length quantity: 7-bit groups, most significant first, with 0x80 set on all but
// the last. For example, 2500 becomes 0x93 0x44.
void AppendVariable(Bytes& out, std::uint32_t value)
{
    Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7)
        groups.insert(groups.begin(), static_cast<std::uint8_t>((value & 0x7F) | 0x80));
    out.insert(out.end(), groups.begin(), groups.end());
}

// Writes the low count bytes of value, big-endian.
void AppendBig(Bytes& out, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A format-0 MIDI file: a tempo, one note held for `ticks`, then the end.
// With 1000 ticks per quarter at 1,000,000 us per quarter a tick is 1 ms.
Bytes MidiFile(std::uint32_t ticks, std::uint32_t ticksPerQuarter = 1000, std::uint32_t microsPerQuarter = 1000000)
{
    // Track events: a tempo meta event, a program change, a note-on, the held delta, the note-off
    // and the end-of-track meta event.
    Bytes track;
    Append(track, {0x00, 0xFF, 0x51, 0x03});
    AppendBig(track, microsPerQuarter, 3);
    Append(track, {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100});
    AppendVariable(track, ticks);
    Append(track, {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    // Header chunk: length 6, format 0, one track, then the ticks per quarter.
    Bytes file{'M', 'T', 'h', 'd'};
    AppendBig(file, 6, 4);
    AppendBig(file, 0, 2);
    AppendBig(file, 1, 2);
    AppendBig(file, ticksPerQuarter, 2);
    Append(file, {'M', 'T', 'r', 'k'});
    // The track chunk's length is the size of the event bytes that follow.
    AppendBig(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// A medium of the test backend: remembers what it was told.
class FakeMedium final : public MediaDevice {
public:
    // Every call is logged as a string into a log the backend owns, so tests can compare call
    // sequences.
    explicit FakeMedium(std::vector<std::string>* log) : m_log(log) {}
    bool Seek(std::int64_t ms) override
    {
        position = ms;
        m_log->push_back("seek " + std::to_string(ms));
        return true;
    }
    bool Cue() override
    {
        m_log->push_back("cue");
        return true;
    }
    bool Play() override
    {
        playing = true;
        m_log->push_back("play");
        return true;
    }
    void Stop() override
    {
        playing = false;
        m_log->push_back("stop");
    }
    void SetRate(double factor) override { m_log->push_back("rate " + std::to_string(factor)); }
    std::int64_t PositionMs() const override { return position; }
    std::int64_t LengthMs() const override { return 60000; }
    bool Playing() const override { return playing; }

    std::int64_t position = 0;
    bool playing = false;

private:
    std::vector<std::string>* m_log;
};

// Stands in for the wave and video player of the windows.
class FakeBackend final : public MediaBackend {
public:
    // Records every path it is asked to open; a path ending in broken.avi fails with an error, and
    // any other path gets a medium that writes to this backend's log.
    std::unique_ptr<MediaDevice> Open(const std::string& path, std::string& error) override
    {
        opened.push_back(path);
        if (path.ends_with("broken.avi")) {
            error = "no decoder";
            return nullptr;
        }
        return std::make_unique<FakeMedium>(&log);
    }
    std::vector<std::string> opened;
    std::vector<std::string> log;
};

class MediaLinkTest : public DeviceTest {
protected:
    // Installs the fake backend and keeps the previous one for TearDown; also resets the
    // program-wide link.
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_previousBackend = SetMediaBackend(&backend);
        gProgramMediaLink = {};
    }
    void TearDown() override
    {
        // Closes all media while the fake backend is still installed, then restores the previous
        // backend.
        CloseAllMedia();
        gProgramMediaLink = {};
        SetMediaBackend(m_previousBackend);
        DeviceTest::TearDown();
    }

    std::string WriteFile(const char* name, const Bytes& bytes) const
    {
        const std::string path = TempPath() + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string WaveFile() const { return WriteFile("take.wav", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}); }

    // Sets the link file and flags on the project; by default the link plays always.
    static void Link(Project* project, const std::string& path, std::int32_t flags = kMediaPlayAlways)
    {
        CopyToField(project->mediaLinkFile, path);
        project->mediaLinkFlags = flags;
    }
    // A physical project of 88200 frames linked to path.
    ProjectPtr LinkedProject(const std::string& path, std::int32_t length = 88200)
    {
        ProjectPtr project = Physical(length);
        Link(project.get(), path);
        return project;
    }

    FakeBackend backend;

private:
    MediaBackend* m_previousBackend = nullptr;
};

TEST(SmfTempoMapTest, TicksAndMillisecondsFollowTheTempoChanges)
{
    // 96 ticks per quarter; 120 BPM, from tick 192 on 60 BPM.
    SmfTempoMap map;
    // 96 ticks per quarter. At 500000 µs per quarter, 96 ticks take 500 ms; from tick 192 a
    // quarter takes 1000 ms, so tick 288 is 1000 + 1000 = 2000 ms.
    map.ticksPerQuarter = 96;
    map.tempi = {{0, 500000}, {192, 1000000}};
    const std::pair<std::int64_t, std::int64_t> ticksAndMs[] = {{0, 0}, {96, 500}, {192, 1000}, {288, 2000}};
    for (const auto& [tick, ms] : ticksAndMs) {
        EXPECT_EQ(map.TickToMs(tick), ms) << tick;
        // Each pair must convert in both directions.
        EXPECT_EQ(map.MsToTick(ms), tick) << ms;
    }
}

TEST(SmfTempoMapTest, AWholeFileGivesItsLengthAndTempo)
{
    SmfTempoMap map;
    std::string error;
    // 480 ticks per quarter at 250000 µs per quarter, holding the note for 2500 ticks.
    ASSERT_TRUE(ReadSmfTempoMap(MidiFile(2500, 480, 250000), map, error)) << error;
    EXPECT_EQ(map.ticksPerQuarter, 480);
    EXPECT_EQ(map.lastTick, 2500);
    // 2500 × 250 / 480 = 1302 ms after integer division.
    EXPECT_EQ(map.LengthMs(), 2500 * 250 / 480);
}

TEST(SmfTempoMapTest, MalformedFilesAreRefusedWithAReason)
{
    const Bytes good = MidiFile(100);
    // Copies the good file with one byte replaced.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", Bytes{}},
        {"header only", Bytes(good.begin(), good.begin() + 14)},
        {"track cut short", Bytes(good.begin(), good.end() - 3)},
        {"SMPTE division", changed(12, 0xE7)},
        {"no tracks", changed(11, 0)},
        {"format 3", changed(9, 3)},
        {"data before any status",
         [&] {
             Bytes b = good;
             // Byte 22 is the first event, right after the 14-byte header and the 8-byte track
             // chunk header.
             b[22] = 0x00; // first event: delta 0, then a data byte
             b[23] = 0x10;
             return b;
         }()},
    };
    for (const auto& [what, bytes] : cases) {
        SmfTempoMap map;
        std::string error;
        EXPECT_FALSE(ReadSmfTempoMap(bytes, map, error)) << what;
        // Every refusal must come with a reason.
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST_F(MediaLinkTest, ACursorAtZeroWithAnOffsetOfOneSecondSeeksTo1001Ms)
{
    ProjectPtr project = LinkedProject(WaveFile());
    // An offset of 44100 frames; in the results below it shows as 1000 ms on top of the cursor's
    // position.
    project->mediaLinkValue = 44100;
    std::string error;
    ASSERT_TRUE(OpenMediaLink(project.get(), error)) << error;
    EXPECT_TRUE(project->mediaLinkFlags & kMediaOpen);
    EXPECT_NE(project->mediaLinkDevice, 0);

    // The cursor at 22050 adds 500 ms to the 1001 of cursor 0, giving 1501; a cursor at the end
    // and no range both seek like cursor 0.
    const std::pair<SampleIndex, std::int64_t> cursorsAndSeeks[] = {
        {0, 1001},
        {22050, 1501},
        {88200, 1001}, // at the end: taken as 0
        {-1, 1001},    // no range
    };
    for (const auto& [cursor, seek] : cursorsAndSeeks) {
        SetRange(project.get(), cursor, cursor);
        FollowMediaPosition(project.get());
        EXPECT_EQ(MediaLinkDevice(project.get())->PositionMs(), seek) << cursor;
    }
    // A range follows its smaller border.
    SetRange(project.get(), 44100, 11025);
    FollowMediaPosition(project.get());
    // The smaller border 11025 adds 250 ms: 1001 + 250 = 1251.
    EXPECT_EQ(MediaLinkDevice(project.get())->PositionMs(), 1251);
}

TEST_F(MediaLinkTest, CursorsMoveOnlyAnOpenMediumThatPlaysAlways)
{
    ProjectPtr project = LinkedProject(WaveFile());
    SetRange(project.get(), 4410, 4410);
    FollowMediaPosition(project.get()); // not open: nothing is opened
    EXPECT_EQ(OpenMediaCount(), 0);

    std::string error;
    ASSERT_TRUE(OpenMediaLink(project.get(), error));
    // Without play always, a cursor move must not reach the medium at all, so the log stays empty.
    project->mediaLinkFlags &= ~kMediaPlayAlways;
    backend.log.clear();
    FollowMediaPosition(project.get());
    EXPECT_THAT(backend.log, ::testing::IsEmpty());
}

TEST_F(MediaLinkTest, CloseRulesClearTheDeviceAndTheOpenBit)
{
    ProjectPtr project = LinkedProject(WaveFile());
    std::string error;
    ASSERT_TRUE(OpenMediaLink(project.get(), error));
    // Must drop the medium, clear the device and clear the open bit.
    CloseMediaLinkIfOpen(project.get());
    EXPECT_EQ(OpenMediaCount(), 0);
    EXPECT_EQ(project->mediaLinkDevice, 0);
    EXPECT_FALSE(project->mediaLinkFlags & kMediaOpen);

    // Freeing the project closes its medium.
    ASSERT_TRUE(OpenMediaLink(project.get(), error));
    // Freeing the project closes its medium.
    project.reset();
    EXPECT_EQ(OpenMediaCount(), 0);

    // A stale open bit from a file opens nothing and is cleared on open.
    ProjectPtr loaded = LinkedProject(WaveFile());
    loaded->mediaLinkFlags |= kMediaOpen;
    // The open bit alone is not enough: with no device the link does not count as open.
    EXPECT_FALSE(MediaLinkIsOpen(loaded.get()));
    ASSERT_TRUE(OpenMediaLink(loaded.get(), error));
    EXPECT_EQ(OpenMediaCount(), 1);
}

TEST_F(MediaLinkTest, LoadAlwaysNewClosesAfterTheTestAndTheNextTestOpensAgain)
{
    ProjectPtr project = LinkedProject(WaveFile());
    std::string error;
    ASSERT_TRUE(StartMediaTest(project.get(), error));
    // A test sets the rate, seeks, cues and plays, in that order.
    EXPECT_THAT(backend.log, ::testing::ElementsAre("rate 1.000000", "seek 1", "cue", "play"));
    EndMediaTest(project.get());
    EXPECT_EQ(OpenMediaCount(), 1); // without the flag the medium stays open

    project->mediaLinkFlags |= kMediaLoadNew;
    // With load-new set, ending the test closes the medium and clears the open bit.
    EndMediaTest(project.get());
    EXPECT_EQ(OpenMediaCount(), 0);
    EXPECT_FALSE(project->mediaLinkFlags & kMediaOpen);
    ASSERT_TRUE(StartMediaTest(project.get(), error));
    // The backend opened the file a second time, so the next test really reopened it.
    EXPECT_EQ(backend.opened.size(), 2u);
    EXPECT_TRUE(MediaLinkDevice(project.get())->Playing());
}

TEST_F(MediaLinkTest, AMediumThatCannotBeOpenedLeavesTheLinkClosed)
{
    const std::string broken = WriteFile("broken.avi", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4});
    const std::string missing = TempPath() + "/missing.mid";
    const std::string bad = WriteFile("bad.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 'g', 'a', 'r', 'b', 'a', 'g'});
    const std::string directory = TempPath();
    // A file the backend cannot decode, a missing file, a malformed MIDI file, a directory and an
    // empty path.
    const std::string cases[] = {broken, missing, bad, directory, ""};
    for (const std::string& path : cases) {
        ProjectPtr project = LinkedProject(path);
        std::string error;
        EXPECT_FALSE(StartMediaTest(project.get(), error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_FALSE(project->mediaLinkFlags & kMediaOpen) << path;
        EXPECT_EQ(project->mediaLinkDevice, 0) << path;
        // Seeks and plays of a closed link are skipped.
        FollowMediaPosition(project.get());
        PlayMediaLink(project.get());
    }
    EXPECT_EQ(OpenMediaCount(), 0);
    // Failures are reported through the error string, not as messages.
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(MediaLinkTest, WithoutAWaveAndVideoPlayerSuchFilesCannotBeOpened)
{
    // No backend is installed; TearDown restores the previous one.
    SetMediaBackend(nullptr);
    ProjectPtr project = LinkedProject(WaveFile());
    std::string error;
    EXPECT_FALSE(OpenMediaLink(project.get(), error));
    EXPECT_EQ(error, "no player for this kind of file is installed");
}

TEST_F(MediaLinkTest, OpeningTheSecondLinkOfAMidiFileClosesTheFirst)
{
    const std::string song = WriteFile("song.mid", MidiFile(10000));
    ProjectPtr first = LinkedProject(song);
    ProjectPtr second = LinkedProject(song);
    std::string error;
    ASSERT_TRUE(OpenMediaLink(first.get(), error)) << error;
    ASSERT_TRUE(OpenMediaLink(second.get(), error)) << error;
    // Opening the second link must close the first and clear its device and open bit.
    EXPECT_FALSE(first->mediaLinkFlags & kMediaOpen);
    EXPECT_EQ(first->mediaLinkDevice, 0);
    EXPECT_TRUE(MediaLinkIsOpen(second.get()));
    EXPECT_EQ(OpenMediaCount(), 1);

    // The sequencer holds one file: another file cannot take it from an
    // open link.
    ProjectPtr other = LinkedProject(WriteFile("other.mid", MidiFile(500)));
    // A different MIDI file is refused while the sequencer holds the open link's file.
    EXPECT_FALSE(OpenMediaLink(other.get(), error));
    EXPECT_EQ(error, "the MIDI sequencer is playing another file");
    EXPECT_TRUE(MediaLinkIsOpen(second.get()));
}

TEST_F(MediaLinkTest, PlaybackStartsTheMidiPlayerAtThePlayPositionAndStopsItWithTheProject)
{
    SetVirtualDevicePace(5);
    ProjectPtr project = LinkedProject(WriteFile("song.mid", MidiFile(60000)));
    SetRange(project.get(), 22050, 22050); // plays [0.5 s, 2 s)
    PlaybackEngine engine;
    ASSERT_TRUE(engine.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
    ASSERT_TRUE(engine.PlayOnce(project.get()));

    MediaDevice* player = MediaLinkDevice(project.get());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsSequencer());
    EXPECT_TRUE(player->Playing());
    const std::int64_t atStart = player->PositionMs();
    EXPECT_GE(atStart, 501);
    // The player starts at 501 ms for the cursor at 22050; the 1000 ms allowance covers blocks
    // queued ahead.
    EXPECT_LT(atStart, 501 + 1000);

    RunToEnd(engine);
    EXPECT_FALSE(player->Playing());
    const std::int64_t atEnd = player->PositionMs();
    // The medium ran along with the 1.5 s that played, give or take the
    // blocks queued ahead on either device.
    EXPECT_GT(atEnd, 501 + 700);
    EXPECT_LT(atEnd, 501 + 1500 + 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The position does not move after playback ends, so the player really stopped.
    EXPECT_EQ(player->PositionMs(), atEnd);
    engine.CloseDevice();
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(MediaLinkTest, PlaybackPlaysTheLinkAtItsFactorAndClosesALoadNewMedium)
{
    // 4410 frames, factor 2 and an offset of 441 frames.
    ProjectPtr project = LinkedProject(WaveFile(), 4410);
    project->mediaLinkFlags |= kMediaLoadNew;
    project->mediaLinkFactor = 2.0;
    project->mediaLinkValue = 441;
    PlaybackEngine engine;
    ASSERT_TRUE(engine.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
    ASSERT_TRUE(engine.PlayOnce(project.get()));
    RunToEnd(engine);
    // During playback there is no cue: rate, seek, play, then stop at the end; the offset of 441
    // frames shows as seek 11. Load-new then closes the medium.
    EXPECT_THAT(backend.log, ::testing::ElementsAre("rate 2.000000", "seek 11", "play", "stop"));
    EXPECT_EQ(OpenMediaCount(), 0);

    // An unlinked medium (play always off) stays silent.
    backend.log.clear();
    project->mediaLinkFlags = 0;
    ASSERT_TRUE(engine.PlayOnce(project.get()));
    RunToEnd(engine);
    EXPECT_THAT(backend.log, ::testing::IsEmpty());
}

// A loop coming round takes the medium back with the project, and a speed
// change while playing reaches it, on top of its own factor.
TEST_F(MediaLinkTest, TheMediumFollowsALoopBackAndASpeedChange)
{
    SetVirtualDevicePace(20);
    ProjectPtr project = LinkedProject(WaveFile(), 88200);
    project->mediaLinkFactor = 2.0;
    project->sampleRate = 44100;
    // 4410 frames, a loop of 0.1 s.
    SetRange(project.get(), 44100, 48510); // a loop of 0.1 s from 1 s on
    PlaybackEngine engine;
    ASSERT_TRUE(engine.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
    ASSERT_TRUE(engine.PlayLoop(project.get()));
    // Waits for eight more blocks, so the loop comes round several times before the speed changes.
    const std::int64_t blocks = engine.BlocksQueued() + 8;
    while (engine.BlocksQueued() < blocks)
        ASSERT_TRUE(engine.WaitForNotices(std::chrono::milliseconds(200)));
    // Half speed: the medium's rate becomes 2 × 0.5 = 1.
    engine.SetSpeed(22050);
    engine.Stop();
    RunToEnd(engine);

    const std::vector<std::string>& log = backend.log;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "rate 2.000000");
    // The loop starts at 44100 frames, which shows as seek 1001.
    EXPECT_EQ(log[1], "seek 1001") << "the loop's start";
    EXPECT_EQ(log[2], "play");
    std::vector<std::int64_t> backTo;
    for (std::size_t i = 3; i < log.size(); ++i)
        if (log[i].starts_with("seek ")) {
            backTo.push_back(std::stoll(log[i].substr(5)));
            // Every seek back must be followed straight away by play.
            EXPECT_EQ(log[i + 1], "play") << "after " << log[i];
        }
    ASSERT_GE(backTo.size(), 4u) << "nearly every block holds the turn of a loop of 0.1 s";
    for (const std::int64_t ms : backTo) {
        EXPECT_GE(ms, 1001);
        // Every seek back lands within the loop's 100 ms, between 1001 and 1101.
        EXPECT_LE(ms, 1101);
    }
    EXPECT_THAT(log, ::testing::Contains("rate 1.000000")) << "half speed on top of the factor 2";
    EXPECT_EQ(log.back(), "stop");
    engine.CloseDevice();
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(MediaLinkTest, ARecordingTakesOverTheProgramWideLink)
{
    const std::string path = WaveFile();
    CopyToField(gProgramMediaLink.file, path);
    gProgramMediaLink.flags = kMediaPlayAlways | kMediaLoadNew;
    gProgramMediaLink.offset = 1234;
    std::string error;
    // A null project opens the program-wide link.
    ASSERT_TRUE(OpenMediaLink(nullptr, error));

    PlaybackEngine playback;
    ASSERT_TRUE(playback.AllocateBuffers(PlaybackEngine::WantedBufferFrames()));
    RecordingEngine recorder(playback);
    RecordSettings settings;
    settings.channels = 1;
    settings.directory = TempPath();
    ASSERT_TRUE(recorder.StartRecording(settings));
    ProjectPtr recorded(recorder.RecordingProject());
    // Starting the recording only plays the already open medium: no seek and no cue.
    EXPECT_THAT(backend.log, ::testing::ElementsAre("play"));
    recorder.StopRecording();

    // Stopping the recording stops the medium and, with load-new set, closes it.
    EXPECT_THAT(backend.log, ::testing::ElementsAre("play", "stop"));
    EXPECT_EQ(OpenMediaCount(), 0);
    EXPECT_FALSE(gProgramMediaLink.flags & kMediaOpen);
    EXPECT_STREQ(recorded->mediaLinkFile, path.c_str());
    // The recorded project takes over the file, the flags without the open bit, and the offset as
    // its link value.
    EXPECT_EQ(recorded->mediaLinkFlags, kMediaPlayAlways | kMediaLoadNew);
    EXPECT_EQ(recorded->mediaLinkValue, 1234);
    EXPECT_TRUE(recorded->playModeFlags & kPlayOnceFlag);
}

} // namespace
} // namespace devicetest
