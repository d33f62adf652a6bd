/*
 * Checks what twrtool info prints for an imported WAV, for unreadable or missing files, and for a
 * virtual project whose source is found through the RAM directory named in the fixture's TWR4.INI.
 * The assertions look for pretty-printed members as substrings, so they depend on the member text
 * and, where a trailing comma is included, on the member not being last.
 */
#include "FileCommandFixture.h"

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;
using testing::Not;

class InfoCommandTest : public FileCommandTest {};

TEST_F(InfoCommandTest, DescribesAnImportedWave)
{
    // Six interleaved stereo samples make three frames; the project name takes the file's stem
    // with a .RAP extension.
    const std::string wav = Write("take.wav", WaveBytes(2, 32000, {1, -1, 2, -2, 3, -3}));
    const tooltest::ToolResult r = Run({"info", wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* member :
         {"\"kind\": 40,", "\"name\": \"take.RAP\",", "\"virtual\": false,", "\"storage\": 1,", "\"tracks\": 2,",
          "\"bits\": 16,", "\"rate\": 32000,", "\"length\": 3,", "\"upper\": 16383,", "\"ranges\": [],",
          "\"tempo\": 120.0,", "\"ppq\": 96,", "\"raster_kind\": 3,", "\"factor\": 1.0", "\"messages\": []"})
        EXPECT_THAT(r.out, HasSubstr(member));
    // A physical project carries no objects member at all.
    EXPECT_THAT(r.out, Not(HasSubstr("\"objects\"")));
}

TEST_F(InfoCommandTest, UnreadableFileStillPrintsItsMessagesAndFails)
{
    // 64 bytes of 'x' have no RIFF header, so loading fails, yet the JSON is still printed.
    const std::string junk = Write("junk.bin", std::string(64, 'x'));
    const tooltest::ToolResult r = Run({"info", junk});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_THAT(r.out, HasSubstr("\"kind\": 2,"));
    // The same message appears in the JSON messages array and on standard error.
    EXPECT_THAT(r.out, HasSubstr("\"messages\": [\n    \"Not a Wave File!\"\n  ]"));
    EXPECT_THAT(r.err, HasSubstr("Not a Wave File!"));

    const tooltest::ToolResult missing = Run({"info", Path("nothing.wav")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_THAT(missing.out, HasSubstr("Cannot open File"));
    // Standard error must hold exactly the one message line with the path.
    EXPECT_EQ(missing.err, "Cannot open File " + Path("nothing.wav") + "\n") << "one message, one line";
    // Calling info with no path is a usage error, exit code 2.
    EXPECT_EQ(Run({"info"}).exitCode, 2);
}

// The vip names its source loop.rap, while the file written to the RAM directory is LOOP.RAP, and
// info reports the source as LOOP.RAP.
TEST_F(InfoCommandTest, VirtualProjectFindsItsSourcesInTheRamDirectoryOfTheSettings)
{
    // The source, converted into the RAM directory named by TWR4.INI.
    ASSERT_EQ(Run({"convert", Write("src.wav", WaveBytes(1, 22050, std::vector<std::int16_t>(500, 9))),
                   Dir("ram") + "/LOOP.RAP"})
                  .exitCode,
              0);
    const std::string vip = filetest::OneObjectVipBytes();
    const tooltest::ToolResult r = Run({"info", Write("song.vip", vip)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* member :
         {"\"kind\": 34,", "\"virtual\": true,", "\"objects\": [", "\"name\": \"Hook\",", "\"source\": \"LOOP.RAP\",",
          "\"source_track\": 0,", "\"source_start\": 100,", "\"start\": 600,", "\"hotspot\": 5,", "\"fade_in\": 10,",
          "\"volume\": 40000,", "\"group\": 2,", "\"previous_group\": 1,", "\"colour\": 255,",
          "\"background\": 16777215"})
        EXPECT_THAT(r.out, HasSubstr(member));
}

} // namespace
