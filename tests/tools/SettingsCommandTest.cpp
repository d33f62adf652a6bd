/*
 * Tests `twrtool settings`, which prints every setting as one JSON object and, with `--set`,
 * writes changed keys into TWR4.INI in the config directory. Each test owns a `ScratchDirectory`
 * holding `home` and `config`. `Run` puts `settings` before the arguments and points `HOME` and
 * `XDG_CONFIG_HOME` there, so no other configuration is read or written. The tests cover defaults,
 * JSON escaping, the written file and reading it back, keeping unrelated lines, refusals, and a
 * file that cannot be written.
 */
#include "ToolRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using tooltest::ReadWholeFile;
using tooltest::ScratchDirectory;
using tooltest::ToolResult;
using tooltest::WriteWholeFile;

class SettingsCommandTest : public ::testing::Test {
protected:
    // Defaults that are paths derive from it, for example `HDDirectory` as `home/Tonewright/HDP`.
    std::filesystem::path Home() const { return scratch.Path() / "home"; }
    std::filesystem::path Ini() const { return scratch.Path() / "config" / "TWR4.INI"; }
    // The config directory is created first because writing through `std::ofstream` does not
    // create missing parent directories.
    void WriteIni(const std::string& text)
    {
        std::filesystem::create_directories(Ini().parent_path());
        WriteWholeFile(Ini(), text);
    }
    ToolResult Run(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"settings"};
        all.insert(all.end(), args.begin(), args.end());
        return tooltest::RunTool(
            all, {{"HOME", Home().string()}, {"XDG_CONFIG_HOME", (scratch.Path() / "config").string()}});
    }

    // One per test, so a test sees a TWR4.INI only if it writes one itself.
    ScratchDirectory scratch;
};

TEST_F(SettingsCommandTest, PrintsEveryKeyAsTheProgramHoldsItAfterStartUp)
{
    const ToolResult result = Run({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, IsEmpty());
    const std::string& out = result.out;
    // Opening and closing braces sit on lines of their own, with one key per line between them.
    EXPECT_TRUE(out.starts_with("{\n")) << out;
    EXPECT_TRUE(out.ends_with("}\n")) << out;
    EXPECT_THAT(out, HasSubstr("\"FadeStartFaktor\": 100,"));
    EXPECT_THAT(out, HasSubstr("\"ResaFaktor\": 1.0,"));
    EXPECT_THAT(out, HasSubstr("\"RamBuffer\": 4096,"));
    EXPECT_THAT(out, HasSubstr("\"BackGround\": 12632256,"));
    EXPECT_THAT(out, HasSubstr("\"HDDirectory\": \"" + (Home() / "Tonewright/HDP").string() + "\","));
    EXPECT_THAT(out, HasSubstr("\"MidiProjectName\": \"*.mid\","));
    EXPECT_THAT(out, HasSubstr("\"Height\": 0,"));
    EXPECT_THAT(out, HasSubstr("\"FaceName\": \"\","));
    EXPECT_THAT(out, HasSubstr("\"UndoSteps\": 1,"));
    EXPECT_THAT(out, HasSubstr("\"UndoMemory\": 1024,"));
    // `8Bit` is the last key, so it carries no trailing comma.
    EXPECT_THAT(out, HasSubstr("\"8Bit\": 0\n}"));
    // 62 key lines plus the two brace lines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 62 + 2) << "one line per key";
    EXPECT_FALSE(std::filesystem::exists(Ini())) << "showing the settings writes nothing";
}

TEST_F(SettingsCommandTest, TextsAreEscapedAsJson)
{
    // The path holds a quote, a backslash, the control byte 0x01, the lone byte 0xff and a valid
    // two-byte UTF-8 sequence; the face name holds a tab.
    WriteIni("[Paths]\nHDDirectory=/a\"b\\c\x01\xff\xc3\xa9\n[Font]\nHeight=10\nFaceName=Tab\there\n");
    const ToolResult result = Run({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("\"HDDirectory\": \"/a\\\"b\\\\c\\u0001\\ufffd\xc3\xa9\","));
    EXPECT_THAT(result.out, HasSubstr("\"FaceName\": \"Tab\\there\","));
    EXPECT_THAT(result.out, HasSubstr("\"Height\": 10,"));
}

TEST_F(SettingsCommandTest, SetWritesOnlyTheChangedKeysAsTheProgramDoesAtExit)
{
    // Keys match regardless of case (`hddirectory`), and one `--set` may be followed by several
    // assignments.
    const ToolResult result = Run({"--set", "RamBuffer=16384", "hddirectory=/data/hdp", "--set", "EchoDelay=40000",
                                   "Height=-13", "FaceName=DejaVu Sans", "ResaFaktor=0.75", "RamDirectory=RAP"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Keys are grouped by section (Font, Factors, Paths), not in argument order. `ResaFaktor` gets
    // six decimals, and `EchoDelay` 40000 is stored as 40000 − 65536 = -25536.
    EXPECT_EQ(ReadWholeFile(Ini()), "[Font]\n"
                                    "Height=-13\n"
                                    "FaceName=DejaVu Sans\n"
                                    "\n"
                                    "[Factors]\n"
                                    "ResaFaktor=0.750000\n"
                                    "EchoDelay=-25536\n"
                                    "RamBuffer=16384\n"
                                    "\n"
                                    "[Paths]\n"
                                    "HDDirectory=/data/hdp\n"
                                    "RamDirectory=RAP\n");
    // The printed value is 40000, although the file holds -25536.
    EXPECT_THAT(result.out, HasSubstr("\"EchoDelay\": 40000,"));

    // The next start reads back what was set.
    const ToolResult again = Run({});
    EXPECT_THAT(again.out, HasSubstr("\"EchoDelay\": 40000,"));
    // The file's 0.750000 reads back as 0.75.
    EXPECT_THAT(again.out, HasSubstr("\"ResaFaktor\": 0.75,"));
    EXPECT_THAT(again.out, HasSubstr("\"Height\": -13,"));
    EXPECT_THAT(again.out, HasSubstr("\"FaceName\": \"DejaVu Sans\","));
    EXPECT_THAT(again.out, HasSubstr("\"HDDirectory\": \"/data/hdp\","));
}

TEST_F(SettingsCommandTest, SetKeepsEveryOtherLineOfTheFile)
{
    const std::string before = "; my settings\n[Factors]\nHallAnteil=70\nRamBuffer=8192\n[Mine]\nX=1\n";
    WriteIni(before);
    ASSERT_EQ(Run({"--set", "RamBuffer=32768"}).exitCode, 0);
    // The comment line, the unknown `[Mine]` section and the other key stay; only the `RamBuffer`
    // value is replaced in place.
    EXPECT_EQ(ReadWholeFile(Ini()), "; my settings\n[Factors]\nHallAnteil=70\nRamBuffer=32768\n[Mine]\nX=1\n");

    // Setting the value the file already holds writes nothing.
    WriteIni(before);
    const auto written = std::filesystem::last_write_time(Ini());
    ASSERT_EQ(Run({"--set", "HallAnteil=70"}).exitCode, 0);
    // An unchanged modification time shows the file was not rewritten.
    EXPECT_EQ(std::filesystem::last_write_time(Ini()), written);
}

// `name` becomes the suffix of each instantiated test's name.
struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

class SettingsRefusalTest : public SettingsCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

// All refusals leave stdout empty and create no TWR4.INI.
TEST_P(SettingsRefusalTest, ExplainsAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    const ToolResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SettingsRefusalTest,
    testing::Values(
        RefusalCase{"UnknownKey", {"--set", "RamBuffer=16384", "Volume=3"}, 1, "Unknown setting \"Volume\""},
        RefusalCase{"NotANumber", {"--set", "EchoDelay=fast"}, 1, "EchoDelay needs a whole decimal number"},
        RefusalCase{"OutOfRange", {"--set", "BufferNumber=12"}, 1, "BufferNumber must lie between 2 and 9"},
        RefusalCase{"PathWithBlank", {"--set", "HDDirectory=/my music"}, 1, "HDDirectory must not contain blanks"},
        RefusalCase{"PathTooLong", {"--set", "HDDirectory=/" + std::string(200, 'x')}, 1, "longer than 129 bytes"},
        RefusalCase{"NoSet", {"RamBuffer=1"}, 2, "unexpected argument"},
        RefusalCase{"SetWithoutAssignment", {"--set"}, 2, "--set needs KEY=VALUE"},
        RefusalCase{"UnknownOption", {"--verbose"}, 2, "unexpected argument"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsCommandTest, UnwritableSettingsFileFailsWithAMessage)
{
    // A directory in the file's place makes saving fail.
    std::filesystem::create_directories(Ini()); // a directory where the file should be
    const ToolResult result = Run({"--set", "RamBuffer=16384"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("cannot be saved"));
    EXPECT_THAT(result.out, IsEmpty());
    // The failed save leaves the directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(Ini()));
}

} // namespace
