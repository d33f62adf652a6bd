/*
 * Tests the profile functions WriteProfileString, ReadProfileString and MergeProfileFile on files
 * in a fresh scratch directory. A write matches section and key names regardless of case and
 * rewrites only the target line. It creates a missing file, directory or section, keeps the file's
 * line-end style, and refuses names or values that would add lines or keys. It replaces the file
 * with its mode kept and no temporary left over, and a symbolic link is followed to the real file.
 * A merge adds only the keys the destination lacks.
 */
#include "IniProfile.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using insttest::ReadFileBytes;
using insttest::WriteFileBytes;

class IniProfile : public ::testing::Test {
protected:
    insttest::ScratchDirectory dir;
    // This member is initialized from dir, so dir must stay declared before it.
    std::string ini = dir / "TWR4.INI";
};

TEST_F(IniProfile, ChangesOneKeyInPlaceAndKeepsEveryOtherLine)
{
    WriteFileBytes(ini, "; my settings\n"
                        "[Factors]\n"
                        "RamBuffer=16384\n"
                        "\n"
                        "[paths]\n"
                        "  ramdirectory = /old/RAP  \n"
                        "ImportDirectory=/home/u/samples\n"
                        "\n"
                        "[Colors]\n"
                        "ForeGround=255\n");
    // The "[paths]" header and the padded lowercase key still match. The key line is rewritten as
    // Key=value in the caller's spelling, while the header keeps its own case.
    ASSERT_TRUE(WriteProfileString(ini, "Paths", "RamDirectory", "/new/RAP"));
    EXPECT_EQ(ReadFileBytes(ini), "; my settings\n"
                                  "[Factors]\n"
                                  "RamBuffer=16384\n"
                                  "\n"
                                  "[paths]\n"
                                  "RamDirectory=/new/RAP\n"
                                  "ImportDirectory=/home/u/samples\n"
                                  "\n"
                                  "[Colors]\n"
                                  "ForeGround=255\n");
}

TEST_F(IniProfile, AddsAMissingKeyAtTheEndOfItsSection)
{
    WriteFileBytes(ini, "[Paths]\nRamDirectory=/r\n\n[Colors]\nGrid=0\n");
    ASSERT_TRUE(WriteProfileString(ini, "PATHS", "VipDirectory", "/v"));
    // The new key goes after the last key of its section, before the blank line that precedes the
    // next section.
    EXPECT_EQ(ReadFileBytes(ini), "[Paths]\nRamDirectory=/r\nVipDirectory=/v\n\n[Colors]\nGrid=0\n");
}

TEST_F(IniProfile, CreatesTheFileItsDirectoryAndMissingSections)
{
    const std::string nested = dir / "config/sub/TWR4.INI";
    ASSERT_TRUE(WriteProfileString(nested, "Paths", "HDDirectory", "/p/HDP"));
    ASSERT_TRUE(WriteProfileString(nested, "Record", "Mono", "1"));
    // The second write adds its new section after a blank line.
    EXPECT_EQ(ReadFileBytes(nested), "[Paths]\nHDDirectory=/p/HDP\n\n[Record]\nMono=1\n");
    EXPECT_EQ(ReadProfileString(nested, "paths", "hddirectory"), "/p/HDP");
    // A key that is absent reads as an empty optional.
    EXPECT_FALSE(ReadProfileString(nested, "Paths", "RamDirectory"));
}

TEST_F(IniProfile, KeepsCrLfLineEndsAndAFileWithoutFinalLineEnd)
{
    WriteFileBytes(ini, "[Paths]\r\nRamDirectory=/r");
    ASSERT_TRUE(WriteProfileString(ini, "Paths", "VipDirectory", "/v"));
    // The added line uses CR LF like the existing lines, and the missing final line end is
    // supplied.
    EXPECT_EQ(ReadFileBytes(ini), "[Paths]\r\nRamDirectory=/r\r\nVipDirectory=/v\r\n");
}

TEST_F(IniProfile, RefusesTextThatWouldAddLinesOrKeys)
{
    WriteFileBytes(ini, "[Paths]\nRamDirectory=/r\n");
    // Four refusals in turn: a value with line breaks, a key containing '=', a section containing
    // ']', and an empty key.
    EXPECT_FALSE(WriteProfileString(ini, "Paths", "RamDirectory", "/x\n[Evil]\nKey=1"));
    EXPECT_FALSE(WriteProfileString(ini, "Paths", "Ram=Directory", "/x"));
    EXPECT_FALSE(WriteProfileString(ini, "Pa]ths", "RamDirectory", "/x"));
    EXPECT_FALSE(WriteProfileString(ini, "Paths", "", "/x"));
    // None of the refused writes touched the file.
    EXPECT_EQ(ReadFileBytes(ini), "[Paths]\nRamDirectory=/r\n");
}

TEST_F(IniProfile, ReplacesTheFileAtomicallyKeepingItsPermissions)
{
    WriteFileBytes(ini, "[Paths]\nRamDirectory=/r\n");
    // Mode 0600 is set so the check below can see that the rewrite kept it.
    ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
    ASSERT_TRUE(WriteProfileString(ini, "Paths", "RamDirectory", "/s"));
    struct stat info {};
    ASSERT_EQ(::stat(ini.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    // Exactly one entry, the INI itself, remains in the directory.
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(IniProfile, ASettingsFileBehindASymbolicLinkIsChangedWhereItLives)
{
    const std::string real = dir / "dotfiles/TWR4.INI";
    WriteFileBytes(real, "[Paths]\nRamDirectory=/r\n");
    std::filesystem::create_symlink(real, ini);
    ASSERT_TRUE(WriteProfileString(ini, "Paths", "RamDirectory", "/s"));
    // The link itself survives as a link instead of being replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(ReadFileBytes(real), "[Paths]\nRamDirectory=/s\n");
}

TEST_F(IniProfile, MergeAddsOnlyTheKeysTheDestinationLacks)
{
    const std::string shipped = dir / "shipped.ini";
    WriteFileBytes(shipped, "[Factors]\nRamBuffer=8192\nEchoDelay=300\n\n[Record]\nMono=0\n");
    // The destination's lowercase section and key match the shipped ones, so its value 65536 is
    // kept.
    WriteFileBytes(ini, "[factors]\nramBUFFER=65536\n");
    ASSERT_TRUE(MergeProfileFile(shipped, ini));
    EXPECT_EQ(ReadProfileString(ini, "Factors", "RamBuffer"), "65536");
    EXPECT_EQ(ReadProfileString(ini, "Factors", "EchoDelay"), "300");
    EXPECT_EQ(ReadProfileString(ini, "Record", "Mono"), "0");

    const std::string fresh = dir / "fresh.ini";
    // When the destination does not exist, the merge result is a byte-for-byte copy of the shipped
    // file.
    ASSERT_TRUE(MergeProfileFile(shipped, fresh));
    EXPECT_EQ(ReadFileBytes(fresh), ReadFileBytes(shipped));
}

} // namespace
