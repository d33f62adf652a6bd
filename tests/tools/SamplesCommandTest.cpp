#include "FileCommandFixture.h"

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

class SamplesCommandTest : public FileCommandTest {};

TEST_F(SamplesCommandTest, PrintsOneTrackFromAStartForACount)
{
    const std::string wav = Write("s.wav", WaveBytes(2, 8000, {10, -10, 11, -11, 12, -12, 13, -13}));
    EXPECT_EQ(Run({"samples", wav, "--track", "1"}).out, "-10\n-11\n-12\n-13\n");
    const tooltest::ToolResult r = Run({"samples", wav, "--track", "0", "--start", "1", "--count", "2"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "11\n12\n");
    EXPECT_EQ(Run({"samples", wav, "--track", "0", "--start", "3", "--count", "9"}).out, "13\n");
}

TEST_F(SamplesCommandTest, RefusesBadArguments)
{
    const std::string wav = Write("s.wav", WaveBytes(1, 8000, {1, 2}));
    EXPECT_EQ(Run({"samples", wav}).exitCode, 2);
    EXPECT_EQ(Run({"samples", wav, "--track", "x"}).exitCode, 2);
    const tooltest::ToolResult r = Run({"samples", wav, "--track", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("no track 1"));
}

} // namespace
