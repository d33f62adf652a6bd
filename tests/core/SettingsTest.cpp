/*
 * Tests for reading and writing the program's settings file and the helpers around it. The
 * SettingsTest fixture points HOME and XDG_CONFIG_HOME into a scratch directory, builds the
 * globals in SetUp and releases them in TearDown. A test writes INI text, calls ReadSettings,
 * inspects gSettings and gFont, changes them and calls WriteSettings, then compares the file byte
 * for byte. Parameterized suites cover single values, font writes and damaged files. Separate
 * tests cover the config path, the default-directory mapping, the key table, file-handle limits
 * and two processes saving at once.
 */
#include "core/Settings.h"

#include "ScratchDirectory.h"
#include "core/Alloc.h"
#include "core/AppSettings.h"
#include "core/ConfigPaths.h"
#include "core/FileHandles.h"
#include "core/FontSettings.h"
#include "core/SettingKeys.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace twr;

namespace {

using coretest::EnvironmentOverride;
using coretest::ReadFileBytes;
using coretest::ScratchDirectory;
using coretest::WriteFileBytes;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StrEq;

// Each test gets its own scratch directory, environment and globals, so no file or held value
// carries over between tests.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home directory is made before the globals are built, so it exists wherever start-up
        // values are derived from HOME.
        std::filesystem::create_directories(Home());
        // InitGlobals returns false when allocation fails. Asserting here stops the test before
        // any of its steps touch null globals.
        ASSERT_TRUE(InitGlobals());
    }
    // Releasing here lets the next test's SetUp start from a fresh InitGlobals rather than from
    // this test's values.
    void TearDown() override { ReleaseGlobals(); }

    // The blank in "home dir" puts a space into every default directory derived from HOME. Each
    // mapped path the tests compare therefore has one.
    std::filesystem::path Home() const { return scratch.Path() / "home dir"; }
    std::filesystem::path IniPath() const { return scratch.Path() / "config" / "TWR4.INI"; }
    void WriteIni(const std::string& text)
    {
        // The ofstream in WriteFileBytes does not create missing directories, so the config
        // directory is made first.
        std::filesystem::create_directories(IniPath().parent_path());
        WriteFileBytes(IniPath(), text);
    }
    // Start-up as the program does it, over the given file.
    void StartWith(const std::string& text)
    {
        WriteIni(text);
        // ReadSettings finds the file through the overridden XDG_CONFIG_HOME, so it reads exactly
        // what WriteIni put at IniPath.
        ReadSettings();
    }

    // scratch is declared before the two overrides because their initializers call scratch.Path().
    // Members are built in declaration order and destroyed in reverse, so the environment is
    // restored before the directory is removed.
    ScratchDirectory scratch;
    EnvironmentOverride home{"HOME", Home().string()};
    EnvironmentOverride config{"XDG_CONFIG_HOME", (scratch.Path() / "config").string()};
    // This collects every ShowMessage text for the test's lifetime, which lets tests check that no
    // message appeared.
    MessageCollector messages;
};

TEST_F(SettingsTest, WithoutAFileEveryKeyTakesItsDefault)
{
    ReadSettings();
    // s is a reference, so every check reads the global as ReadSettings left it.
    const AppSettings& s = gSettings;
    EXPECT_EQ(s.fadeStartFactor, 100);
    EXPECT_EQ(s.mixStartFactor, 0);
    EXPECT_EQ(s.resampleFactor, 1.0);
    EXPECT_EQ(s.reverbAmount, 80);
    EXPECT_EQ(s.echoDelay, 300);
    EXPECT_EQ(s.ramBuffer, 4096);
    EXPECT_EQ(s.hdBuffer, 4096);
    EXPECT_EQ(s.vipBuffer, 8192);
    EXPECT_EQ(s.recordBuffer, 8192);
    EXPECT_EQ(s.bufferNumber, 6);
    EXPECT_EQ(s.optionFlags, 8);
    EXPECT_EQ(s.undoLevels, 10);
    EXPECT_EQ(s.crossFadeLength, 1000);
    // 12632256 is 0xC0C0C0, the value BackGroundIsWrittenWithoutTheBlankOfItsDefault assigns and
    // sees written as 12632256.
    EXPECT_EQ(s.backgroundColour, 12632256);
    EXPECT_EQ(s.objectDrawMode1, 19);
    EXPECT_EQ(s.lowPassFrequency, 4000);
    EXPECT_EQ(s.recordRateIndex, 3);
    EXPECT_EQ(s.recordRateHz, 22050);
    EXPECT_EQ(s.smpteFrameRate, 25);
    // Default directories become directories of this system.
    EXPECT_THAT(s.importDirectory, StrEq(Home().string()));
    // The directory defaults come out as MapDefaultDirectory gives them for the scratch HOME. The
    // HDP, RAP and VIP directories sit under Tonewright in the home directory.
    EXPECT_THAT(s.hdDirectory, StrEq((Home() / "Tonewright/HDP").string()));
    EXPECT_THAT(s.ramDirectory, StrEq((Home() / "Tonewright/RAP").string()));
    EXPECT_THAT(s.vipDirectory, StrEq((Home() / "Tonewright/VIP").string()));
    EXPECT_THAT(s.rangeListDirectory, StrEq(""));
    EXPECT_THAT(s.recordProjectName, StrEq("RECORD.HDP"));
    EXPECT_THAT(s.midiProjectName, StrEq("*.mid"));
    // With no Height key the font stays all zero and its face name stays empty.
    EXPECT_EQ(gFont.height, 0);
    EXPECT_THAT(gFont.faceName, StrEq(""));
    // After a read, gSettingsSnapshot matches gSettings byte for byte. memcmp also compares
    // padding, so both must be filled the same way, not merely hold equal fields.
    EXPECT_EQ(std::memcmp(&gSettings, &gSettingsSnapshot, sizeof gSettings), 0);
    EXPECT_THAT(messages.Texts(), IsEmpty());
}

TEST_F(SettingsTest, InitGlobalsCreatesTheSystemLists)
{
    // This test checks the state InitGlobals alone leaves; ReadSettings has not run.
    ASSERT_NE(gSystemLists, nullptr);
    EXPECT_TRUE(gSystemLists->freeBlockEntries.IsEmpty());
    EXPECT_THAT(gSettings.ramDirectory, StrEq("RAP"));
    EXPECT_THAT(gSettings.hdDirectory, StrEq((Home() / "Tonewright/HDP").string()));
}

// A plain TEST is used because the fixture's SetUp asserts that InitGlobals succeeds.
TEST(SettingsStartTest, InitGlobalsFailsWhenTheListsCannotBeAllocated)
{
    MessageCollector messages;
    // The injected failure is armed just before InitGlobals and cleared right after. Later
    // allocations in the process then behave normally.
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_FALSE(InitGlobals());
    ResetAllocationFailures();
    // A failed start leaves gSystemLists null rather than half built.
    EXPECT_EQ(gSystemLists, nullptr);
    EXPECT_THAT(messages.Texts(), ElementsAre("No memory"));
}

// One key's value in the file and what the program then holds.
struct ValueCase {
    // name becomes the gtest case name through the lambda at the end of the instantiation, so it
    // must be a unique identifier.
    const char* name;
    const char* file;
    // held reads the global only when called, after StartWith has read the file, and returns it as
    // text so every field type compares as a string.
    std::function<std::string()> held;
    const char* expected;
};

class SettingsValueTest : public SettingsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsValueTest, ReadsAsTheProgramDoes)
{
    // StartWith writes the file and reads it over the start-up values InitGlobals left. An empty
    // value can therefore only show a start-up value, never a value from an earlier case.
    StartWith(GetParam().file);
    EXPECT_EQ(GetParam().held(), GetParam().expected) << GetParam().file;
}

// Every integer field, whatever its width or sign, converts to int64 here, so one formatter serves
// all. An unsigned 16-bit field shows its unsigned value: EchoDelay=-1 is held as 65535.
std::string Num(const std::int64_t& field)
{
    return std::to_string(field);
}

// These are captureless lambdas that fit std::function, each reading one global field when called.
#define HELD_NUMBER(field) [] { return Num(gSettings.field); }
#define HELD_TEXT(field) [] { return std::string(gSettings.field); }
// std::to_string prints six decimals, so 0.5 compares as "0.500000".
#define HELD_REAL [] { return std::to_string(gSettings.resampleFactor); }

// The start-up RamBuffer is 8192 and the key default is 4096, so the empty and absent cases tell
// them apart. Values are clamped, 100 to 4096 and the huge value to 65536, and BufferNumber=50
// becomes 9. A leading number before junk is kept, while "lots" leaves the start-up value. For
// EchoDelay the first of two keys wins and "soon" gives 0. Section and key names match in any
// case.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsValueTest,
    testing::Values(
        // Text numbers: an empty value keeps the start-up value, a missing key gives the key's default.
        ValueCase{"RamBufferEmpty", "[Factors]\nRamBuffer=\n", HELD_NUMBER(ramBuffer), "8192"},
        ValueCase{"RamBufferAbsent", "[Factors]\nNothing=1\n", HELD_NUMBER(ramBuffer), "4096"},
        ValueCase{"RamBufferNumberThenJunk", "[Factors]\nRamBuffer= 16384xyz\n", HELD_NUMBER(ramBuffer), "16384"},
        ValueCase{"RamBufferNoNumber", "[Factors]\nRamBuffer=lots\n", HELD_NUMBER(ramBuffer), "8192"},
        ValueCase{"RamBufferTooSmall", "[Factors]\nRamBuffer=100\n", HELD_NUMBER(ramBuffer), "4096"},
        ValueCase{"RamBufferHuge", "[Factors]\nRamBuffer=99999999999999\n", HELD_NUMBER(ramBuffer), "65536"},
        ValueCase{"BufferNumberTooMany", "[Factors]\nBufferNumber=50\n", HELD_NUMBER(bufferNumber), "9"},
        ValueCase{"FlagsEmpty", "[Factors]\nFlags=\n", HELD_NUMBER(optionFlags), "0"},
        ValueCase{"BackGroundNegative", "[Colors]\nBackGround=-5\n", HELD_NUMBER(backgroundColour), "-5"},
        ValueCase{"ResaFaktorReal", "[Factors]\nResaFaktor=0.5\n", HELD_REAL, "0.500000"},
        ValueCase{"ResaFaktorEmpty", "[Factors]\nResaFaktor=\n", HELD_REAL, "1.000000"},
        ValueCase{"ResaFaktorNotANumber", "[Factors]\nResaFaktor=nan\n", HELD_REAL, "1.000000"},
        ValueCase{"ResaFaktorZero", "[Factors]\nResaFaktor=0\n", HELD_REAL, "1.000000"},
        // Integer keys: 16 bits, an empty value keeps the start-up value.
        ValueCase{"EchoDelayMinusOne", "[Factors]\nEchoDelay=-1\n", HELD_NUMBER(echoDelay), "65535"},
        ValueCase{"EchoDelayEmpty", "[Factors]\nEchoDelay=\n", HELD_NUMBER(echoDelay), "300"},
        ValueCase{"EchoDelayNoDigits", "[Factors]\nEchoDelay=soon\n", HELD_NUMBER(echoDelay), "0"},
        ValueCase{"EchoDelayOtherCase", "[FACTORS]\nechodelay = 450\n", HELD_NUMBER(echoDelay), "450"},
        ValueCase{"EchoDelayFirstOfTwo", "[Factors]\nEchoDelay=1\nEchoDelay=2\n", HELD_NUMBER(echoDelay), "1"},
        ValueCase{"SamplingrateOutOfRange", "[Record]\nSamplingrate=9\n", HELD_NUMBER(recordRateIndex), "5"},
        ValueCase{"EightBit", "[Record]\n8Bit=1\n", HELD_NUMBER(record8Bit), "1"},
        // Paths: the first word of a present value, taken as written.
        ValueCase{"PathWithBlank", "[Paths]\nHDDirectory=/data/my hdp\n", HELD_TEXT(hdDirectory), "/data/my"},
        ValueCase{"PathWithTab", "[Paths]\nHDDirectory=/data/a\tb\n", HELD_TEXT(hdDirectory), "/data/a"},
        ValueCase{"PathEmptyKeepsRelativeStartValue", "[Paths]\nRamDirectory=\n", HELD_TEXT(ramDirectory), "RAP"},
        ValueCase{"PathWindowsValueIsData", "[Paths]\nHDDirectory=c:\\hdp\n", HELD_TEXT(hdDirectory), "c:\\hdp"},
        ValueCase{"RecordProjectName", "[Paths]\nRecordProjectName=TAKE.HDP\n", HELD_TEXT(recordProjectName),
                  "TAKE.HDP"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsTest, EmptyHdDirectoryKeepsTheMappedStartValue)
{
    // A value of only blanks holds no first word, so it counts as empty and keeps the mapped start
    // value, just as the empty ImportDirectory does.
    StartWith("[Paths]\nHDDirectory=   \nImportDirectory=\n");
    EXPECT_THAT(gSettings.hdDirectory, StrEq((Home() / "Tonewright/HDP").string()));
    EXPECT_THAT(gSettings.importDirectory, StrEq(Home().string()));
}

TEST_F(SettingsTest, OverlongValuesKeepThePartThatFits)
{
    // This makes 301 bytes, far more than the directory field holds.
    const std::string longPath = "/" + std::string(300, 'p');
    // 128 ASCII bytes, then a two-byte character that would straddle the end of the field.
    const std::string utf8Path = "/" + std::string(127, 'q') + "\xC3\xA9" + "tail";
    StartWith("[Paths]\nHDDirectory=" + longPath + "\nRamDirectory=" + utf8Path +
              "\n[Font]\nHeight=12\nFaceName=" + std::string(40, 'F') + "\n");
    // The field keeps 129 bytes: the slash and 128 'p'.
    EXPECT_EQ(std::string(gSettings.hdDirectory), longPath.substr(0, 129));
    // The 'é' starts at byte 128 (counting from zero). Of its two bytes only one would fit in 129,
    // so both are dropped and 128 bytes remain, leaving no broken UTF-8 character.
    EXPECT_EQ(std::string(gSettings.ramDirectory), utf8Path.substr(0, 128));
    // The face name keeps 31 of the 40 bytes.
    EXPECT_EQ(std::string(gFont.faceName), std::string(31, 'F'));
}

TEST_F(SettingsTest, FontKeysCountOnlyWithAHeight)
{
    // This file has no Height key, so the other font keys are ignored and the font stays all zero.
    StartWith("[Font]\nWeight=700\nItalic=1\nFaceName=Courier New\n");
    EXPECT_EQ(gFont.height, 0);
    EXPECT_EQ(gFont.weight, 0);
    EXPECT_EQ(gFont.italic, 0);
    EXPECT_THAT(gFont.faceName, StrEq(""));

    // The globals are rebuilt so the second file is read over fresh start-up values, not over the
    // first file's.
    ReleaseGlobals();
    ASSERT_TRUE(InitGlobals());
    StartWith("[Font]\nHeight=-13\nWeight=700\nUnderline=1\nPitchAndFamily=34\n");
    EXPECT_EQ(gFont.height, -13);
    EXPECT_EQ(gFont.weight, 700);
    EXPECT_EQ(gFont.italic, 0);
    EXPECT_EQ(gFont.underline, 1);
    EXPECT_EQ(gFont.pitchAndFamily, 34);
    // When a Height is given without a FaceName, the face name becomes "System".
    EXPECT_THAT(gFont.faceName, StrEq("System"));
    // The font snapshot matches the held font after the read, just as the settings snapshot does.
    EXPECT_EQ(std::memcmp(&gFont, &gFontSnapshot, sizeof gFont), 0);

    ReleaseGlobals();
    ASSERT_TRUE(InitGlobals());
    StartWith("[Font]\nHeight=16\nFaceName=Courier New\n");
    EXPECT_THAT(gFont.faceName, StrEq("Courier New"));
}

// Two checks: with no file, writing unchanged values must not create one; with a file, writing
// unchanged values must leave it byte-identical and untouched.
TEST_F(SettingsTest, ARunThatChangesNothingWritesNothing)
{
    ReadSettings();
    EXPECT_TRUE(WriteSettings());
    EXPECT_FALSE(std::filesystem::exists(IniPath())) << "no file may be created";

    // This file holds a comment, blanks around '=', an empty value and a path with a blank that
    // reads back as "/a". Because the held values did not change, none of these lines may be
    // rewritten in their read form.
    const std::string text = "; hand-made\n[Factors]\nEchoDelay = 40000\nRamBuffer=\n[Paths]\nHDDirectory=/a b\n";
    StartWith(text);
    // The modification time is recorded to prove the file was not rewritten at all, not merely
    // rewritten with the same bytes.
    const auto written = std::filesystem::last_write_time(IniPath());
    EXPECT_TRUE(WriteSettings());
    EXPECT_EQ(ReadFileBytes(IniPath()), text);
    EXPECT_EQ(std::filesystem::last_write_time(IniPath()), written);
    EXPECT_THAT(messages.Texts(), IsEmpty());
}

// Starting from defaults with no file, only the changed keys appear, grouped by section, with a
// blank line between sections.
TEST_F(SettingsTest, WritesOnlyChangedKeysInTheirFileFormats)
{
    ReadSettings();
    // 40000 exceeds 32767, so the file gets 40000 - 65536 = -25536.
    gSettings.echoDelay = 40000; // integer key: low 16 bits as a signed number
    gSettings.ramBuffer = 16384;
    gSettings.resampleFactor = 0.5;
    gSettings.recordMono = 1;
    std::strcpy(gSettings.hdDirectory, "/data/hdp");
    EXPECT_TRUE(WriteSettings());
    EXPECT_EQ(ReadFileBytes(IniPath()), "[Factors]\n"
                                        "ResaFaktor=0.500000\n"
                                        "EchoDelay=-25536\n"
                                        "RamBuffer=16384\n"
                                        "\n"
                                        "[Paths]\n"
                                        "HDDirectory=/data/hdp\n"
                                        "\n"
                                        "[Record]\n"
                                        "Mono=1\n");

    // The next start reads the same values back.
    ReleaseGlobals();
    // The globals are rebuilt so the read-back starts from start-up values, not from the values
    // just assigned.
    ASSERT_TRUE(InitGlobals());
    ReadSettings();
    // -25536 read back into the unsigned 16-bit field gives 40000 again.
    EXPECT_EQ(gSettings.echoDelay, 40000);
    EXPECT_EQ(gSettings.ramBuffer, 16384);
    EXPECT_EQ(gSettings.resampleFactor, 0.5);
    EXPECT_EQ(gSettings.recordMono, 1);
    EXPECT_THAT(gSettings.hdDirectory, StrEq("/data/hdp"));
}

TEST_F(SettingsTest, BackGroundIsWrittenWithoutTheBlankOfItsDefault)
{
    // The file value 255 is replaced by the default colour, written as the bare number 12632256.
    StartWith("[Colors]\nBackGround=255\n");
    gSettings.backgroundColour = 0xC0C0C0;
    EXPECT_TRUE(WriteSettings());
    EXPECT_EQ(ReadFileBytes(IniPath()), "[Colors]\nBackGround=12632256\n");
}

TEST_F(SettingsTest, WriteKeepsCommentsUnknownSectionsAndKeyOrder)
{
    // This file has CRLF line ends, a foreign section, a lowercase section name, a lowercase key
    // with blanks around '=', comments and an unknown key.
    const std::string before = "; Tonewright\r\n"
                               "[Other]\r\n"
                               "Keep=me\r\n"
                               "[factors]\r\n"
                               "HallAnteil=70\r\n"
                               "; echo\r\n"
                               "echodelay = 250\r\n"
                               "Unknown=1\r\n"
                               "\r\n"
                               "[Paths]\r\n"
                               "HDDirectory=/old\r\n";
    StartWith(before);
    gSettings.echoDelay = 500;
    gSettings.virtualTrackCount = 4;
    std::strcpy(gSettings.hdDirectory, "/new");
    EXPECT_TRUE(WriteSettings());
    // The changed key keeps its spelling, blanks and place, with only the number replaced. The new
    // key Spurenzahl is inserted after the last key of its existing section and before the blank
    // line, and CRLF is used for it too.
    EXPECT_EQ(ReadFileBytes(IniPath()), "; Tonewright\r\n"
                                        "[Other]\r\n"
                                        "Keep=me\r\n"
                                        "[factors]\r\n"
                                        "HallAnteil=70\r\n"
                                        "; echo\r\n"
                                        "echodelay = 500\r\n"
                                        "Unknown=1\r\n"
                                        "Spurenzahl=4\r\n"
                                        "\r\n"
                                        "[Paths]\r\n"
                                        "HDDirectory=/new\r\n");
}

struct FontWriteCase {
    const char* name;
    const char* file;
    // change edits gFont after the read and before the write.
    std::function<void(FontSettings&)> change;
    const char* expected;
};

class FontWriteTest : public SettingsTest, public ::testing::WithParamInterface<FontWriteCase> {};

TEST_P(FontWriteTest, WritesTheFontKeysThatCount)
{
    // An empty file text gives an empty settings file, so every key starts at its default.
    StartWith(GetParam().file);
    GetParam().change(gFont);
    EXPECT_TRUE(WriteSettings());
    EXPECT_EQ(ReadFileBytes(IniPath()), GetParam().expected);
    // After a write, the font snapshot matches the held font, so an immediate second write would
    // find nothing changed.
    EXPECT_EQ(std::memcmp(&gFont, &gFontSnapshot, sizeof gFont), 0);
}

// A face name without a height writes nothing, and ReadFileBytes also returns "" when no file
// exists. A new font writes Height, Weight and FaceName only. A changed Italic is rewritten in
// place. With height 0, only Height is rewritten and the new weight stays unwritten.
INSTANTIATE_TEST_SUITE_P(
    Rules, FontWriteTest,
    testing::Values(FontWriteCase{"NoHeightNoFaceName", "", [](FontSettings& f) { std::strcpy(f.faceName, "Courier"); },
                                  ""},
                    FontWriteCase{"NewFont", "",
                                  [](FontSettings& f) {
                                      f.height = -13;
                                      f.weight = 700;
                                      std::strcpy(f.faceName, "DejaVu Sans");
                                  },
                                  "[Font]\nHeight=-13\nWeight=700\nFaceName=DejaVu Sans\n"},
                    FontWriteCase{"OnlyWhatChanged", "[Font]\nHeight=12\nWeight=400\nItalic=0\nFaceName=Arial\n",
                                  [](FontSettings& f) { f.italic = 1; },
                                  "[Font]\nHeight=12\nWeight=400\nItalic=1\nFaceName=Arial\n"},
                    FontWriteCase{"BackToTheSystemFont", "[Font]\nHeight=12\nWeight=400\nFaceName=Arial\n",
                                  [](FontSettings& f) {
                                      f.height = 0;
                                      f.weight = 700;
                                  },
                                  "[Font]\nHeight=0\nWeight=400\nFaceName=Arial\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsTest, UnreadableFileGivesDefaultsAndIsNotReplaced)
{
    // A directory at the file's path makes both reading and replacing the file fail.
    std::filesystem::create_directories(IniPath()); // a directory where the file should be
    ReadSettings();
    // A failed read still leaves every key at its default (4096 for RamBuffer), with one message
    // naming the failure.
    EXPECT_EQ(gSettings.ramBuffer, 4096);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_THAT(messages.Texts()[0], HasSubstr("cannot be read"));

    gSettings.echoDelay = 1;
    // A change forces a write. The write fails, reports it and leaves the directory standing
    // rather than removing it.
    EXPECT_FALSE(WriteSettings());
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_THAT(messages.Texts()[1], HasSubstr("cannot be saved"));
    EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
}

// Damaged files: every key still gets a value, and writing one change back
// keeps every other byte.
struct DamagedCase {
    const char* name;
    std::string file;
    // echoDelay, ramBuffer and hdDirectory give the values expected after reading the damaged
    // file.
    std::int32_t echoDelay;
    std::int32_t ramBuffer;
    const char* hdDirectory; // null: the default
};

// Splits on '\n' only, so a '\r' stays in the line. A final newline adds no empty line, and an
// unterminated last line is still kept. For example, "a\nb" and "a\nb\n" both give {"a","b"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // find returns npos when no newline remains; min turns it into the text's end so the last
        // piece is taken whole.
        const auto end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class DamagedFileTest : public SettingsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, ReadsWhatItCanAndLosesNothing)
{
    const DamagedCase& c = GetParam();
    StartWith(c.file);
    EXPECT_EQ(gSettings.echoDelay, c.echoDelay);
    EXPECT_EQ(gSettings.ramBuffer, c.ramBuffer);
    const std::string hd = c.hdDirectory ? c.hdDirectory : (Home() / "Tonewright/HDP").string();
    EXPECT_EQ(std::string(gSettings.hdDirectory), hd);
    // None of the damaged files sets NormFaktor, so it reads as its default 100 and changing it
    // below forces a write.
    EXPECT_EQ(gSettings.normalizeFactor, 100);

    gSettings.normalizeFactor = 90;
    EXPECT_TRUE(WriteSettings());
    const std::vector<std::string> before = Lines(c.file);
    const std::vector<std::string> after = Lines(ReadFileBytes(IniPath()));
    EXPECT_THAT(after, testing::Contains("NormFaktor=90"));
    // Every old line is still there, in its old order.
    auto next = after.begin();
    for (const std::string& line : before) {
        next = std::find(next, after.end(), line);
        ASSERT_NE(next, after.end()) << "lost line: " << line;
        ++next;
    }
    // One line is added when the file has a section. A file with no '[' gets three new lines
    // instead.
    EXPECT_EQ(after.size(), before.size() + 1 + (c.file.find('[') == std::string::npos ? 2 : 0));
    EXPECT_THAT(messages.Texts(), IsEmpty());
}

// The NUL and binary strings pass explicit lengths (48 and 12 bytes) so their embedded NUL bytes
// stay in the file. A value ends at its NUL: "/x" and 7. Partial lines and lines without '=' are
// skipped. The first EchoDelay wins even over a repeated section. Invalid UTF-8 in a path is kept
// as raw bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    testing::Values(
        DamagedCase{"Truncated", "[Factors]\nEchoDelay=12\nRamBuf", 12, 4096, nullptr},
        DamagedCase{"TruncatedInSectionName", "[Factors]\nRamBuffer=5000\n[Pat", 300, 5000, nullptr},
        DamagedCase{"NulBytes", std::string("[Paths]\nHDDirectory=/x\0y\n[Factors]\nEchoDelay=7\0\n", 48), 7, 4096,
                    "/x"},
        DamagedCase{"InvalidUtf8", "[Paths]\nHDDirectory=/\xff\xfe\xc3\n\xfe\xff\n[Factors]\nEchoDelay=8\n", 8, 4096,
                    "/\xff\xfe\xc3"},
        DamagedCase{"LinesWithoutEquals", "[Factors]\nEchoDelay\nRamBuffer 9000\nEchoDelay=9\n", 9, 4096, nullptr},
        DamagedCase{"DuplicateKeys", "[Factors]\nEchoDelay=1\nEchoDelay=2\n[Factors]\nEchoDelay=3\n", 1, 4096, nullptr},
        DamagedCase{"OnlyBinary",
                    std::string("\x7f"
                                "ELF\x02\x01\x01\0\0\0\0",
                                12),
                    300, 4096, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ConfigPathsTest, SettingsFileLivesInTheConfigurationDirectory)
{
    // This test does not use the fixture, so it sets HOME itself; each override restores the old
    // value when its scope ends.
    EnvironmentOverride home("HOME", "/home/musician");
    {
        // The inner block ends this override before the loop, so each loop pass starts from the
        // outer environment.
        EnvironmentOverride config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/TWR4.INI");
    }
    // The unset, empty and relative XDG_CONFIG_HOME values are all ignored, and the file falls
    // back to HOME/.config.
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/dir")}) {
        EnvironmentOverride config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(SettingsFilePath(), "/home/musician/.config/TWR4.INI");
    }
}

TEST(ConfigPathsTest, MapsOnlyTheBuiltInWindowsDirectories)
{
    EnvironmentOverride home("HOME", "/home/musician");
    // Only the drive-C names windows, hdp, rap and vip are mapped, in any letter case. Another
    // drive, a relative name and the empty string pass through unchanged.
    EXPECT_EQ(MapDefaultDirectory("c:\\windows"), "/home/musician");
    EXPECT_EQ(MapDefaultDirectory("C:\\WINDOWS"), "/home/musician");
    EXPECT_EQ(MapDefaultDirectory("C:\\HDP"), "/home/musician/Tonewright/HDP");
    EXPECT_EQ(MapDefaultDirectory("c:\\rap"), "/home/musician/Tonewright/RAP");
    EXPECT_EQ(MapDefaultDirectory("c:\\vip"), "/home/musician/Tonewright/VIP");
    EXPECT_EQ(MapDefaultDirectory("RAP"), "RAP");
    EXPECT_EQ(MapDefaultDirectory("d:\\hdp"), "d:\\hdp");
    EXPECT_EQ(MapDefaultDirectory(""), "");
}

TEST(SettingKeysTest, EveryKeyIsFoundByNameAndValuesAreCheckedBeforeAssignment)
{
    // Key lookup ignores case and gives the table's spelling. An unknown name gives nullptr.
    EXPECT_EQ(FindSettingKey("ramBUFFER")->key, "RamBuffer");
    EXPECT_EQ(FindSettingKey("FaceName")->kind, SettingKind::FaceName);
    EXPECT_EQ(FindSettingKey("Volume"), nullptr);
    // There are 56 application keys and 6 font keys.
    EXPECT_EQ(AppSettingKeys().size(), 56u);
    EXPECT_EQ(FontSettingKeys().size(), 6u);

    AppSettings s{};
    FontSettings f{};
    // AssignSetting returns nullopt on success and a refusal text otherwise.
    EXPECT_EQ(AssignSetting(*FindSettingKey("EchoDelay"), "40000", s, f), std::nullopt);
    EXPECT_EQ(s.echoDelay, 40000);
    // Assignment is stricter than reading a file. 70000 does not fit 16 bits, trailing "ms" is
    // refused rather than cut off, and BufferNumber 10 is refused where reading would clamp it to
    // 9.
    EXPECT_NE(AssignSetting(*FindSettingKey("EchoDelay"), "70000", s, f), std::nullopt);
    EXPECT_NE(AssignSetting(*FindSettingKey("EchoDelay"), "12ms", s, f), std::nullopt);
    EXPECT_NE(AssignSetting(*FindSettingKey("BufferNumber"), "10", s, f), std::nullopt);
    EXPECT_NE(AssignSetting(*FindSettingKey("UndoSteps"), "0", s, f), std::nullopt);
    EXPECT_NE(AssignSetting(*FindSettingKey("UndoMemory"), "0", s, f), std::nullopt);
    EXPECT_EQ(AssignSetting(*FindSettingKey("UndoSteps"), "20", s, f), std::nullopt);
    EXPECT_EQ(s.undoSteps, 20);
    EXPECT_NE(AssignSetting(*FindSettingKey("ResaFaktor"), "-1", s, f), std::nullopt);
    // A path with a blank is refused because reading keeps only its first word, and 130 bytes do
    // not fit the field.
    EXPECT_NE(AssignSetting(*FindSettingKey("HDDirectory"), "/a b", s, f), std::nullopt);
    EXPECT_NE(AssignSetting(*FindSettingKey("HDDirectory"), std::string(130, 'x'), s, f), std::nullopt);
    // The refused assignments left the earlier 40000 untouched.
    EXPECT_EQ(s.echoDelay, 40000);
    EXPECT_EQ(AssignSetting(*FindSettingKey("Height"), "-13", s, f), std::nullopt);
    EXPECT_EQ(f.height, -13);
}

TEST(FileHandlesTest, AvailableHandlesAreReportedWhenFewerThanWanted)
{
    // Lowering the hard limit cannot be undone, so it happens in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The soft limit is 40 and the hard limit is 60.
        rlimit limit{40, 60};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(10);
        // A request of 50 lies within the hard limit, so the full 50 is granted.
        if (RequestFileHandles(50) != 50) // raised within the hard limit
            _exit(11);
        // A request of 90 lies above the hard limit, so only 60 is granted.
        if (RequestFileHandles(90) != 60) // held at the hard limit
            _exit(12);
        // _exit ends the child without running the fixture and gtest cleanup it copied from the
        // parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    MessageCollector messages;
    // The two calls must give exactly one message, and that message names 60 handles.
    ReportFileHandles(90);
    ReportFileHandles(60);
    EXPECT_THAT(messages.Texts(), ElementsAre("Only 60 file handles available!"));
}

} // namespace

// What twrtool settings --set assigns is what the next start reads back;
// values that cannot be stored so are refused.
TEST_F(SettingsTest, AssignedValuesReadBackAsAssigned)
{
    // accepted says whether AssignSetting should take the value.
    struct Case {
        const char* key;
        std::string value;
        bool accepted;
    };
    // Values that would not survive a write and a re-read are refused. 1e-7 and 4e-7 would be
    // written with six decimals as zero, and a zero ResaFaktor reads as 1.0. 0.000001 still shows
    // in six decimals. HDDirectory takes 99 bytes but not 100, RecordProjectName takes 110, and an
    // empty value is refused for RamDirectory but accepted for RangeListDirectory, whose default
    // is empty.
    const Case cases[] = {
        {"RamDirectory", "", false},
        {"ResaFaktor", "1e-7", false},
        {"ResaFaktor", "0.0000004", false},
        {"ResaFaktor", "1.23456789", true},
        {"ResaFaktor", "0.000001", true},
        {"HDDirectory", "/" + std::string(98, 'h'), true},
        {"HDDirectory", "/" + std::string(99, 'h'), false},
        {"RecordProjectName", std::string(110, 'r'), true},
        {"RangeListDirectory", "", true},
    };
    for (const Case& c : cases) {
        // Each pass re-reads the file the previous pass wrote, so every case starts from what is
        // on disk.
        ReadSettings();
        const SettingKey& key = *FindSettingKey(c.key);
        // FormatSetting gives the text form of the key's value, so doubles are compared as they
        // would be written.
        const std::string before = FormatSetting(key, gSettings, gFont);
        const std::optional<std::string> refusal = AssignSetting(key, c.value, gSettings, gFont);
        EXPECT_EQ(!refusal.has_value(), c.accepted) << c.key << "=" << c.value;
        const std::string assigned = FormatSetting(key, gSettings, gFont);
        if (!c.accepted) {
            // A refused assignment must leave the held value as it was.
            EXPECT_EQ(assigned, before) << c.key;
        }
        ASSERT_TRUE(WriteSettings());
        ReadSettings();
        // What is read back after the write must format the same as what was assigned; for
        // 1.23456789 that is the six-decimal form.
        EXPECT_EQ(FormatSetting(key, gSettings, gFont), assigned) << c.key << "=" << c.value;
    }
    EXPECT_THAT(messages.Texts(), IsEmpty());
}

// Two programs that save different settings at the same moment both keep
// their change.
TEST_F(SettingsTest, ConcurrentSavesKeepEveryChange)
{
    // The file starts with only EchoDelay, so HallRaum is new in every round until the first save
    // adds it.
    WriteIni("[Factors]\nEchoDelay=300\n");
    for (int round = 0; round < 20; ++round) {
        std::vector<pid_t> children;
        // Two children each change a different key to the same round value and save at about the
        // same time.
        for (const char* key : {"EchoDelay", "HallRaum"}) {
            const pid_t child = ::fork();
            // Each child reads the current file itself. _exit skips the fixture destructors in the
            // child, so the child neither removes the shared scratch directory nor restores the
            // environment.
            if (child == 0) {
                ReadSettings();
                // The ! turns AssignSetting's nullopt success into true. The short-circuit skips
                // the write when the assignment is refused.
                const bool ok = !AssignSetting(*FindSettingKey(key), std::to_string(1000 + round), gSettings, gFont) &&
                                WriteSettings();
                ::_exit(ok ? 0 : 1);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            // Every child must have exited normally with status 0, meaning its assignment and its
            // save both succeeded.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // The parent reads the file after both children ended. Both keys must hold this round's
        // value, so neither save dropped the other's change.
        ReadSettings();
        EXPECT_EQ(gSettings.echoDelay, 1000 + round);
        EXPECT_EQ(gSettings.reverbRoom, 1000 + round);
    }
}
