/*
 * Tests InfFile::Parse and InfFile::Read. Section lookup ignores case, and a repeated header adds
 * to the same section in order. Each entry reads the OPTIONAL, RENAME and OVERWRITE options. Paths
 * that leave their directory, unknown options or modes, entries before any header and broken
 * headers are refused, each with a reason.
 */
#include "InfFile.h"

#include <gtest/gtest.h>

namespace {

TEST(InfFile, ReadsSectionsEntriesAndOptions)
{
    // The lowercase "optional" with spaces around the comma and a CR line end still counts. The
    // second "[vorn]" header continues the VORN section.
    const auto inf = InfFile::Parse("; comment\n"
                                    "[VORN]\n"
                                    "twr4\n"
                                    "  twrhelp.txt , optional \r\n"
                                    "README.txt, RENAME=Twr-Demo.txt\n"
                                    "\n"
                                    "[Windows]\n"
                                    "TWR4.INI, OVERWRITE=MergeIni\n"
                                    "[vorn]\n"
                                    "tonewright.svg, OVERWRITE=NEVER\n");
    ASSERT_TRUE(inf);
    const auto* vorn = inf->Section("Vorn");
    ASSERT_TRUE(vorn);
    // Three entries come from the first header and one from the "[vorn]" header.
    ASSERT_EQ(vorn->size(), 4u);
    EXPECT_EQ((*vorn)[0].source, "twr4");
    EXPECT_FALSE((*vorn)[0].optional);
    EXPECT_TRUE((*vorn)[1].optional);
    EXPECT_EQ((*vorn)[2].source, "README.txt");
    EXPECT_EQ((*vorn)[2].destination, "Twr-Demo.txt");
    EXPECT_EQ((*vorn)[3].overwrite, OverwriteMode::Never);
    ASSERT_TRUE(inf->Section("WINDOWS"));
    EXPECT_EQ(inf->Section("WINDOWS")->front().overwrite, OverwriteMode::MergeIni);
    EXPECT_FALSE(inf->Section("RAP"));
}

TEST(InfFile, RefusesNamesThatLeaveTheirDirectoryAndMalformedLines)
{
    // Each text fails for a single reason: a parent, absolute or nested path; a bad rename target;
    // an unknown option or overwrite mode; an entry with no section; an unclosed header; or an
    // empty header.
    const char* bad[] = {
        "[VORN]\n../../.bashrc\n",
        "[VORN]\n/etc/passwd\n",
        "[VORN]\nsub/file\n",
        "[VORN]\nfile, RENAME=../x\n",
        "[VORN]\nfile, COMPRESSED\n",
        "[VORN]\nfile, OVERWRITE=SOMETIMES\n",
        "twr4\n",
        "[VORN\ntwr4\n",
        "[]\ntwr4\n",
    };
    for (const char* text : bad) {
        std::string why;
        EXPECT_FALSE(InfFile::Parse(text, &why)) << text;
        // Every refusal must also fill in the reason string.
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(InfFile, AMissingFileCannotBeRead)
{
    std::string why;
    EXPECT_FALSE(InfFile::Read("/nonexistent/TWRSETUP.INF", &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
