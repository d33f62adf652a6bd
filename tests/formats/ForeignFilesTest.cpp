/*
 * Checks import and export against files written or read by outside programs. sox writes WAV,
 * AIFF, 8SVX, FLAC and Wave64 files that must open with the same samples sox itself decodes from
 * them. A python3 script writes a WAV whose samples follow a formula, and WAVs exported here must
 * read back unchanged both by the importer and by sox. The fixture stops every test when sox is
 * missing, and exports that the format cannot hold must be refused with their messages and leave
 * no file.
 */
#include "FormatFixtures.h"

#include "formats/ProjectFile.h"
#include "formats/SampleImport.h"
#include "formats/WaveExport.h"

#include <cstdlib>

using namespace twr;

namespace {

using fmttest::FormatTest;
using testing::ElementsAre;
using testing::IsEmpty;
using twrtest::ReadTrack;
using twrtest::Samples;

// Asks the shell whether the program is on PATH; command -v exits with status 0 only when it finds
// it.
bool HaveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// True only on exit status 0. stderr is discarded so tool chatter stays out of the test log.
bool RunShell(const std::string& command)
{
    return std::system((command + " 2> /dev/null").c_str()) == 0;
}

class ForeignFilesTest : public FormatTest {
protected:
    // The samples of a file as sox decodes them into signed raw samples of
    // the given width, split into channels.
    std::vector<Samples> SoxSamples(const std::string& path, std::int32_t channels, std::int32_t bits)
    {
        const std::string raw = PathOf("decoded.raw");
        // -D turns off sox dithering, so the decoded values are the plain conversion. -L forces
        // little-endian output, which the byte assembly below relies on.
        EXPECT_TRUE(RunShell("sox -D '" + path + "' -t raw -e signed-integer -b " + std::to_string(bits) + " -L '" +
                             raw + "'"));
        const std::vector<std::uint8_t> bytes = ReadFile(raw);
        std::vector<Samples> out(static_cast<std::size_t>(channels));
        const std::size_t width = static_cast<std::size_t>(bits / 8);
        // Raw data is interleaved: sample number i/width goes to channel (i/width) mod channels.
        // With 2 channels of 16 bits, bytes 0–1 go to channel 0, bytes 2–3 to channel 1, and bytes
        // 4–5 to channel 0 again. The loop bound drops a trailing partial sample.
        for (std::size_t i = 0; i + width <= bytes.size(); i += width) {
            // Width 1 is read as a signed byte; any other width is read as two little-endian
            // bytes.
            const std::int32_t v = width == 1 ? static_cast<std::int8_t>(bytes[i])
                                              : static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
            out[(i / width) % static_cast<std::size_t>(channels)].push_back(v);
        }
        return out;
    }

    void SetUp() override
    {
        FormatTest::SetUp();
        // A failed assertion in SetUp ends the test before its body runs, so the tests below can
        // call sox without checking for it.
        ASSERT_TRUE(HaveProgram("sox")) << "sox is not installed (scripts/install-deps.sh installs it)";
    }
};

TEST_F(ForeignFilesTest, FilesWrittenBySoxImportWithTheirSamples)
{
    struct Case {
        const char* file;
        const char* options; // sox output options
        std::int32_t channels, bits, rate;
        std::int32_t tolerance; // wider sources are rounded to 16 bits
    };
    // bits is the width the import is expected to produce, not the source width. 24-bit and float
    // sources come in as 16 bits, and sox is asked to decode at that same width for the
    // comparison.
    const std::vector<Case> cases = {
        {"s16.wav", "-r 44100 -c 2 -b 16", 2, 16, 44100, 0},
        {"u8.wav", "-r 11025 -c 1 -b 8", 1, 8, 11025, 0},
        {"s24.wav", "-r 48000 -c 2 -b 24", 2, 16, 48000, 1},
        {"f32.wav", "-r 22050 -c 1 -e floating-point -b 32", 1, 16, 22050, 1},
        {"six.wav", "-r 8000 -c 6 -b 16", 6, 16, 8000, 0},
        {"s16.aiff", "-r 32000 -c 2 -b 16", 2, 16, 32000, 0},
        {"s8.aiff", "-r 8000 -c 1 -b 8", 1, 8, 8000, 0},
        {"mono.8svx", "-r 8000 -c 1", 1, 8, 8000, 0},
        {"stereo.8svx", "-r 16000 -c 2", 2, 8, 16000, 0},
        {"s16.flac", "-r 44100 -c 2 -b 16", 2, 16, 44100, 0},
        {"s16.w64", "-r 44100 -c 2 -b 16", 2, 16, 44100, 0}, // Wave64: RIFF with 64-bit sizes
        {"s24.w64", "-r 96000 -c 1 -b 24", 1, 16, 96000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = PathOf(c.file);
        // Generates 0.7 s of a 300–3000 Hz sweep and a 440 Hz sine, 1 dB down, in the case's
        // format.
        ASSERT_TRUE(RunShell(std::string("sox -D -n ") + c.options + " '" + path +
                             "' synth 0.7 sine 300-3000 sine 440 gain -1"));
        ProjectPtr p(OpenProjectFile(path.c_str()));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->trackCount, c.channels);
        EXPECT_EQ(GetTrack(p.get(), 0)->bits, c.bits);
        EXPECT_EQ(p->sampleRate, c.rate);
        // Both sides are compared at the same resolution, so wider sources can differ only by the
        // rounding step the tolerance allows.
        const std::vector<Samples> expected = SoxSamples(path, c.channels, c.bits);
        for (std::int32_t t = 0; t < c.channels; ++t) {
            const Samples got = ReadTrack(GetTrack(p.get(), t));
            const Samples& want = expected[static_cast<std::size_t>(t)];
            ASSERT_EQ(got.size(), want.size()) << "track " << t;
            std::int32_t worst = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(got[i] - want[i]));
            EXPECT_LE(worst, c.tolerance) << "track " << t;
        }
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ForeignFilesTest, WaveWrittenByPythonImportsExactly)
{
    ASSERT_TRUE(HaveProgram("python3")) << "python3 is not installed (scripts/install-deps.sh installs it)";
    const std::string path = PathOf("py.wav");
    // The left sample at frame i is (i*37) mod 65536 − 32768, and the right is −((i*11) mod
    // 30000). At i = 885 that gives 32745 − 32768 = −23 and −9735; at i = 29999 it gives 61387 −
    // 32768 = 28619 and −29989.
    const std::string script = "import wave, struct\n"
                               "w = wave.open('" +
                               path +
                               "', 'wb')\n"
                               "w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050)\n"
                               "w.writeframes(b''.join(struct.pack('<hh', (i * 37) % 65536 - 32768, -((i * 11) % "
                               "30000)) for i in range(30000)))\n"
                               "w.close()\n";
    const std::string scriptPath = PathOf("make.py");
    WriteFile("make.py", std::vector<std::uint8_t>(script.begin(), script.end()));
    ASSERT_TRUE(RunShell("python3 '" + scriptPath + "'"));
    ProjectPtr p(ImportSample(path.c_str()));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->length, 30000);
    EXPECT_EQ(p->sampleRate, 22050);
    const Samples left = ReadTrack(GetTrack(p.get(), 0));
    const Samples right = ReadTrack(GetTrack(p.get(), 1));
    // Spot checks at both ends and in the middle.
    for (std::int32_t i : {0, 1, 885, 29999}) {
        EXPECT_EQ(left[static_cast<std::size_t>(i)], (i * 37) % 65536 - 32768) << i;
        EXPECT_EQ(right[static_cast<std::size_t>(i)], -((i * 11) % 30000)) << i;
    }
}

TEST_F(ForeignFilesTest, ExportedWavesReadBackHereAndInSox)
{
    for (std::int32_t bits : {8, 16}) {
        for (std::int32_t tracks : {1, 2}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(tracks) + " tracks");
            ProjectPtr p =
                MakeProject({.length = 50001, .bits = bits, .tracks = tracks, .sampleRate = 24000, .name = "E.RAP"});
            ASSERT_TRUE(p);
            for (std::int32_t t = 0; t < tracks; ++t)
                twrtest::WriteTrack(GetTrack(p.get(), t),
                                    twrtest::Pattern(50001, bits, static_cast<std::uint32_t>(t + 9)));
            const std::string path = PathOf("out.wav");
            ASSERT_TRUE(ExportWave(p.get(), path.c_str()));
            ProjectPtr back(ImportSample(path.c_str()));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->sampleRate, 24000);
            // sox decodes the export at the project's own width, so its samples must equal the
            // originals exactly.
            const std::vector<Samples> sox = SoxSamples(path, tracks, bits);
            for (std::int32_t t = 0; t < tracks; ++t) {
                const Samples original = ReadTrack(GetTrack(p.get(), t));
                EXPECT_EQ(ReadTrack(GetTrack(back.get(), t)), original);
                EXPECT_EQ(sox[static_cast<std::size_t>(t)], original);
            }
        }
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ForeignFilesTest, ExportRefusesWhatAWaveCannotHold)
{
    // One project per refusal rule: sample width, track count and project kind. The messages are
    // expected in that order.
    ProjectPtr twelve = MakeProject({.length = 10, .bits = 12, .tracks = 1});
    ProjectPtr three = MakeProject({.length = 10, .bits = 16, .tracks = 3});
    ProjectPtr virtualProject = MakeProject({.length = 10, .tracks = 1, .kind = ProjectKind::Virtual});
    const std::string path = PathOf("refused.wav");
    EXPECT_FALSE(ExportWave(twelve.get(), path.c_str()));
    EXPECT_FALSE(ExportWave(three.get(), path.c_str()));
    EXPECT_FALSE(ExportWave(virtualProject.get(), path.c_str()));
    EXPECT_THAT(Messages(),
                ElementsAre("Export only with 8- or 16-bit projects", "Export only with Mono- or Stereo-projects",
                            "This operation is only available with physical projects(RAM und HD)!"));
    // None of the refused exports may leave a file at the target path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
