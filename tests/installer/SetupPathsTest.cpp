/*
 * Table-driven checks of the path and name validators in SetupPaths, and of how MakePath joins a
 * directory and a name. Directories must be absolute with components of at most 255 bytes and no
 * NUL. File paths must not end in a slash, and section names must be non-empty with no ']'. Plain
 * file names may not be empty, ".", ".." or contain a slash.
 */
#include "SetupPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(SetupPaths, ValidDirectoriesAreAbsoluteWithShortComponentsAndNoNul)
{
    // A component of 255 characters is the longest accepted; 256 is refused wherever it appears,
    // with or without a trailing slash.
    const std::string longest(255, 'a');
    const std::string tooLong(256, 'a');
    struct Case {
        std::string path;
        bool valid;
    };
    const Case cases[] = {
        {"/", true},
        {"/home/user/Tonewright", true},
        {"/home/user/Tonewright/", true},
        {"/with space/and-ümlaut", true},
        {"/" + longest + "/x", true},
        {"/" + tooLong, false},
        {"/x/" + tooLong + "/", false},
        {"", false},
        {"relative/dir", false},
        {"~/Tonewright", false},
        {"C:\\TWR", false},
        {"/bad\0name"s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDirectory(c.path), c.valid) << '"' << c.path << '"';
}

TEST(SetupPaths, FilePathsMustNotEndInASlash)
{
    EXPECT_TRUE(IsValidFilePath("/home/u/.config/TWR4.INI"));
    EXPECT_FALSE(IsValidFilePath("/home/u/.config/"));
    EXPECT_FALSE(IsValidFilePath("TWR4.INI"));
}

TEST(SetupPaths, SectionNamesAreNotEmptyAndHaveNoClosingBracket)
{
    EXPECT_TRUE(IsValidSectionName("VORN"));
    // Only ']' is refused, so an opening bracket is allowed.
    EXPECT_TRUE(IsValidSectionName("Source Media [1"));
    EXPECT_FALSE(IsValidSectionName(""));
    EXPECT_FALSE(IsValidSectionName("VO]RN"));
}

TEST(SetupPaths, PlainFileNamesStayInsideTheirDirectory)
{
    EXPECT_TRUE(IsPlainFileName("house.vip"));
    // Names that merely begin with dots are allowed; only exactly "." and ".." are refused.
    EXPECT_TRUE(IsPlainFileName("..hidden"));
    for (const char* bad : {"", ".", "..", "../house.vip", "/etc/passwd", "sub/file"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(SetupPaths, MakePathJoinsWithOneSlash)
{
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    };
    // An empty name returns the directory unchanged, trailing slash included, and an empty
    // directory returns the name alone.
    const Case cases[] = {
        {"/x/apps", "VORN", "/x/apps/VORN"}, {"/x/apps/", "VORN", "/x/apps/VORN"}, {"/", "VORN", "/VORN"},
        {"/x/apps", "", "/x/apps"},          {"/x/apps/", "", "/x/apps/"},         {"", "VORN", "VORN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakePath(c.directory, c.name), c.joined) << c.directory << " + " << c.name;
}

} // namespace
