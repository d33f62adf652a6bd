// The exact JSON text of twrtool's output: layout, strings of any bytes and
// the form of real numbers.
#include "FileCommandFixture.h"

#include <ostream>
#include <string>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;
using tooltest::ToolResult;

// Settings replaces the whole INI that SetUp wrote, so only the sections given here reach the
// settings command.
class JsonOutputTest : public FileCommandTest {
protected:
    ToolResult Settings(const std::string& ini)
    {
        tooltest::WriteWholeFile(scratch.Path() / "config" / "TWR4.INI", ini);
        return Run({"settings"});
    }
};

TEST_F(JsonOutputTest, InfoPrintsTheWholeDocumentInItsLayout)
{
    const std::string wav = Write("take.wav", WaveBytes(2, 32000, {1, -1, 2, -2, 3, -3}));
    const ToolResult r = Run({"info", wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole text is compared, so the member order, the two-space indentation and the trailing
    // newline all count; any added member fails this test.
    EXPECT_EQ(r.out, "{\n"
                     "  \"kind\": 40,\n"
                     "  \"name\": \"take.RAP\",\n"
                     "  \"virtual\": false,\n"
                     "  \"storage\": 1,\n"
                     "  \"tracks\": 2,\n"
                     "  \"bits\": 16,\n"
                     "  \"rate\": 32000,\n"
                     "  \"length\": 3,\n"
                     "  \"current_range\": {\n"
                     "    \"start\": 0,\n"
                     "    \"end\": 0,\n"
                     "    \"upper\": 16383,\n"
                     "    \"lower\": -16384\n"
                     "  },\n"
                     "  \"ranges\": [],\n"
                     "  \"cursors\": [],\n"
                     "  \"settings\": {\n"
                     "    \"sections\": 1,\n"
                     "    \"active_section\": 0,\n"
                     "    \"draw_mode\": 0,\n"
                     "    \"grid\": 0,\n"
                     "    \"vertical_fix\": 0,\n"
                     "    \"beats_per_bar\": 4,\n"
                     "    \"beat_unit\": 4,\n"
                     "    \"tempo\": 120.0,\n"
                     "    \"ppq\": 96,\n"
                     "    \"raster_step\": 16000,\n"
                     "    \"raster_offset\": 0,\n"
                     "    \"raster_on\": 0,\n"
                     "    \"raster_kind\": 3,\n"
                     "    \"time_unit\": 1\n"
                     "  },\n"
                     "  \"media_link\": {\n"
                     "    \"file\": \"\",\n"
                     "    \"flags\": 0,\n"
                     "    \"value\": 0,\n"
                     "    \"factor\": 1.0\n"
                     "  },\n"
                     "  \"messages\": []\n"
                     "}\n");
}

TEST_F(JsonOutputTest, NamesAndMessagesThatAreNotUtf8StayValidJson)
{
    const std::string wav = Write("take\xff.wav", WaveBytes(1, 8000, {1, 2}));
    const ToolResult loaded = Run({"info", wav});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_THAT(loaded.out, HasSubstr("\"name\": \"take\\ufffd.RAP\","));

    // The cut sequence E2 82 gives two replacements, one per byte; the message ends in a newline,
    // which shows up as \n inside the JSON string.
    const ToolResult missing = Run({"info", Path("gone\xe2\x82.wav")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.out, HasSubstr("gone\\ufffd\\ufffd.wav\\n\"\n  ]\n}\n"));
    EXPECT_THAT(missing.err, HasSubstr("gone\xe2\x82.wav")) << "standard error keeps the bytes";
}

// PrintTo prints only the name, so gtest's messages never dump the raw test bytes.
struct TextCase {
    const char* name;
    std::string bytes;
    std::string json;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class JsonTextTest : public JsonOutputTest, public testing::WithParamInterface<TextCase> {};

// Every byte that starts no valid UTF-8 sequence becomes one \ufffd; valid
// sequences, U+FFFD itself included, are kept as they are.
TEST_P(JsonTextTest, EscapesControlsAndReplacesEveryInvalidByte)
{
    // The bytes under test follow "/d" in HDDirectory and must appear converted in the settings
    // output.
    const ToolResult r = Settings("[Paths]\nHDDirectory=/d" + GetParam().bytes + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"HDDirectory\": \"/d" + GetParam().json + "\",\n"));
}

// Invalid bytes are replaced one by one: E2 82 then x gives two replacements and then x, the
// overlong C0 AF gives two, the surrogate ED A0 80 gives three, and F4 90 80 80, above U+10FFFF,
// gives four. 0x7F is escaped like the controls below 0x20.
INSTANTIATE_TEST_SUITE_P(Strings, JsonTextTest,
                         testing::Values(TextCase{"Controls", "\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
                                         TextCase{"QuoteAndBackslash", "\"\\", "\\\"\\\\"},
                                         TextCase{"ValidSequences", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5",
                                                  "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"},
                                         TextCase{"ReplacementCharacter", "\xef\xbf\xbd", "\xef\xbf\xbd"},
                                         TextCase{"LoneContinuation", "\x80x", "\\ufffdx"},
                                         TextCase{"BrokenSequence", "\xe2\x82x", "\\ufffd\\ufffdx"},
                                         TextCase{"SequenceCutByTheEnd", "\xf0\x9f\x8e", "\\ufffd\\ufffd\\ufffd"},
                                         TextCase{"Overlong", "\xc0\xaf", "\\ufffd\\ufffd"},
                                         TextCase{"Surrogate", "\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd"},
                                         TextCase{"BeyondUnicode", "\xf4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"}),
                         [](const auto& param) { return std::string(param.param.name); });

struct RealCase {
    const char* name;
    const char* value;
    const char* json;
    friend void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }
};

class JsonRealTest : public JsonOutputTest, public testing::WithParamInterface<RealCase> {};

// The shortest text that reads back as the same double, in fixed or exponent
// form as std::to_chars chooses; whole numbers keep ".0".
TEST_P(JsonRealTest, PrintsTheShortestTextOfTheDouble)
{
    // The value goes into the INI as text, so the parse and the print round-trip together decide
    // the output.
    const ToolResult r = Settings(std::string("[Factors]\nResaFaktor=") + GetParam().value + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(std::string("\"ResaFaktor\": ") + GetParam().json + ",\n"));
}

// Shortest form wins: 100000 prints as "1e+05" and 0.0001 as "1e-04", both shorter than fixed
// form, while 12345678901234567 has no exact double and prints as the nearest one,
// 12345678901234568, with ".0" appended because it is whole.
INSTANTIATE_TEST_SUITE_P(Reals, JsonRealTest,
                         testing::Values(RealCase{"Whole", "3", "3.0"}, RealCase{"Fraction", "0.007", "0.007"},
                                         RealCase{"NotExactlyATenth", "0.30000000000000004", "0.30000000000000004"},
                                         RealCase{"LargeRound", "100000", "1e+05"},
                                         RealCase{"SmallRound", "0.0001", "1e-04"},
                                         RealCase{"ManyDigits", "12345678901234567", "12345678901234568.0"},
                                         RealCase{"Huge", "1e300", "1e+300"}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
