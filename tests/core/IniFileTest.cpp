/*
 * Tests the settings-file reader and writer. The parsing tests cover the 16-bit integer rules,
 * lookups that ignore case and take the first matching key, defaults, and the 260-byte text
 * buffer. The editing cases check that SetString changes or adds a single line and leaves every
 * other byte alone, and that it refuses keys and values that cannot stand on one line. The disk
 * tests use a scratch directory to check that a save keeps the file's mode, creates missing
 * folders, follows links and leaves no temporary file. They also check that unreadable files,
 * named pipes and failed saves leave existing data untouched, and that an unchanged value writes
 * nothing.
 */
#include "core/IniFile.h"

#include "ScratchDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

using namespace twr;

namespace {

using coretest::ReadFileBytes;
using coretest::ScratchDirectory;
using coretest::WriteFileBytes;

struct IntCase {
    const char* value;
    std::uint16_t expected;
};

class ProfileIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntTest, ReadsLeadingDecimalDigitsAsSixteenBits)
{
    EXPECT_EQ(ParseProfileInt(GetParam().value), GetParam().expected) << '"' << GetParam().value << '"';
}

// Each case traced: "0x10" stops at the 'x' and gives 0, and "- 5" gives 0 because a space follows
// the sign. -25536 becomes -25536 + 65536 = 40000. -40000 stops at -32768, whose 16 bits read as
// 32768.
INSTANTIATE_TEST_SUITE_P(Values, ProfileIntTest,
                         testing::Values(IntCase{"42", 42}, IntCase{"  42  ", 42}, IntCase{"\t7", 7},
                                         IntCase{"102abc", 102}, IntCase{"abc", 0}, IntCase{"0x10", 0},
                                         IntCase{"+7", 7}, IntCase{"- 5", 0}, IntCase{"65535", 65535},
                                         // A value written as a signed 16-bit number reads back as its 16 bits.
                                         IntCase{"-1", 65535}, IntCase{"-25536", 40000},
                                         // Beyond 16 bits the value stops at the nearest end.
                                         IntCase{"65536", 65535}, IntCase{"99999999999999999999", 65535},
                                         IntCase{"-40000", 32768}));

// "top=ignored" comes before any section, and "echodelay=999" repeats a key that is already set.
// "[ factors ]" is a second Factors section written with spaces. Its EchoDelay=1 loses to the
// earlier 250, while HallAnteil is found only there.
constexpr const char* kSample = "; Tonewright settings\n"
                                "top=ignored\n"
                                "[Factors]\n"
                                "  EchoDelay = 250  \n"
                                "echodelay=999\n"
                                "no equals sign here\n"
                                "; HallAnteil=10\n"
                                "Empty=\n"
                                "\n"
                                "[Unknown]\n"
                                "Foo=bar\n"
                                "[ factors ]\n"
                                "HallAnteil=70\n"
                                "EchoDelay=1\n";

TEST(IniFileTest, LooksUpSectionsAndKeysIgnoringCaseAndTakesTheFirstKey)
{
    const IniFile ini(kSample);
    EXPECT_EQ(ini.Find("FACTORS", "echodelay"), "250");
    EXPECT_EQ(ini.GetInt("factors", "EchoDelay", 5), 250);
    // A section that appears twice is searched in file order.
    EXPECT_EQ(ini.GetInt("Factors", "HallAnteil", 5), 70);
    EXPECT_EQ(ini.Find("Unknown", "foo"), "bar");
    // Comments, lines without '=' and lines before the first section never match.
    EXPECT_EQ(ini.Find("Factors", "no equals sign here"), std::nullopt);
    EXPECT_EQ(ini.Find("Factors", "; HallAnteil"), std::nullopt);
    EXPECT_EQ(ini.Find("", "top"), std::nullopt);
    EXPECT_EQ(ini.Find("Factors", "Missing"), std::nullopt);
}

TEST(IniFileTest, AbsentOrEmptyIntegerGivesTheDefaultAsSixteenBits)
{
    const IniFile ini(kSample);
    EXPECT_EQ(ini.GetInt("Factors", "Missing", 300), 300);
    // The default goes through the same 16-bit rule, so -1 comes back as 65535.
    EXPECT_EQ(ini.GetInt("Factors", "Missing", -1), 65535);
    // An empty value counts as absent for integers, so the default 17 is returned rather than 0.
    EXPECT_EQ(ini.GetInt("Factors", "Empty", 17), 17);
    EXPECT_EQ(ini.GetInt("Nowhere", "EchoDelay", 3), 3);
}

TEST(IniFileTest, TextReadsUseTheDefaultAndFitA260ByteBuffer)
{
    const std::string longValue(400, 'x');
    std::string text = "[Paths]\nLong=" + longValue + "\nEmpty=\nNul=ab";
    text += '\0';
    text += "cd\n";
    const IniFile ini(text);
    // The 400 characters are cut to 259, which leaves room for the terminator in a 260-byte
    // buffer.
    EXPECT_EQ(ini.GetString("Paths", "Long", "d"), std::string(259, 'x'));
    // An empty text value is returned as an empty string, not as the default, unlike GetInt.
    EXPECT_EQ(ini.GetString("Paths", "Empty", "d"), "");
    EXPECT_EQ(ini.GetString("Paths", "Absent", "default"), "default");
    // The value ends at the embedded NUL, so "cd" is lost.
    EXPECT_EQ(ini.GetString("Paths", "Nul", ""), "ab");
}

TEST(IniFileTest, ByteOrderMarkDoesNotHideTheFirstSection)
{
    // The three leading bytes are the UTF-8 byte order mark. -13 read as 16 bits is 0xFFF3
    // (65523).
    const IniFile ini("\xEF\xBB\xBF[Font]\r\nHeight=-13\r\n");
    EXPECT_EQ(ini.GetInt("Font", "Height", 0), 0xFFF3);
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

// The text is compared byte for byte, and a real change must mark the file modified.
TEST_P(IniWriteTest, ChangesOneLineAndKeepsEveryOther)
{
    const WriteCase& c = GetParam();
    IniFile ini(c.before);
    ASSERT_TRUE(ini.SetString(c.section, c.key, c.value));
    EXPECT_EQ(ini.Text(), c.after);
    EXPECT_TRUE(ini.IsModified());
}

// The cases show a changed value keeping the key's spelling and spacing, and a new key going in
// before the blank line that ends its section. A new section is appended after a blank line, with
// the missing final newline added first. New lines take the file's own line ending. The junk case
// passes an explicit length of 22 so that its two NUL bytes stay in the string: 4 + 8 + 4 + 6
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    testing::Values(
        WriteCase{"InPlaceKeepsSpellingCommentsAndOrder",
                  "; mine\n[Factors]\nA=1\n  echodelay = 250\nB=2\n\n[Other]\nX=y\n", "FACTORS", "EchoDelay", "40",
                  "; mine\n[Factors]\nA=1\n  echodelay = 40\nB=2\n\n[Other]\nX=y\n"},
        WriteCase{"OnlyTheFirstOfTwoKeysChanges", "[S]\nK=1\nK=2\n", "S", "k", "3", "[S]\nK=3\nK=2\n"},
        WriteCase{"NewKeyGoesAtTheEndOfItsSection", "[Factors]\nA=1\n\n[Paths]\nP=/x\n", "factors", "B", "2",
                  "[Factors]\nA=1\nB=2\n\n[Paths]\nP=/x\n"},
        WriteCase{"NewSectionIsAppended", "[Factors]\nA=1", "Colors", "Grid", "0",
                  "[Factors]\nA=1\n\n[Colors]\nGrid=0\n"},
        WriteCase{"EmptyFileGetsSectionAndKey", "", "Factors", "RamBuffer", "16384", "[Factors]\nRamBuffer=16384\n"},
        WriteCase{"WindowsLineEndingsAreKept", "[S]\r\nA=1\r\n", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
        WriteCase{"InPlaceKeepsTheLineEnding", "[S]\r\nA=1\r\nZ=0", "S", "A", "22", "[S]\r\nA=22\r\nZ=0"},
        WriteCase{"JunkBytesAroundSurvive", std::string("[S]\n\xff\xfe junk\nA=1\n\0\0bin\n", 22) + "[T]\n\x80=\xc3\n",
                  "T", "B", "2", std::string("[S]\n\xff\xfe junk\nA=1\n\0\0bin\n", 22) + "[T]\n\x80=\xc3\nB=2\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// Six writes are refused: a newline or NUL in the value, '=' in the key, an empty key, ']' in the
// section and a key starting with ';'. After them the text is unchanged and not marked modified.
TEST(IniFileTest, RefusesWhatCannotStandOnOneLine)
{
    const std::string text = "[S]\nA=1\n";
    IniFile ini(text);
    EXPECT_FALSE(ini.SetString("S", "A", "two\nlines"));
    EXPECT_FALSE(ini.SetString("S", "A", std::string("nul\0", 4)));
    EXPECT_FALSE(ini.SetString("S", "A=B", "1"));
    EXPECT_FALSE(ini.SetString("S", "", "1"));
    EXPECT_FALSE(ini.SetString("S]", "A", "1"));
    EXPECT_FALSE(ini.SetString("S", ";A", "1"));
    EXPECT_EQ(ini.Text(), text);
    EXPECT_FALSE(ini.IsModified());

    // The names match case-insensitively and the value is the same, so the call succeeds without
    // marking a change.
    EXPECT_TRUE(ini.SetString("s", "a", "1"));
    EXPECT_FALSE(ini.IsModified()) << "an unchanged value is no change";
}

class IniFileOnDiskTest : public ::testing::Test {
protected:
    std::filesystem::path File(const char* name = "TWR4.INI") const { return scratch.Path() / name; }
    ScratchDirectory scratch;
};

TEST_F(IniFileOnDiskTest, SaveReplacesTheFileAtomicallyAndKeepsItsMode)
{
    WriteFileBytes(File(), "[S]\nA=1\n");
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    IniFile ini;
    ASSERT_EQ(ini.Load(File()), IniFile::LoadResult::Loaded);
    ASSERT_TRUE(ini.SetString("S", "A", "2"));
    ASSERT_TRUE(ini.Save(File())) << ini.Error();

    EXPECT_EQ(ReadFileBytes(File()), "[S]\nA=2\n");
    struct stat status {};
    ASSERT_EQ(::stat(File().c_str(), &status), 0);
    // Mode 0640 is kept, and the single directory entry shows that no temporary file is left
    // behind.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Nothing but the settings file is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
}

TEST_F(IniFileOnDiskTest, SaveCreatesMissingDirectoriesAndFollowsSymbolicLinks)
{
    const auto nested = scratch.Path() / "a" / "b" / "TWR4.INI";
    // The folders a and b are created by the write.
    EXPECT_TRUE(WriteProfileString(nested, "Paths", "HDDirectory", "/data/hdp"));
    EXPECT_EQ(ReadProfileString(nested, "paths", "hddirectory", ""), "/data/hdp");

    const auto link = File("link.ini");
    std::filesystem::create_symlink(nested, link);
    // Writing through the link keeps the link itself and changes the file it points to.
    EXPECT_TRUE(WriteProfileString(link, "Paths", "HDDirectory", "/other"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(nested), "[Paths]\nHDDirectory=/other\n");
}

TEST_F(IniFileOnDiskTest, MissingFileReadsAsEmptyAndUnreadableFileIsNeverOverwritten)
{
    IniFile ini;
    EXPECT_EQ(ini.Load(File("absent.ini")), IniFile::LoadResult::Missing);
    EXPECT_EQ(ReadProfileInt(File("absent.ini"), "S", "A", 7), 7);

    // A directory where the file should be cannot be read; writing must not replace it.
    std::filesystem::create_directory(File());
    EXPECT_EQ(ini.Load(File()), IniFile::LoadResult::Unreadable);
    EXPECT_FALSE(ini.Error().empty());
    std::string error;
    EXPECT_FALSE(WriteProfileString(File(), "S", "A", "1", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(IniFileOnDiskTest, NamedPipeIsRefusedWithoutWaitingForAWriter)
{
    // Opening a FIFO to read blocks until a writer appears, so Load must refuse it and report the
    // reason without waiting.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    IniFile ini;
    EXPECT_EQ(ini.Load(File()), IniFile::LoadResult::Unreadable);
    EXPECT_THAT(ini.Error(), testing::HasSubstr("not a regular file"));
}

TEST_F(IniFileOnDiskTest, FailedSaveLeavesTheOldFile)
{
    WriteFileBytes(File("plain"), "not a directory");
    IniFile ini("[S]\nA=1\n");
    // "plain" is a regular file, so no directory can be made under it; the save fails and reports
    // an error.
    EXPECT_FALSE(ini.Save(scratch.Path() / "plain" / "TWR4.INI"));
    EXPECT_FALSE(ini.Error().empty());
    EXPECT_EQ(ReadFileBytes(File("plain")), "not a directory");
}

TEST_F(IniFileOnDiskTest, UnchangedValueWritesNothing)
{
    WriteFileBytes(File(), "[S]\nA = 1\n");
    const auto before = std::filesystem::last_write_time(File());
    // The file is made read-only before the write.
    ASSERT_EQ(::chmod(File().c_str(), 0444), 0); // a write would have to replace the file
    // "A = 1" already holds the value 1, so the file's time and bytes, spacing included, stay as
    // they were.
    EXPECT_TRUE(WriteProfileString(File(), "s", "a", "1"));
    EXPECT_EQ(std::filesystem::last_write_time(File()), before);
    EXPECT_EQ(ReadFileBytes(File()), "[S]\nA = 1\n");
}

} // namespace
