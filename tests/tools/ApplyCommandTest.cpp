/*
 * Runs the twrtool apply command end to end. Each test writes a WAV or project file, runs apply
 * with a list of steps, reads the resulting samples back with twrtool samples and checks the JSON
 * report printed on standard output. Steps run in order over one project: a range= step sets the
 * range the following commands work on, and copy fills the clip that insert and mix use. Exit code
 * 0 means every step ran, 1 that a step was refused or the input could not be opened, and 2 that
 * the arguments were wrong.
 */
#include "FileCommandFixture.h"

#include <sstream>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;
using testing::Not;

// Alternating signs and distinct sizes make each command's effect visible sample by sample.
const std::vector<std::int16_t> kMono{100, -200, 300, -400, 500, -600, 700, -800};

class ApplyCommandTest : public FileCommandTest {
protected:
    // The samples of one track of a file, as twrtool samples prints them.
    std::vector<int> Samples(const std::string& path, int track = 0) const
    {
        // Reading stops at the first token that is not an integer, so output with no leading
        // numbers yields an empty vector.
        const tooltest::ToolResult r = Run({"samples", path, "--track", std::to_string(track)});
        std::vector<int> values;
        std::istringstream lines(r.out);
        for (int v = 0; lines >> v;)
            values.push_back(v);
        return values;
    }
    // Runs apply with the arguments after IN; the result goes to out.rap.
    tooltest::ToolResult Apply(const std::string& in, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"apply", in});
        return Run(args);
    }
};

struct StepCase {
    const char* what;
    std::vector<std::string> args;
    std::vector<int> track0;
};

TEST_F(ApplyCommandTest, StepsChangeTheSamplesAsTheirCommandsDo)
{
    const std::string wav = Write("s.wav", WaveBytes(1, 8000, kMono));
    // Ranges are half open: range=1:3 zeroes samples 1 and 2. Sample data / 2 halves the length,
    // giving (100 - 200) / 2 = -50 for each pair. Copy followed by insert at 0:0 puts the copied
    // 700, -800 in front.
    const std::vector<StepCase> cases{
        {"set zero", {"range=1:3", "set-zero"}, {100, 0, 0, -400, 500, -600, 700, -800}},
        {"amplitude / 2", {"amplitude-half"}, {50, -100, 150, -200, 250, -300, 350, -400}},
        {"amplitude * 2", {"amplitude-double"}, {200, -400, 600, -800, 1000, -1200, 1400, -1600}},
        {"invert", {"range=0:2", "invert"}, {-100, 200, 300, -400, 500, -600, 700, -800}},
        {"backward", {"range=0:3", "backward"}, {300, -200, 100, -400, 500, -600, 700, -800}},
        {"sample data / 2", {"samples-half"}, {-50, -50, -50, -50}},
        {"cut", {"range=0:6", "cut"}, {700, -800}},
        {"delete", {"range=2:8", "delete"}, {100, -200}},
        {"copy and insert",
         {"range=6:8", "copy", "range=0:0", "insert"},
         {700, -800, 100, -200, 300, -400, 500, -600, 700, -800}},
        {"steps run in order",
         {"range=0:2", "invert", "range=0:4", "backward"},
         {-400, 300, 200, -100, 500, -600, 700, -800}},
    };
    for (const StepCase& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case writes to the same out.rap, which the next case overwrites.
        args.insert(args.end(), {"--out", Path("out.rap")});
        const tooltest::ToolResult r = Apply(wav, args);
        EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        // An empty messages list shows that no step was refused.
        EXPECT_THAT(r.out, HasSubstr("\"messages\": []")) << c.what;
        EXPECT_EQ(Samples(Path("out.rap")), c.track0) << c.what;
    }
}

TEST_F(ApplyCommandTest, TrackCountAndResolutionShowTheResultingProject)
{
    // The samples are interleaved stereo frames (100, 300) and (-200, -400); mono leaves their
    // means, 200 and -300.
    const std::string stereo = Write("st.wav", WaveBytes(2, 8000, {100, 300, -200, -400}));
    tooltest::ToolResult r = Apply(stereo, {"mono", "--out", Path("mono.rap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"tracks\": 1,"));
    EXPECT_EQ(Samples(Path("mono.rap")), (std::vector<int>{200, -300}));

    const std::string mono = Write("m.wav", WaveBytes(1, 8000, {1000, -1000}));
    // No --out here: only the report is checked, for the new track count and sample width.
    r = Apply(mono, {"stereo", "resolution=8"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"tracks\": 2,"));
    EXPECT_THAT(r.out, HasSubstr("\"bits\": 8,"));
}

TEST_F(ApplyCommandTest, UndoTwiceRestoresTheEditUnderTheProjectsName)
{
    const std::string wav = Write("u.wav", WaveBytes(1, 8000, kMono));
    // With UndoFlags=7, one undo brings back what was cut, so all eight samples return. The
    // project keeps the input's base name with the RAP extension.
    tooltest::ToolResult r =
        Apply(wav, {"range=0:2", "cut", "undo", "--set", "UndoFlags=7", "--out", Path("once.rap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"name\": \"u.RAP\","));
    EXPECT_THAT(r.out, HasSubstr("\"length\": 8,"));
    EXPECT_EQ(Samples(Path("once.rap")), std::vector<int>(kMono.begin(), kMono.end()));

    // A second undo reverses the first, so the cut holds again: six samples starting at 300.
    r = Apply(wav, {"range=0:2", "cut", "undo", "undo", "--set", "UndoFlags=7", "--out", Path("twice.rap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"name\": \"u.RAP\","));
    EXPECT_THAT(r.out, HasSubstr("\"length\": 6,"));
    EXPECT_EQ(Samples(Path("twice.rap")).front(), 300);
}

// With UndoSteps above 1, undo and redo move through the states one at a
// time, on RAM and HD projects; stepping past either end is refused.
TEST_F(ApplyCommandTest, UndoAndRedoStepThroughTheHistory)
{
    const std::string wav = Write("h.wav", WaveBytes(1, 8000, kMono));
    // Converting gives the HD input that the loop below runs alongside the WAV.
    ASSERT_EQ(Run({"convert", wav, Path("h.hdp")}).exitCode, 0);
    // Three edits: deleting 0:1 twice drops 100 and then -200, and inverting 0:2 flips 300, -400
    // to -300, 400.
    const std::vector<std::string> edits{"range=0:1", "delete", "range=0:1", "delete", "range=0:2", "invert"};
    struct Case {
        std::vector<std::string> steps;
        int exitCode;
        std::vector<int> samples;
        const char* message;
    };
    // Each undo steps back one edit, and a fourth has nothing left and exits 1. After an undo, a
    // new edit drops the redo history, so a redo then is refused.
    const std::vector<Case> cases{
        {{}, 0, {-300, 400, 500, -600, 700, -800}, nullptr},
        {{"undo"}, 0, {300, -400, 500, -600, 700, -800}, nullptr},
        {{"undo", "undo"}, 0, {-200, 300, -400, 500, -600, 700, -800}, nullptr},
        {{"undo", "undo", "undo"}, 0, {100, -200, 300, -400, 500, -600, 700, -800}, nullptr},
        {{"undo", "undo", "undo", "undo"}, 1, {}, "No Undo available"},
        {{"undo", "undo", "redo"}, 0, {300, -400, 500, -600, 700, -800}, nullptr},
        {{"undo", "undo", "undo", "redo", "redo", "redo"}, 0, {-300, 400, 500, -600, 700, -800}, nullptr},
        {{"undo", "redo", "redo"}, 1, {}, "No Redo available"},
        {{"undo", "range=0:1", "delete", "redo"}, 1, {}, "No Redo available"},
    };
    for (const std::string& in : {wav, Path("h.hdp")}) {
        for (const Case& c : cases) {
            std::vector<std::string> args = edits;
            args.insert(args.end(), c.steps.begin(), c.steps.end());
            args.insert(args.end(), {"--set", "UndoFlags=6", "UndoSteps=20", "--out", Path("h-out.rap")});
            // Removed first so each successful case reads the file its own run wrote.
            std::filesystem::remove(Path("h-out.rap"));
            const tooltest::ToolResult r = Apply(in, args);
            const std::string what = in + " " + std::to_string(c.steps.size()) + " steps";
            EXPECT_EQ(r.exitCode, c.exitCode) << what << ": " << r.out << r.err;
            if (c.message) {
                // Matches the report's exact layout, with the single message on its own line
                // indented four spaces.
                EXPECT_THAT(r.out, HasSubstr(std::string("\"messages\": [\n    \"") + c.message + "\"\n  ]")) << what;
                continue;
            }
            EXPECT_THAT(r.out, HasSubstr("\"messages\": []")) << what;
            EXPECT_EQ(Samples(Path("h-out.rap")), c.samples) << what;
        }
    }
}

TEST_F(ApplyCommandTest, ARefusedStepStopsTheRunAndFails)
{
    const std::string wav = Write("r.wav", WaveBytes(1, 8000, kMono));
    // set-zero needs a range and is refused at once. The run exits 1, still reports the unchanged
    // length 8, and writes no output file.
    tooltest::ToolResult r = Apply(wav, {"set-zero", "amplitude-half", "--out", Path("never.rap")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, HasSubstr("\"messages\": [\n    \"No range marked !\"\n  ]"));
    EXPECT_THAT(r.out, HasSubstr("\"length\": 8,"));
    EXPECT_FALSE(std::filesystem::exists(Path("never.rap"))) << "no output after a refusal";

    // Other refusals follow: mixing with no clip loaded, a range past the eight samples, and an
    // input that cannot be opened.
    r = Apply(wav, {"range=0:4", "mix"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, HasSubstr("\"No Clip !\""));

    r = Apply(wav, {"range=0:9", "fade"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, HasSubstr("ends beyond the project"));

    r = Apply(Path("missing.wav"), {"fade"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, HasSubstr("Cannot open File"));
}

TEST_F(ApplyCommandTest, WrongArgumentsExitWithTwo)
{
    const std::string wav = Write("w.wav", WaveBytes(1, 8000, kMono));
    // No steps, an unknown command, ranges that are malformed, reversed or negative, resolutions
    // of 17 and 0, a --set without a value or with an unknown key, and an unknown output extension
    // each exit with 2.
    const std::vector<std::vector<std::string>> wrong{
        {},
        {"sparkle"},
        {"range=1"},
        {"range=a:b"},
        {"range=5:1"},
        {"range=-1:2"},
        {"resolution=17"},
        {"resolution=0"},
        {"fade", "--set", "NormFaktor"},
        {"fade", "--set", "NoSuchKey=1"},
        {"fade", "--out", Path("o.xyz")},
        {"loudness=-23,peak=1"},
    };
    for (const auto& args : wrong) {
        const tooltest::ToolResult r = Apply(wav, args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args) << r.err;
    }
}

TEST_F(ApplyCommandTest, LoadsAndWritesTheClip)
{
    const std::string wav = Write("c.wav", WaveBytes(1, 8000, kMono));
    const std::string clip = Write("clip.wav", WaveBytes(1, 8000, {1, 2, 3}));
    // --clip loads clip.wav as the clip, so inserting at the cursor 1 puts 1, 2, 3 before -200.
    tooltest::ToolResult r = Apply(wav, {"range=1:1", "insert", "--clip", clip, "--out", Path("in.rap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Samples(Path("in.rap")), (std::vector<int>{100, 1, 2, 3, -200, 300, -400, 500, -600, 700, -800}));

    // --clip-out writes the copied samples 2 and 3 as a WAV.
    r = Apply(wav, {"range=2:4", "copy", "--clip-out", Path("clip-out.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Samples(Path("clip-out.wav")), (std::vector<int>{300, -400}));

    // Mix adds the clip onto the range from its start: 100 + 1, -200 + 2, 300 + 3. The clip
    // written afterwards is still the one loaded.
    r = Apply(wav, {"range=0:3", "mix", "--clip", clip, "--clip-out", Path("same.wav"), "--out", Path("mix.rap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Samples(Path("mix.rap")), (std::vector<int>{101, -198, 303, -400, 500, -600, 700, -800}));
    EXPECT_EQ(Samples(Path("same.wav")), (std::vector<int>{1, 2, 3}));
}

TEST_F(ApplyCommandTest, VirtualProjectsTakeTheirOwnCommands)
{
    // A 500-sample file is converted into the ram directory as LOOP.RAP before the virtual project
    // is loaded.
    ASSERT_EQ(Run({"convert", Write("src.wav", WaveBytes(1, 22050, std::vector<std::int16_t>(500, 9))),
                   Dir("ram") + "/LOOP.RAP"})
                  .exitCode,
              0);
    const std::string vip = Write("song.vip", filetest::OneObjectVipBytes());

    // Echo is refused on a virtual project.
    tooltest::ToolResult r = Apply(vip, {"range=0:1000", "echo"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(
        r.out,
        HasSubstr("\"messages\": [\n    \"This operation is only available with physical projects(RAM und HD)!\""));

    // Deleting the object's stretch empties the track; undo brings the
    // object back from the snapshot taken when the project loaded.
    r = Apply(vip, {"range=500:900", "delete", "--set", "UndoFlags=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr("\"name\": \"Hook\"")));
    r = Apply(vip, {"range=500:900", "delete", "undo", "--set", "UndoFlags=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"name\": \"Hook\""));
    // The project with the restored object is still reported as virtual.
    EXPECT_THAT(r.out, HasSubstr("\"virtual\": true,"));
}

TEST_F(ApplyCommandTest, SetHoldsForTheRunOnly)
{
    const std::string ini = Path("config/TWR4.INI");
    const std::string before = tooltest::ReadWholeFile(ini);
    const std::string wav = Write("f.wav", WaveBytes(1, 8000, {1000, 1000, 1000, 1000}));
    // Fade factors of 0 at both ends silence the four samples, showing that the --set values took
    // effect.
    const tooltest::ToolResult r =
        Apply(wav, {"range=0:4", "fade", "--set", "FadeStartFaktor=0", "FadeEndFaktor=0", "--out", Path("silent.rap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Samples(Path("silent.rap")), (std::vector<int>{0, 0, 0, 0}));
    // The settings file is unchanged, and a later settings run does not report the overridden
    // value.
    EXPECT_EQ(tooltest::ReadWholeFile(ini), before);
    EXPECT_THAT(Run({"settings"}).out, Not(HasSubstr("\"FadeStartFaktor\": 0,")));
}

} // namespace
