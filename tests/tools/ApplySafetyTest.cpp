#include "FileCommandFixture.h"

#include <algorithm>
#include <map>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

using FileMap = std::map<std::string, std::string>;

// twrtool apply changes a project's files only when --out names them: the
// steps run on working files of the program's own.
class ApplySafetyTest : public FileCommandTest {
protected:
    // Every file of a folder (directories, such as a work area, are left out).
    FileMap Files(const std::string& directory) const
    {
        FileMap files;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            if (!entry.is_directory())
                files[entry.path().filename().string()] = tooltest::ReadWholeFile(entry.path().string());
        return files;
    }
    // Every entry of a folder, files and directories.
    std::vector<std::string> Entries(const std::string& directory) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // An HD project K.hdp of 400 stereo samples in hd/, beside a user's
    // Clip, Undo and Temp.
    std::string MakeProjects()
    {
        std::vector<std::int16_t> frames;
        for (int i = 0; i < 800; ++i)
            frames.push_back(static_cast<std::int16_t>(i * 37 - 9000));
        const std::string wav = Write("k.wav", WaveBytes(2, 8000, frames));
        for (const char* name : {"K.hdp", "Clip.hdp", "Undo.hdp", "Temp.hdp"})
            EXPECT_EQ(Run({"convert", wav, Dir("hd") + "/" + name}).exitCode, 0) << name;
        return Dir("hd") + "/K.hdp";
    }
};

// The reproduction: a length-changing step without --out used to leave a
// project that no longer opened; with --out OTHER, IN changed too.
TEST_F(ApplySafetyTest, WithoutOutNothingIsWrittenAndOutOtherLeavesIn)
{
    const std::string in = MakeProjects();
    const FileMap before = Files(Dir("hd"));
    const std::vector<std::string> entries = Entries(Dir("hd"));
    const std::vector<std::vector<std::string>> runs = {
        {"range=100:200", "delete"},
        {"range=0:400", "invert"},
        {"range=10:20", "delete", "undo", "redo", "--set", "UndoFlags=4"},
    };
    for (const auto& steps : runs) {
        std::vector<std::string> args = {"apply", in};
        args.insert(args.end(), steps.begin(), steps.end());
        const tooltest::ToolResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Files(Dir("hd")), before) << steps[0];
        EXPECT_EQ(Entries(Dir("hd")), entries) << "no working file stays";
    }
    const tooltest::ToolResult info = Run({"info", in});
    EXPECT_EQ(info.exitCode, 0) << info.err;

    const tooltest::ToolResult other = Run({"apply", in, "range=100:200", "delete", "--out", Path("other.hdp")});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(Files(Dir("hd")), before);
    EXPECT_THAT(Run({"info", Path("other.hdp")}).out, HasSubstr("\"length\": 300"));

    // --out IN is a save in place.
    const tooltest::ToolResult inPlace = Run({"apply", in, "range=100:200", "delete", "--out", in});
    ASSERT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_THAT(Run({"info", in}).out, HasSubstr("\"length\": 300"));
    for (const char* user : {"Clip.hdp", "Undo.hdp", "Temp.hdp"})
        EXPECT_EQ(tooltest::ReadWholeFile(Dir("hd") + "/" + user), before.at(user)) << user;
}

// Past the file-size limit (ulimit -f) a save in place fails with its message
// and exit 1; the project stays as it was saved, the user's files beside it
// too.
TEST_F(ApplySafetyTest, SaveInPlacePastTheFileSizeLimitFailsAndChangesNothing)
{
    const std::string in = MakeProjects();
    const FileMap before = Files(Dir("hd"));
    const tooltest::ToolResult r =
        tooltest::RunProgram("/bin/sh",
                             {"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", tooltest::ToolPath(), "apply", in,
                              "range=0:800", "resample", "--set", "ResaFaktor=8", "--out", in},
                             {{"HOME", Dir("home")}, {"XDG_CONFIG_HOME", Dir("config")}});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(Files(Dir("hd")), before);
}

// Like convert, apply --out refuses what loaded with errors unless forced;
// a name that differs from another project's only in case is refused even
// then, and the refusal names the other file.
TEST_F(ApplySafetyTest, OutRefusesDamagedProjectsAndOtherSpellings)
{
    const std::string in = MakeProjects();
    std::filesystem::resize_file(in, std::filesystem::file_size(in) - 10);
    const std::string damaged = tooltest::ReadWholeFile(in);
    const tooltest::ToolResult refused = Run({"apply", in, "range=0:10", "invert", "--out", in});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("was loaded with errors"));
    EXPECT_EQ(tooltest::ReadWholeFile(in), damaged);
    const tooltest::ToolResult forced = Run({"apply", in, "range=0:10", "invert", "--out", in, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;

    const FileMap before = Files(Dir("hd"));
    for (const char* other : {"K.HDP", "k.Hdp"}) {
        const tooltest::ToolResult r =
            Run({"apply", in, "range=0:10", "invert", "--force", "--out", Dir("hd") + "/" + other});
        EXPECT_EQ(r.exitCode, 1) << other;
        EXPECT_THAT(r.err, HasSubstr("K.hdp exists")) << other;
        const tooltest::ToolResult convert = Run({"convert", "--force", Path("k.wav"), Dir("hd") + "/" + other});
        EXPECT_EQ(convert.exitCode, 1) << other;
        EXPECT_THAT(convert.err, HasSubstr("K.hdp exists")) << other;
    }
    EXPECT_EQ(Files(Dir("hd")), before);
}

} // namespace
