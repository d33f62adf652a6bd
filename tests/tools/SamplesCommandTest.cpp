/*
 * Tests `twrtool samples`, which prints one track's values one per line, optionally from `--start`
 * for `--count` samples. Malformed arguments exit with 2, while a track the file lacks exits with
 * 1. A virtual project is printed as rendered: silence around its object, the object at its
 * volume.
 */
#include "FileCommandFixture.h"

#include <algorithm>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

class SamplesCommandTest : public FileCommandTest {};

TEST_F(SamplesCommandTest, PrintsOneTrackFromAStartForACount)
{
    // Frames are interleaved, so track 0 holds 10, 11, 12, 13 and track 1 holds -10 to -13.
    const std::string wav = Write("s.wav", WaveBytes(2, 8000, {10, -10, 11, -11, 12, -12, 13, -13}));
    EXPECT_EQ(Run({"samples", wav, "--track", "1"}).out, "-10\n-11\n-12\n-13\n");
    const tooltest::ToolResult r = Run({"samples", wav, "--track", "0", "--start", "1", "--count", "2"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "11\n12\n");
    // A count past the end is clipped: starting at 3 of 4 samples, only the last one is printed.
    EXPECT_EQ(Run({"samples", wav, "--track", "0", "--start", "3", "--count", "9"}).out, "13\n");
}

TEST_F(SamplesCommandTest, RefusesBadArguments)
{
    const std::string wav = Write("s.wav", WaveBytes(1, 8000, {1, 2}));
    EXPECT_EQ(Run({"samples", wav}).exitCode, 2);
    EXPECT_EQ(Run({"samples", wav, "--track", "x"}).exitCode, 2);
    EXPECT_EQ(Run({"samples", wav, "--track", "0", "--count", "-5"}).exitCode, 2);
    // The arguments are well formed but the mono file has only track 0, so this fails with 1, not
    // 2.
    const tooltest::ToolResult r = Run({"samples", wav, "--track", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("no track 1"));
}

// A virtual track holds no samples: what it plays is rendered, objects with
// their volume, silence around them.
TEST_F(SamplesCommandTest, AVirtualTrackIsPrintedAsItPlays)
{
    // The RAM project the object plays: 500 samples of 1000.
    ASSERT_EQ(Run({"convert", Write("src.wav", WaveBytes(1, 22050, std::vector<std::int16_t>(500, 1000))),
                   Dir("ram") + "/LOOP.RAP"})
                  .exitCode,
              0);
    const std::string vip = Write("song.vip", filetest::OneObjectVipBytes());
    // Only the first two of the four values are checked: samples 598 and 599, before the object.
    const tooltest::ToolResult around = Run({"samples", vip, "--track", "0", "--start", "598", "--count", "4"});
    EXPECT_EQ(around.exitCode, 0) << around.err;
    EXPECT_EQ(around.out.substr(0, 4), "0\n0\n") << "silence before the object";
    const tooltest::ToolResult inside = Run({"samples", vip, "--track", "0", "--start", "700", "--count", "2"});
    // 1000 × 40000 / 65535 is about 610.4, printed as 610.
    EXPECT_EQ(inside.out, "610\n610\n") << "1000 at the object's volume 40000 of 65535";
    const tooltest::ToolResult all = Run({"samples", vip, "--track", "0"});
    // 1000 lines, twice the source's 500 samples.
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 1000) << "the project's length";
}

} // namespace
