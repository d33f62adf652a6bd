// twrtool render, play and devices.
#include "FileCommandFixture.h"

#include <nlohmann/json.hpp>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

// Builds distinct sample data, renders or plays it, and compares the output bytes against the
// input's.
class SoundCommandsTest : public FileCommandTest {
protected:
    // The samples of a 16-bit WAV file written by twrtool (the data chunk is last).
    static std::string DataOf(const std::string& wav, std::size_t frames, std::size_t channels)
    {
        // For example, 234 stereo frames are the last 936 bytes.
        return wav.substr(wav.size() - frames * channels * 2);
    }
    // Interleaved values i × 13 − 30000; the cast wraps those beyond 16 bits. Below 65536 samples
    // no two values are equal, so a shifted range cannot match.
    static std::vector<std::int16_t> Frames(int count, int channels)
    {
        std::vector<std::int16_t> frames;
        for (int i = 0; i < count * channels; ++i)
            frames.push_back(static_cast<std::int16_t>(i * 13 - 30000));
        return frames;
    }
};

TEST_F(SoundCommandsTest, RenderWritesExactlyThePlayedFramesWithTheirChannels)
{
    // `from` and `to` are the frame span the output must hold for these arguments.
    struct Case {
        int channels;
        std::vector<std::string> extra;
        int from;
        int to;
    };
    const std::vector<Case> cases = {
        {2, {}, 0, 30000},
        {1, {}, 0, 30000},
        {2, {"--range", "1000:1234"}, 1000, 1234},
        {2, {"--range", "29000:29000"}, 29000, 30000}, // a cursor plays to the end
        {2, {"--set", "RamBuffer=65536"}, 0, 30000},
    };
    for (const Case& c : cases) {
        const std::vector<std::int16_t> frames = Frames(30000, c.channels);
        const std::string in = Write("in.wav", WaveBytes(c.channels, 22050, frames));
        std::vector<std::string> args = {"render", in, Path("out.wav")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const tooltest::ToolResult result = Run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string out = tooltest::ReadWholeFile(Path("out.wav"));
        const auto count = static_cast<std::size_t>(c.to - c.from);
        const auto channels = static_cast<std::size_t>(c.channels);
        // The data chunk's size, just before the samples, counts only the played frames.
        const std::size_t bytes = count * channels * 2;
        // Room for the data samples plus the `"data"` tag and size field before them.
        ASSERT_GE(out.size(), bytes + 8);
        const std::string size = out.substr(out.size() - bytes - 4, 4);
        std::uint32_t stored = 0;
        // Rebuilds the little-endian 32-bit size from its top byte down; 234 stereo frames give
        // 936.
        for (int i = 3; i >= 0; --i)
            stored = stored << 8 | static_cast<unsigned char>(size[static_cast<std::size_t>(i)]);
        EXPECT_EQ(stored, bytes);
        // The input's samples follow the 44-byte header that `WaveBytes` writes.
        const std::string in16 = tooltest::ReadWholeFile(in).substr(44);
        EXPECT_EQ(DataOf(out, count, channels),
                  in16.substr(static_cast<std::size_t>(c.from) * channels * 2, count * channels * 2));
        // The low byte of the channel count, at offset 22 when the format chunk directly follows
        // the RIFF header.
        EXPECT_EQ(static_cast<unsigned char>(out[22]), c.channels);
    }
}

TEST_F(SoundCommandsTest, RenderRefusesWrongRangesAndSettingsAndWritesNothing)
{
    const std::string in = Write("in.wav", WaveBytes(2, 22050, Frames(100, 2)));
    // The file holds 100 frames, so an end of 200 is refused with exit code 1.
    const tooltest::ToolResult range = Run({"render", in, Path("out.wav"), "--range", "50:200"});
    EXPECT_EQ(range.exitCode, 1);
    EXPECT_THAT(range.err, HasSubstr("Range \"50:200\" is not S:E within 0..100"));
    const tooltest::ToolResult setting = Run({"render", in, Path("out.wav"), "--set", "NoSuchKey=1"});
    EXPECT_EQ(setting.exitCode, 1);
    EXPECT_THAT(setting.err, HasSubstr("Unknown setting \"NoSuchKey\""));
    // An empty key is a malformed command line, exit code 2, unlike the unknown key's 1.
    EXPECT_EQ(Run({"render", in, Path("out.wav"), "--set", "=1"}).exitCode, 2);
    // None of the three refused runs creates the output.
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));
}

TEST_F(SoundCommandsTest, DevicesListsTheVirtualDevicesLastAndPlayUsesThem)
{
    const tooltest::ToolResult devices = Run({"devices"});
    ASSERT_EQ(devices.exitCode, 0) << devices.err;
    const nlohmann::json list = nlohmann::json::parse(devices.out);
    ASSERT_FALSE(list["output"].empty());
    EXPECT_EQ(list["output"].back()["name"], "Tonewright virtual output");
    EXPECT_EQ(list["input"].back()["name"], "Tonewright virtual input");
    EXPECT_EQ(devices.err, "") << "no ALSA chatter";

    const std::string in = Write("in.wav", WaveBytes(2, 22050, Frames(2000, 2)));
    // The index of the virtual output, taken from the listing, since its number depends on which
    // real devices exist.
    const std::string device = std::to_string(list["output"].back()["index"].get<int>());
    const tooltest::ToolResult played = Run({"play", in, "--device", device});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const nlohmann::json report = nlohmann::json::parse(played.out);
    // 2000 frames play as one block with no underruns.
    EXPECT_EQ(report["blocks"], 1);
    EXPECT_EQ(report["underruns"], 0);

    // No device has index 99, so playing fails with exit code 1.
    const tooltest::ToolResult missing = Run({"play", in, "--device", "99"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("waveform-device cannot play this format! because: "
                                       "The specified device is out of range."));
}

} // namespace

namespace {

using filetest::FileCommandTest;
using testing::HasSubstr;

// Renders an arrangement whose source project is absent or unreadable.
class RenderMissingSourceTest : public FileCommandTest {};

// Silence in place of a missing source would pass for the arrangement.
TEST_F(RenderMissingSourceTest, MissingSourcesAreNamedAndNothingIsRenderedUnlessForced)
{
    // The arrangement's one object refers to `loop.rap`, which does not exist yet.
    const std::string vip = Write("song.vip", filetest::OneObjectVipBytes());
    const tooltest::ToolResult refused = Run({"render", vip, Path("out.wav")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("Source project loop.rap of " + vip + " is missing or could not be loaded"));
    EXPECT_THAT(refused.err, HasSubstr("--force"));
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));

    // A source that is there but cannot be loaded counts the same.
    Write("ram/loop.rap", "VORNSAMR");
    // Eight bytes that are not a loadable RAM project: rendering is refused the same way as when
    // the source is missing.
    const tooltest::ToolResult damaged = Run({"render", vip, Path("out.wav")});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, HasSubstr("Source project loop.rap of"));
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));

    // With `--force`, rendering goes ahead despite the missing source; the test checks only that
    // the output file exists.
    const tooltest::ToolResult forced = Run({"render", "--force", vip, Path("out.wav")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(std::filesystem::exists(Path("out.wav")));
}

} // namespace
