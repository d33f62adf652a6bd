/*
 * Feeds the format readers files built to trip them up and checks that each is refused with one
 * message, opened without blocking, or measured in full. The hostile inputs are a hundred thousand
 * empty chunks, a zero or negative sample rate, a named pipe or directory in place of a file, and
 * sparse sample data past 2 GiB or past 32-bit frame counts. Readers that could block or loop run
 * inside RunWithWatchdog in a forked child. The child does its own checks and reports 0 or 1
 * through its exit status, since messages gathered in the child never reach the parent. The
 * long-file cases build their headers byte by byte with Bytes and extend the file with
 * resize_file, so no sample data is written.
 */
#include "FormatFixtures.h"

#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/ProjectFile.h"
#include "formats/SampleImport.h"
#include "formats/SndfileImport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>

using namespace twr;

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using fmttest::Wave;
using fmttest::Words;

using testing::ElementsAre;
using testing::HasSubstr;
using twrtest::ReadTrack;
using twrtest::Samples;

// Lies outside every other result of RunWithWatchdog: WEXITSTATUS gives 0 to 255, and a death by
// signal gives 128 plus the signal number.
constexpr int kHung = -1;

// Runs body in a child process and returns its exit status, or kHung when
// it has not finished within the limit (the child is then killed). A
// generous limit: this checks that a reader finishes at all, not its speed.
int RunWithWatchdog(const std::function<int()>& body, std::chrono::seconds limit = std::chrono::seconds(10))
{
    // Flushes stdio buffers before forking; otherwise text still buffered would be copied into the
    // child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // _exit skips atexit handlers and stdio flushing, so the copied test framework state is not
    // torn down a second time in the child; only the low eight bits of body's result survive as
    // the exit status.
    if (child == 0)
        ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polls without blocking every 10 ms so the deadline can be checked; waitpid returns 0 while
    // the child still runs.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // After the kill, the blocking waitpid reaps the child so no zombie stays behind.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return kHung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A signal death maps as a shell reports it: SIGSEGV (11) gives 139, so a crash never reads as
    // status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A form of the given type with count empty chunks in front of its data.
Bytes ChunkBomb(const char* outer, const char* form, int count, bool bigEndian)
{
    // The form body is built first so the outer size can be written as its length.
    Bytes inner;
    inner.Tag(form);
    // An 8SVX form gets a VHDR chunk of 20 zero bytes ahead of the junk.
    if (std::strcmp(form, "8SVX") == 0)
        inner.Tag("VHDR").U32BE(20).Zeros(20);
    // Each empty chunk is a tag plus a zero size, 8 bytes, so 100001 of them put 800008 bytes
    // ahead of the data.
    for (int i = 0; i < count; ++i) {
        inner.Tag("JUNK");
        inner.I32(0);
    }
    // RIFF sizes are little-endian and FORM sizes big-endian, so the flag picks the size writer
    // for both the 4-byte data chunk and the outer size.
    inner.Tag(bigEndian ? "BODY" : "data");
    if (bigEndian)
        inner.U32BE(4);
    else
        inner.I32(4);
    inner.Zeros(4);
    Bytes b;
    b.Tag(outer);
    if (bigEndian)
        b.U32BE(static_cast<std::uint32_t>(inner.Size()));
    else
        b.I32(static_cast<std::int64_t>(inner.Size()));
    return b.Append(inner.Data());
}

class HostileFilesTest : public FormatTest {};

TEST_F(HostileFilesTest, ChunkBombsAreRefusedQuickly)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"bomb.8svx", ChunkBomb("FORM", "8SVX", 100001, true)},
        {"bomb.aiff", ChunkBomb("FORM", "AIFF", 100001, true)},
        {"bomb.wav", ChunkBomb("RIFF", "WAVE", 100001, false)},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(c.name, c.bytes);
        // A reader that walks every chunk slowly or never stops shows up as kHung rather than
        // stalling the suite. The child passes only when no project comes back and exactly one
        // message starting with the damage text was given.
        const int status = RunWithWatchdog([&] {
            ClearMessages();
            ProjectPtr p(ImportSample(path.c_str()));
            const bool said = Messages().size() == 1 && Messages()[0].starts_with("File damaged (more than ");
            return !p && said ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST_F(HostileFilesTest, WaveWithoutSampleRateIsRefused)
{
    // The rate is shown as unsigned in the message: -5 appears as 4294967291.
    for (std::int32_t rate : {0, -5}) {
        ClearMessages();
        const std::string path = WriteFile("norate.wav", Wave(1, 1, rate, 16, Words({1, 2, 3})));
        EXPECT_FALSE(ProjectPtr(ImportSample(path.c_str())));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_THAT(Messages()[0],
                    HasSubstr("Invalid sample rate " + std::to_string(static_cast<std::uint32_t>(rate))));
    }
}

TEST_F(HostileFilesTest, NamedPipesAndDirectoriesAreNotRead)
{
    const std::string fifo = PathOf("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer appears, so the FIFO and the temporary
    // directory are both opened under the watchdog; each must fail with the exact Cannot open
    // message.
    for (const std::string& path : {fifo, TempPath()}) {
        const int status = RunWithWatchdog([&] {
            ClearMessages();
            ProjectPtr p(OpenProjectFile(path.c_str()));
            return !p && Messages() == std::vector<std::string>{"Cannot open File\n " + path + "\n"} ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << path;
    }
}

} // namespace

namespace {

// Sample data of more than 2 GiB (sparse files: nothing is written but the
// header) is counted in full, for RIFF up to 4 GiB and for RF64 beyond.
TEST_F(HostileFilesTest, LongWaveFilesAreMeasuredInFull)
{
    struct Case {
        const char* name;
        bool rf64;
        std::int64_t dataBytes;
    };
    const Case cases[] = {
        {"long.wav", false, 3'000'000'000LL}, // a four-hour 16-bit stereo take at 44.1 kHz is 2.5 GB
        {"longer.wav", true, 6'000'000'000LL},
    };
    for (const Case& c : cases) {
        Bytes b;
        // For RIFF the size field holds 36 plus the data bytes, 3000000036, which still fits 32
        // bits unsigned. RF64 writes 0xFFFFFFFF there and in the data size and gives the real
        // sizes in ds64.
        b.Tag(c.rf64 ? "RF64" : "RIFF").I32(c.rf64 ? 0xFFFFFFFF : 36 + c.dataBytes).Tag("WAVE");
        if (c.rf64) {
            // The 28-byte ds64 body holds three 64-bit values (RIFF size, data size, frame count),
            // each written low word then high word, followed by a zero table length. The RIFF size
            // adds 36 for ds64 itself (8 header plus 28 body); 6000000000 splits into low
            // 0x65A0BC00 and high 1.
            b.Tag("ds64").I32(28);
            b.I32((36 + 36 + c.dataBytes) & 0xFFFFFFFF).I32((36 + 36 + c.dataBytes) >> 32);
            b.I32(c.dataBytes & 0xFFFFFFFF).I32(c.dataBytes >> 32);
            // The frame count is bytes over 4, the block align of 16-bit stereo.
            b.I32((c.dataBytes / 4) & 0xFFFFFFFF).I32((c.dataBytes / 4) >> 32).I32(0);
        }
        b.Tag("fmt ").I32(16).I16(1).I16(2).I32(44100).I32(44100 * 4).I16(4).I16(16);
        b.Tag("data").I32(c.rf64 ? 0xFFFFFFFF : c.dataBytes);
        const std::string path = WriteFile(c.name, b);
        // Extending the file adds zero bytes without writing them, so a multi-gigabyte take costs
        // almost no disk.
        std::filesystem::resize_file(path, b.Size() + static_cast<std::uint64_t>(c.dataBytes));
        std::optional<FileAccess> file = FileAccess::Open(path.c_str(), OpenMode::Existing);
        ASSERT_TRUE(file);
        DetectedHeaders headers;
        EXPECT_EQ(DetectFileKind(*file, path.c_str(), headers), FileKind::Wave) << c.name;
        EXPECT_EQ(headers.dataBytes, c.dataBytes) << c.name;
        // The data starts right behind the written header, so dataStart must equal b.Size().
        EXPECT_EQ(headers.dataStart, static_cast<std::int64_t>(b.Size())) << c.name;
        std::filesystem::remove(path);
    }
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// A Wave64 file (read through libsndfile) of more frames than 32-bit sample
// positions count says so and delivers its beginning, as a long WAV does.
TEST_F(HostileFilesTest, WaveSixtyFourBeyondThirtyTwoBitPositionsKeepsItsBeginning)
{
    // Builds a 16-byte Wave64 identifier from a four-letter tag followed by twelve fixed bytes.
    const auto guid = [](const char* tag, std::initializer_list<std::uint8_t> rest) {
        Bytes b;
        b.Tag(tag);
        for (std::uint8_t v : rest)
            b.U8(v);
        return b;
    };
    const std::initializer_list<std::uint8_t> riffTail{0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6,
                                                       0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    const std::initializer_list<std::uint8_t> waveTail{0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                                       0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    // 2^31 + 1000 = 2147484648 frames, 1001 more than INT32_MAX; at one byte per frame the data
    // chunk holds that many bytes.
    const std::int64_t frames = (std::int64_t{1} << 31) + 1000; // 8-bit mono: one byte each
    Bytes b;
    b.Append(guid("riff", riffTail).Data()).I32(0).I32(0).Append(guid("wave", waveTail).Data());
    // Wave64 chunk sizes count the 24-byte chunk header (16-byte identifier plus 64-bit size),
    // hence 24 + 16 for the 16-byte fmt body and 24 + frames for the data.
    b.Append(guid("fmt ", waveTail).Data()).I32(24 + 16).I32(0);
    b.I16(1).I16(1).I32(44100).I32(44100).I16(1).I16(8);
    b.Append(guid("data", waveTail).Data()).I32((24 + frames) & 0xFFFFFFFF).I32((24 + frames) >> 32);
    const std::string path = WriteFile("long.w64", b);
    std::filesystem::resize_file(path, b.Size() + static_cast<std::uint64_t>(frames));
    SndfileResult result = SndfileResult::NotReadable;
    const std::unique_ptr<SampleSource> source = OpenSndfileSource(path.c_str(), result);
    ASSERT_TRUE(source);
    // The source still opens, with its frame count capped at INT32_MAX and a single Sample file
    // too long message.
    EXPECT_EQ(source->Format().frames, INT32_MAX);
    EXPECT_THAT(Messages(), ElementsAre(HasSubstr("Sample file too long")));
    std::filesystem::remove(path);
}

} // namespace
