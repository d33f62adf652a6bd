#include "FileCommandFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

#if defined(__SANITIZE_ADDRESS__)
#define TWR_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWR_TEST_ADDRESS_SANITIZER 1
#endif
#endif

// The sanitizer reserves terabytes of address space for its shadow memory,
// so a limit on the address space stops such a build before it starts: it
// is measured by its peak resident memory alone, with its own overhead.
#ifdef TWR_TEST_ADDRESS_SANITIZER
constexpr bool kAddressLimits = false;
constexpr long kFlatLimitKiB = 512 * 1024;
#else
constexpr bool kAddressLimits = true;
constexpr long kFlatLimitKiB = 64 * 1024;
#endif

class MemoryLimitTest : public FileCommandTest {
protected:
    // A stereo WAV of seconds at 44.1 kHz: a tone on the left, its inverse on
    // the right.
    std::string MakeWave(const std::string& name, int seconds) const
    {
        const std::int32_t frames = seconds * 44100;
        std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
        for (std::int32_t i = 0; i < frames; ++i) {
            const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.0627));
            samples[2 * static_cast<std::size_t>(i)] = v;
            samples[2 * static_cast<std::size_t>(i) + 1] = static_cast<std::int16_t>(-v);
        }
        return Write(name, WaveBytes(2, 44100, samples));
    }
    // twrtool with the arguments, its address space limited to limitKiB
    // where the build allows it.
    tooltest::ToolResult RunLimited(long limitKiB, const std::vector<std::string>& args) const
    {
        std::vector<std::string> shellArgs = {
            "-c",
            kAddressLimits ? "ulimit -v " + std::to_string(limitKiB) + " && exec \"$0\" \"$@\"" : "exec \"$0\" \"$@\"",
            tooltest::ToolPath()};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        return tooltest::RunProgram("/bin/sh", shellArgs, {{"HOME", Dir("home")}, {"XDG_CONFIG_HOME", Dir("config")}});
    }
};

// Resampling an HD project by 8 streams through its block files: the
// result (170 MB here) is written to new working files a piece at a time,
// so an address space of 128 MB, less than the result alone, is plenty.
TEST_F(MemoryLimitTest, HdResamplingStreamsThroughLittleMemory)
{
    const std::string wav = MakeWave("long.wav", 120);
    const std::string project = Dir("hd") + "/Long.hdp";
    ASSERT_EQ(Run({"convert", wav, project}).exitCode, 0);
    const std::string savedTrack = tooltest::ReadWholeFile(Dir("hd") + "/Long.S0°");
    const tooltest::ToolResult r = RunLimited(128 * 1024, {"apply", project, "resample", "--set", "ResaFaktor=8",
                                                           "--set", "ResaAlgorithmus=1", "--out", Path("big.hdp")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.out, HasSubstr("\"length\": 42336000"));
    EXPECT_LT(r.peakResidentKiB, kFlatLimitKiB) << "memory must not grow with the length";
    EXPECT_EQ(tooltest::ReadWholeFile(Dir("hd") + "/Long.S0°"), savedTrack) << "the project itself is not written";
    EXPECT_EQ(std::filesystem::file_size(Path("big.S1°")), std::uintmax_t{42336000} * 2);

    // The tone itself came through: in the middle of the result the right
    // track is still the left one inverted, at the tone's level.
    std::vector<std::vector<long>> tracks;
    for (const char* track : {"0", "1"}) {
        const tooltest::ToolResult printed =
            Run({"samples", Path("big.hdp"), "--track", track, "--start", "21168000", "--count", "2000"});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        std::istringstream lines(printed.out);
        tracks.emplace_back(std::istream_iterator<long>(lines), std::istream_iterator<long>());
        ASSERT_EQ(tracks.back().size(), 2000u);
    }
    long peak = 0;
    for (std::size_t i = 0; i < 2000; ++i) {
        EXPECT_EQ(tracks[1][i], -tracks[0][i]) << i;
        peak = std::max(peak, std::abs(tracks[0][i]));
    }
    EXPECT_NEAR(peak, 8000, 200);
}

#ifndef TWR_TEST_ADDRESS_SANITIZER
// A RAM result is held in memory: when it cannot fit into what the address
// space limit leaves, resampling and pasting are refused with the
// allocation's message before they start, and the project stays as it was.
// The same steps with a result that fits go through under the same limit.
TEST_F(MemoryLimitTest, RamResultsBeyondTheAddressSpaceLimitAreRefusedFirst)
{
    const std::string wav = MakeWave("r.wav", 60);
    const std::string project = Dir("ram") + "/R.rap";
    ASSERT_EQ(Run({"convert", wav, project}).exitCode, 0);
    // An HD clip of eight minutes, made by resampling an HD copy.
    ASSERT_EQ(Run({"convert", wav, Dir("hd") + "/C.hdp"}).exitCode, 0);
    ASSERT_EQ(Run({"apply", Dir("hd") + "/C.hdp", "resample", "--set", "ResaFaktor=8", "--set", "ResaAlgorithmus=1",
                   "--out", Dir("hd") + "/C.hdp"})
                  .exitCode,
              0);
    const std::string before = tooltest::ReadWholeFile(project);

    struct Case {
        const char* what;
        std::vector<std::string> steps;
        const char* fitting; // the length after the step that fits
    };
    const std::vector<Case> cases = {
        {"resample by 8", {"resample", "--set", "ResaFaktor=8", "--set", "ResaAlgorithmus=1"}, nullptr},
        {"resample by 0.5", {"resample", "--set", "ResaFaktor=0.5", "--set", "ResaAlgorithmus=1"}, "1323000"},
        {"paste eight minutes", {"range=100:100", "insert", "--clip", Dir("hd") + "/C.hdp"}, nullptr},
        {"paste one minute", {"range=100:100", "insert", "--clip", project}, "5292000"},
    };
    constexpr long kLimitKiB = 128 * 1024;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"apply", project};
        args.insert(args.end(), c.steps.begin(), c.steps.end());
        if (!c.fitting) {
            args.insert(args.end(), {"--out", project});
            const tooltest::ToolResult refused = RunLimited(kLimitKiB, args);
            EXPECT_EQ(refused.exitCode, 1) << c.what << ": " << refused.err;
            EXPECT_EQ(refused.err, "No global memory\n") << c.what;
            EXPECT_LT(refused.peakResidentKiB, 64 * 1024) << c.what << ": refused before any of it was made";
            EXPECT_EQ(tooltest::ReadWholeFile(project), before) << c.what;
        }
        else {
            const tooltest::ToolResult fits = RunLimited(kLimitKiB, args);
            EXPECT_EQ(fits.exitCode, 0) << c.what << ": " << fits.err;
            EXPECT_THAT(fits.out, HasSubstr(std::string("\"length\": ") + c.fitting)) << c.what;
        }
    }
}
#endif

} // namespace
