// twrtool sds-send and sds-receive. The loop-back ports live inside one
// process, so a twrtool on its own finds nobody on the other side: the send
// goes open loop and the receive waits in vain. The transfer between a
// sender and a receiver is tested in devices_tests and gui_tests.
#include "FileCommandFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::ElementsAre;
using testing::HasSubstr;

class SampleDumpCommandsTest : public FileCommandTest {};

TEST_F(SampleDumpCommandsTest, SendToTheLoopBackGoesOpenLoopAndReportsTheSample)
{
    const tooltest::ToolResult devices = Run({"devices"});
    ASSERT_EQ(devices.exitCode, 0) << devices.err;
    const nlohmann::json list = nlohmann::json::parse(devices.out);
    EXPECT_EQ(list["midiOutput"].back()["name"], "Tonewright MIDI loop-back out");
    EXPECT_EQ(list["midiInput"].back()["name"], "Tonewright MIDI loop-back in");
    EXPECT_EQ(devices.err, "") << "no ALSA chatter without a sequencer";

    const std::string in = Write("in.wav", WaveBytes(1, 22050, std::vector<std::int16_t>(30, 1000)));
    {
        // Either name of the pair stands for both ports.
        const tooltest::ToolResult sent =
            Run({"sds-send", in, "--port", "Tonewright MIDI loop-back in", "--channel", "3", "--sample", "12"});
        ASSERT_EQ(sent.exitCode, 0) << sent.err;
        const nlohmann::json report = nlohmann::json::parse(sent.out);
        EXPECT_EQ(report["port"], "Tonewright MIDI loop-back out");
        EXPECT_EQ(report["answers"], "Tonewright MIDI loop-back in");
        EXPECT_EQ(report["length"], 30);
        EXPECT_EQ(report["bits"], 16);
        EXPECT_EQ(report["rate"], 22050);
        EXPECT_TRUE(report["loop"].is_null());
        EXPECT_THAT(report["messages"], ElementsAre("Transmission (Send) succesfully finished"));
    }
}

TEST_F(SampleDumpCommandsTest, RefusalsComeBeforeAnythingIsSentOrWritten)
{
    const std::string in = Write("in.wav", WaveBytes(1, 22050, std::vector<std::int16_t>(10, 0)));
    // One sample more than a dump can carry (8-bit mono: one byte a sample).
    std::string longWave = WaveBytes(1, 8000, {});
    const std::uint32_t samples = 2048384;
    longWave.resize(44);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            longWave[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    longWave[34] = 8;       // bits per sample
    longWave[32] = 1;       // block align
    put32(28, 8000);        // bytes per second
    put32(40, samples);     // data size
    put32(4, 36 + samples); // RIFF size
    longWave.append(samples, '\x80');
    const std::string tooLong = Write("long.wav", longWave);

    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"sds-send", tooLong, "--port", "0"},
         1,
         "With MIDI Sample Dump can be transfered sample to a length of 2.048.383"},
        {{"sds-send", in, "--port", "nope"}, 1, "No MIDI output port \"nope\""},
        {{"sds-send", in, "--port", "0", "--in-port", "7"}, 1, "No MIDI input port \"7\""},
        {{"sds-send", in, "--port", "0", "--channel", "128"}, 2, "--channel"},
        {{"sds-send", in, "--port", "0", "--sample", "16384"}, 2, "--sample"},
        {{"sds-send", in}, 2, "--port is required"},
        {{"sds-receive", Path("out.wav"), "--port", "0"}, 2, "sds-receive writes RAM project files (.rap)"},
        {{"sds-receive", Path("out.rap"), "--port", "0", "--wait", "0"}, 2, "--wait"},
    };
    for (const auto& c : cases) {
        const tooltest::ToolResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args[2] << " " << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.args[2];
        EXPECT_EQ(result.out, "") << c.args[2];
    }
    EXPECT_FALSE(std::filesystem::exists(Path("out.rap")));
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));
}

TEST_F(SampleDumpCommandsTest, ReceiveWithoutASenderGivesUpAfterItsWaitAndWritesNothing)
{
    const tooltest::ToolResult received =
        Run({"sds-receive", Path("out.rap"), "--port", "Tonewright MIDI loop-back in", "--wait", "1"});
    EXPECT_EQ(received.exitCode, 1);
    EXPECT_EQ(received.err, "No dump header arrived from the external device\n");
    EXPECT_EQ(received.out, "");
    EXPECT_FALSE(std::filesystem::exists(Path("out.rap")));
}

} // namespace
