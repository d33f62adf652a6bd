/*
 * Checks the convert command from the outside by running the tool on files written into the
 * fixture's folder. The first test sends a WAV file through a RAM project and an HD project and
 * back to WAV, and checks that the samples survive and that failures get the right exit status.
 * Projects that loaded with errors, --no-clobber and a sparse RF64 take of more than 2 GiB each
 * get a suite of their own. A FLAC file damaged in its middle, made with sox, is also checked.
 * Only the fixture's Write, Path, Dir and Run helpers are shared between the suites.
 */
#include "FileCommandFixture.h"

#include <cstdlib>
#include <fstream>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

class ConvertCommandTest : public FileCommandTest {};

TEST_F(ConvertCommandTest, WaveThroughEveryNativeFormatAndBack)
{
    std::vector<std::int16_t> frames;
    // The values change with every sample, so a lost or shifted byte in the round trip changes the
    // compared bytes.
    for (int i = 0; i < 70000; ++i)
        frames.push_back(static_cast<std::int16_t>(i * 7 - 20000));
    const std::string wav = Write("in.wav", WaveBytes(2, 44100, frames));
    ASSERT_EQ(Run({"convert", wav, Path("a.rap")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", Path("a.rap"), Path("b.HDP")}).exitCode, 0);
    // Writing the HD project must also create the companion file b.S1° beside b.HDP.
    EXPECT_TRUE(std::filesystem::exists(Path("b.S1°")));
    const tooltest::ToolResult back = Run({"convert", Path("b.HDP"), Path("out.wav")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    const std::string original = tooltest::ReadWholeFile(wav);
    const std::string result = tooltest::ReadWholeFile(Path("out.wav"));
    ASSERT_GT(result.size(), original.size());
    // Only the sample bytes are compared: the last 140000 bytes of the result (70000 values of 2
    // bytes) against the input after its 44-byte header. The result's header may be larger, as the
    // check above allows.
    EXPECT_EQ(result.substr(result.size() - frames.size() * 2), original.substr(44)) << "same samples";
    EXPECT_EQ(back.err, "");
}

TEST_F(ConvertCommandTest, FailuresExitNonZeroWithTheirMessage)
{
    // Three channels are refused at export time, so nothing is written.
    const std::string wav = Write("in.wav", WaveBytes(3, 8000, {1, 2, 3, 4, 5, 6}));
    const tooltest::ToolResult refused = Run({"convert", wav, Path("out.wav")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("Export only with Mono- or Stereo-projects"));
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));
    // An unknown extension is an argument error (2); a folder that does not exist is a failure
    // while running (1).
    EXPECT_EQ(Run({"convert", wav, Path("out.xyz")}).exitCode, 2);
    EXPECT_EQ(Run({"convert", wav, Path("no/dir/x.rap")}).exitCode, 1);
    const tooltest::ToolResult notVirtual = Run({"convert", wav, Path("x.vip")});
    EXPECT_EQ(notVirtual.exitCode, 1);
    EXPECT_THAT(notVirtual.err, HasSubstr("only available with virtual projects"));
    EXPECT_EQ(Run({"convert", wav}).exitCode, 2);
}

} // namespace

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

class ConvertSafetyTest : public FileCommandTest {
protected:
    // A RAM and an HD project of the same samples, each with its last bytes
    // (the settings block) cut off, and a virtual project whose source is
    // missing.
    std::vector<std::string> DamagedInputs()
    {
        // 300 samples of the same value. Cutting 10 bytes off each project below damages its end
        // while the samples stay readable.
        const std::string wav = Write("in.wav", WaveBytes(1, 8000, std::vector<std::int16_t>(300, 7)));
        EXPECT_EQ(Run({"convert", wav, Path("cut.rap")}).exitCode, 0);
        EXPECT_EQ(Run({"convert", wav, Path("cut.hdp")}).exitCode, 0);
        for (const char* name : {"cut.rap", "cut.hdp"})
            std::filesystem::resize_file(Path(name), std::filesystem::file_size(Path(name)) - 10);
        // The third input is a virtual project whose source file is not there.
        return {Path("cut.rap"), Path("cut.hdp"), Write("song.vip", filetest::OneObjectVipBytes())};
    }
};

// Converting a project that lost something on loading would make the loss
// permanent, in place even in the only copy: refused unless forced.
TEST_F(ConvertSafetyTest, ProjectsLoadedWithErrorsAreNotWrittenUnlessForced)
{
    for (const std::string& in : DamagedInputs()) {
        const std::string before = tooltest::ReadWholeFile(in);
        const tooltest::ToolResult inPlace = Run({"convert", in, in});
        EXPECT_EQ(inPlace.exitCode, 1) << in;
        EXPECT_THAT(inPlace.err, HasSubstr("was loaded with errors")) << in;
        EXPECT_THAT(inPlace.err, HasSubstr("--force")) << in;
        EXPECT_EQ(tooltest::ReadWholeFile(in), before) << in;
        // The copy's name gets "-copy" before the last four characters: cut.rap becomes
        // cut-copy.rap and song.vip becomes song-copy.vip.
        const std::string copy = in.substr(0, in.size() - 4) + "-copy" + in.substr(in.size() - 4);
        EXPECT_EQ(Run({"convert", in, copy}).exitCode, 1) << in;
        EXPECT_FALSE(std::filesystem::exists(copy)) << in;
        const tooltest::ToolResult forced = Run({"convert", "--force", in, copy});
        EXPECT_EQ(forced.exitCode, 0) << in << forced.err;
        EXPECT_TRUE(std::filesystem::exists(copy)) << in;
    }
    // The forced copy of the virtual project keeps its object without sound.
    const tooltest::ToolResult info = Run({"info", Path("song-copy.vip")});
    // The forced copy keeps the object's name and source even though the source is still missing.
    EXPECT_THAT(info.out, HasSubstr("\"name\": \"Hook\""));
    EXPECT_THAT(info.out, HasSubstr("\"source\": \"loop.rap\""));
    EXPECT_THAT(info.out, HasSubstr("\"source_missing\": true"));
}

TEST_F(ConvertSafetyTest, NoClobberKeepsAnExistingFileOfAnotherProject)
{
    const std::string wav = Write("in.wav", WaveBytes(1, 8000, {1, 2, 3, 4}));
    const std::string other = Write("other.rap", "not this project");
    const tooltest::ToolResult refused = Run({"convert", "--no-clobber", wav, other});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("exists already"));
    EXPECT_EQ(tooltest::ReadWholeFile(other), "not this project");
    EXPECT_EQ(Run({"convert", "--no-clobber", wav, Path("new.rap")}).exitCode, 0);
    // Naming its own file as the output is not a clobber, so --no-clobber lets it through.
    EXPECT_EQ(Run({"convert", "--no-clobber", Path("new.rap"), Path("new.rap")}).exitCode, 0) << "its own file";
    EXPECT_EQ(Run({"convert", wav, other}).exitCode, 0) << "replaced when not asked to keep it";
    EXPECT_NE(tooltest::ReadWholeFile(other), "not this project");
}

} // namespace

namespace {

using filetest::FileCommandTest;

#if defined(__SANITIZE_ADDRESS__)
// With AddressSanitizer (GCC defines __SANITIZE_ADDRESS__, Clang reports it through __has_feature)
// the limit is 512 MiB instead of 64 MiB.
constexpr long kStreamingLimitKiB = 512 * 1024; // the sanitizer's shadow memory comes on top
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long kStreamingLimitKiB = 512 * 1024;
#else
constexpr long kStreamingLimitKiB = 64 * 1024;
#endif
#else
constexpr long kStreamingLimitKiB = 64 * 1024;
#endif

// An RF64 take of more than 2 GiB of samples becomes an HD project in full,
// through a fixed amount of memory. The input is sparse (only its header and
// its last frame are written), so the test spends its time writing the
// project's 2 GiB, not the input's.
class ConvertStreamingTest : public FileCommandTest {};

TEST_F(ConvertStreamingTest, LongTakesConvertToHdInFullThroughLittleMemory)
{
    const std::int64_t frames = (std::int64_t{1} << 29) + 1000; // 16-bit stereo: 2 GiB + 4000 bytes
    const std::int64_t dataBytes = frames * 4;
    std::string header = "RF64";
    // Appends v as four bytes, lowest byte first, the byte order that RIFF uses.
    auto u32 = [&](std::uint64_t v) {
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u64 = [&](std::uint64_t v) {
        u32(v & 0xFFFFFFFFu);
        u32(v >> 32);
    };
    // In RF64 the 32-bit RIFF size is all ones; the real sizes are in the ds64 chunk that follows.
    u32(0xFFFFFFFFu);
    header += "WAVEds64";
    // ds64 holds the RIFF size, the data size and the sample count (8 bytes each) plus a table
    // length (4 bytes): 28.
    u32(28);
    // The RIFF size counts "WAVE" (4), ds64 with its header (8 + 28 = 36), fmt with its header (8
    // + 16 = 24), the data header (8) and the samples.
    u64(static_cast<std::uint64_t>(4 + 36 + 24 + 8 + dataBytes));
    u64(static_cast<std::uint64_t>(dataBytes));
    u64(static_cast<std::uint64_t>(frames));
    u32(0);
    header += "fmt ";
    u32(16);
    // Format tag 1 (PCM) and 2 channels, each as a 16-bit little-endian value.
    for (std::uint32_t v : {1u, 2u})
        header.append({static_cast<char>(v), 0});
    u32(44100);
    u32(44100 * 4);
    // Block align 4 (two 16-bit samples per frame), then 16 bits per sample.
    header.append({4, 0, 16, 0});
    header += "data";
    u32(0xFFFFFFFFu);
    const std::string in = Write("take.wav", header);
    // Growing the file without writing leaves every sample before the last frame as zeros, without
    // writing them, and the last 4 bytes are appended below.
    std::filesystem::resize_file(in, header.size() + static_cast<std::uintmax_t>(dataBytes - 4));
    {
        std::ofstream last(in, std::ios::binary | std::ios::app);
        last.write("\x34\x12\xCC\xED", 4); // 0x1234 left, -0x1234 right
    }

    const tooltest::ToolResult converted = Run({"convert", in, Path("take.hdp")});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    // The peak resident memory of the conversion must stay below the limit, even though the
    // project written is over 2 GiB.
    EXPECT_LT(converted.peakResidentKiB, kStreamingLimitKiB) << "memory must not grow with the length";
    // The left track's file holds one 16-bit value per frame, 2 bytes times the frame count, so no
    // frame was dropped.
    EXPECT_EQ(std::filesystem::file_size(Path("take.S0°")), static_cast<std::uintmax_t>(frames * 2));

    const tooltest::ToolResult info = Run({"info", Path("take.hdp")});
    EXPECT_THAT(info.out, testing::HasSubstr("\"length\": " + std::to_string(frames)));
    const std::string lastFrame = std::to_string(frames - 1);
    const tooltest::ToolResult right =
        Run({"samples", Path("take.hdp"), "--track", "1", "--start", lastFrame, "--count", "1"});
    // -0x1234 is -4660, the right-hand value of the last frame written above.
    EXPECT_THAT(right.out, testing::HasSubstr("-4660")) << right.out;
    // The project's files are removed so their 2 GiB does not stay on disk after the test.
    for (const char* name : {"take.hdp", "take.S0°", "take.S1°", "take.H0°", "take.H1°"})
        std::filesystem::remove(Path(name));
}

} // namespace

namespace {

using filetest::FileCommandTest;
using testing::HasSubstr;

class DamagedSampleCommandTest : public FileCommandTest {};

// A sample file that could only be read in part is a project loaded with
// errors: convert and render refuse it unless forced.
TEST_F(DamagedSampleCommandTest, ADamagedFlacFileIsReportedAndNotWrittenUnlessForced)
{
    // sox makes 10 seconds of a mono 16-bit sine sweep at 44100 Hz, which is 441000 samples.
    ASSERT_EQ(std::system(("sox -D -n -r 44100 -c 1 -b 16 '" + Path("take.flac") +
                           "' synth 10 sine 300-3000 gain -3 2> /dev/null")
                              .c_str()),
              0)
        << "sox is not installed (scripts/install-deps.sh installs it)";
    std::string bytes = tooltest::ReadWholeFile(Path("take.flac"));
    // 4000 zero bytes in the middle of the file break the FLAC stream there, but the file still
    // opens.
    bytes.replace(bytes.size() / 2, 4000, std::string(4000, '\0'));
    const std::string damaged = Write("damaged.flac", bytes);
    // Each output format goes through the same refusal and then a forced write.
    for (const char* out : {"out.rap", "out.hdp", "out.wav"}) {
        const tooltest::ToolResult refused = Run({"convert", damaged, Path(out)});
        EXPECT_EQ(refused.exitCode, 1) << out;
        EXPECT_THAT(refused.err, HasSubstr("Decoding error in File " + damaged + " at sample ")) << out;
        EXPECT_THAT(refused.err, HasSubstr("was loaded with errors")) << out;
        EXPECT_FALSE(std::filesystem::exists(Path(out))) << out;
        const tooltest::ToolResult forced = Run({"convert", "--force", damaged, Path(out)});
        EXPECT_EQ(forced.exitCode, 0) << out << forced.err;
        EXPECT_TRUE(std::filesystem::exists(Path(out))) << out;
    }
    // render has no --force here, so it refuses the damaged file and writes no WAV.
    EXPECT_EQ(Run({"render", damaged, Path("render.wav")}).exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(Path("render.wav")));
    const tooltest::ToolResult info = Run({"info", Path("out.rap")});
    // The forced RAM project keeps the full 441000 samples (10 s × 44100), including the part that
    // could not be decoded.
    EXPECT_THAT(info.out, HasSubstr("\"length\": 441000"));
}

} // namespace
