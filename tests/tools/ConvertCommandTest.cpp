#include "FileCommandFixture.h"

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

class ConvertCommandTest : public FileCommandTest {};

TEST_F(ConvertCommandTest, WaveThroughEveryNativeFormatAndBack)
{
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 70000; ++i)
        frames.push_back(static_cast<std::int16_t>(i * 7 - 20000));
    const std::string wav = Write("in.wav", WaveBytes(2, 44100, frames));
    ASSERT_EQ(Run({"convert", wav, Path("a.rap")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", Path("a.rap"), Path("b.HDP")}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(Path("b.S1°")));
    const tooltest::ToolResult back = Run({"convert", Path("b.HDP"), Path("out.wav")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    const std::string original = tooltest::ReadWholeFile(wav);
    const std::string result = tooltest::ReadWholeFile(Path("out.wav"));
    ASSERT_GT(result.size(), original.size());
    EXPECT_EQ(result.substr(result.size() - frames.size() * 2), original.substr(44)) << "same samples";
    EXPECT_EQ(back.err, "");
}

TEST_F(ConvertCommandTest, FailuresExitNonZeroWithTheirMessage)
{
    const std::string wav = Write("in.wav", WaveBytes(3, 8000, {1, 2, 3, 4, 5, 6}));
    const tooltest::ToolResult refused = Run({"convert", wav, Path("out.wav")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("Export only with Mono- or Stereo-projects"));
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));
    EXPECT_EQ(Run({"convert", wav, Path("out.mp3")}).exitCode, 2);
    EXPECT_EQ(Run({"convert", wav, Path("no/dir/x.rap")}).exitCode, 1);
    const tooltest::ToolResult notVirtual = Run({"convert", wav, Path("x.vip")});
    EXPECT_EQ(notVirtual.exitCode, 1);
    EXPECT_THAT(notVirtual.err, HasSubstr("only available with virtual projects"));
    EXPECT_EQ(Run({"convert", wav}).exitCode, 2);
}

} // namespace
