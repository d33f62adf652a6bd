// Export to the exchange formats through twrtool convert, read back by
// twrtool and by sox, and loudness through apply and info.
#include "FileCommandFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using nlohmann::json;
using testing::HasSubstr;
using tooltest::ToolResult;

// The fixture's SetUp asserts that this exact path exists, so every test here fails instead of
// skipping on a machine without sox at /usr/bin.
constexpr const char* kSox = "/usr/bin/sox";

// Interleaved frames of a sine on every channel at a peak level in dBFS.
std::vector<std::int16_t> SineFrames(std::int32_t channels, std::int32_t rate, double seconds, double dbfs,
                                     double frequency = 1000.0)
{
    std::vector<std::int16_t> out;
    // The peak level becomes a linear amplitude, 32767 * 10^(dBFS/20): -12 dBFS gives about 8231,
    // -23 about 2320 and -30 about 1036.
    const double amplitude = 32767.0 * std::pow(10.0, dbfs / 20.0);
    // The frame count truncates seconds * rate, so 0.3 s at 48000 Hz gives 14400 frames.
    const auto count = static_cast<std::int64_t>(seconds * rate);
    for (std::int64_t i = 0; i < count; ++i) {
        const double x = amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
        // The one rounded value is pushed once per channel, so every channel of a frame carries
        // the same sample.
        for (std::int32_t c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(std::lround(x)));
    }
    return out;
}

// Frames whose channels differ, covering the whole 16-bit range.
std::vector<std::int16_t> PatternFrames(std::int32_t channels, std::int32_t frames)
{
    std::vector<std::int16_t> out;
    // Each sample is (i * 7919 + c * 4099) % 65536 - 32768, which always lies in [-32768, 32767],
    // so the cast keeps the value; frame 0 of channel 0 is -32768, and frame 1 of channel 1 is
    // 12018 - 32768 = -20750.
    for (std::int32_t i = 0; i < frames; ++i)
        for (std::int32_t c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>((i * 7919 + c * 4099) % 65536 - 32768));
    return out;
}

class ExportFormatsTest : public FileCommandTest {
protected:
    void SetUp() override
    {
        FileCommandTest::SetUp();
        // An ASSERT in SetUp ends the test before its body runs, so no case reaches sox without
        // the program being present.
        ASSERT_TRUE(std::filesystem::exists(kSox)) << "sox is not installed (scripts/install-deps.sh installs it)";
    }

    // The expectation on the exit code only records a failure, and parsing still follows; output
    // that is not JSON then makes json::parse throw, which fails the test.
    json Info(const std::string& path, bool loudness = false)
    {
        std::vector<std::string> args{"info", path};
        if (loudness)
            args.emplace_back("--loudness");
        const ToolResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << path << ": " << r.err;
        return json::parse(r.out);
    }

    // The stdout text of the samples command serves as a fingerprint of one track, so tests
    // compare these strings between a source and a written file.
    std::string Samples(const std::string& path, std::int32_t track)
    {
        const ToolResult r = Run({"samples", path, "--track", std::to_string(track)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    // sox's description of a file: channels, rate, length in frames.
    struct SoxFacts {
        long channels = 0;
        long rate = 0;
        long frames = 0;
    };
    // Each field is a separate sox --i query; atol yields 0 when sox prints nothing numeric, which
    // then fails the callers' comparisons.
    SoxFacts SoxInfo(const std::string& path)
    {
        SoxFacts facts;
        facts.channels = std::atol(tooltest::RunProgram(kSox, {"--i", "-c", path}).out.c_str());
        facts.rate = std::atol(tooltest::RunProgram(kSox, {"--i", "-r", path}).out.c_str());
        facts.frames = std::atol(tooltest::RunProgram(kSox, {"--i", "-s", path}).out.c_str());
        return facts;
    }

    // The RMS level in dB that sox's stats effect reports for all channels.
    double SoxRmsLevel(const std::string& path)
    {
        const ToolResult r = tooltest::RunProgram(kSox, {path, "-n", "stats"});
        const std::size_t at = r.err.find("RMS lev dB");
        EXPECT_NE(at, std::string::npos) << r.err;
        // The offset 10 is the length of "RMS lev dB"; atof skips the spaces after the label and
        // reads the first number in that row. A missing label has already been recorded as a
        // failure, and 0.0 is returned.
        return at == std::string::npos ? 0.0 : std::atof(r.err.c_str() + at + 10);
    }
};

// WAV, AIFF and FLAC hold the samples exactly, at every depth and for every
// track count up to 8; twrtool and sox read back the very samples.
TEST_F(ExportFormatsTest, LosslessFormatsHoldTheSamplesExactly)
{
    // The extension of file picks the format, and options go between "convert" and the input path.
    struct Case {
        const char* file;
        std::vector<std::string> options;
        std::int32_t channels;
    };
    const Case cases[] = {
        {"s16.wav", {"--bits", "16"}, 2},
        {"s24.wav", {"--bits", "24"}, 4},
        {"f32.wav", {"--bits", "32f"}, 1},
        {"s16.aif", {}, 2},
        {"s24.aiff", {"--bits", "24"}, 8},
        {"f32.aif", {"--bits", "32f"}, 2},
        {"default.flac", {}, 2},
        {"fast.flac", {"--quality", "0"}, 4},
        {"small.flac", {"--quality", "1"}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The input is rewritten for every case with that case's channel count: 3000 frames at
        // 44100 Hz.
        const std::string in = Write("in.wav", WaveBytes(c.channels, 44100, PatternFrames(c.channels, 3000)));
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(in);
        args.push_back(Path(c.file));
        const ToolResult written = Run(args);
        ASSERT_EQ(written.exitCode, 0) << written.err;
        // A successful conversion must also be silent on standard error.
        EXPECT_EQ(written.err, "");

        const json info = Info(Path(c.file));
        EXPECT_EQ(info["tracks"], c.channels);
        EXPECT_EQ(info["rate"], 44100);
        EXPECT_EQ(info["length"], 3000);
        // Every track is compared, not only the first, so a channel order swapped by an encoder
        // shows up.
        for (std::int32_t t = 0; t < c.channels; ++t)
            EXPECT_EQ(Samples(Path(c.file), t), Samples(in, t)) << "track " << t;

        // sox decodes the same 16-bit samples (a 24-bit file holds them in
        // its upper bits, a float file as x / 32768).
        const ToolResult original = tooltest::RunProgram(kSox, {in, "-t", "s16", "-"});
        // The -D option turns off sox's dither, which could otherwise alter the samples when sox
        // reduces a 24-bit or float file to 16 bits; both outputs are raw s16 bytes compared
        // whole.
        const ToolResult decoded = tooltest::RunProgram(kSox, {"-D", Path(c.file), "-t", "s16", "-"});
        EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_TRUE(decoded.out == original.out) << "sox reads other samples";
    }
}

TEST_F(ExportFormatsTest, EightBitProjectsStayEightBitInFlac)
{
    std::vector<std::int16_t> frames;
    // Each sample is ((i * 37) % 256 - 128) * 256, a multiple of 256 whose low byte is zero (i = 1
    // gives -23296). Cutting to 8 bits loses nothing, so equal samples after FLAC show that FLAC
    // kept the 8 bits.
    for (int i = 0; i < 2000; ++i)
        frames.push_back(static_cast<std::int16_t>(((i * 37) % 256 - 128) * 256));
    const std::string in = Write("in.wav", WaveBytes(1, 22050, frames));
    ASSERT_EQ(Run({"apply", in, "resolution=8", "--out", Path("eight.rap")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", Path("eight.rap"), Path("eight.flac")}).exitCode, 0);
    const json info = Info(Path("eight.flac"));
    EXPECT_EQ(info["bits"], 8);
    EXPECT_EQ(Samples(Path("eight.flac"), 0), Samples(Path("eight.rap"), 0));
}

// The encoders keep rate (Opus: 48 kHz), channels (MP3: 4 tracks mixed to
// stereo), length up to the codec's padding and level within 1 dB, read by
// twrtool and by sox (which has no Opus decoder here).
TEST_F(ExportFormatsTest, LossyFormatsKeepRateChannelsLengthAndLevel)
{
    struct Case {
        const char* file;
        std::int32_t tracks;
        std::int32_t rate;
        std::int32_t fileRate;
        std::int32_t fileChannels;
        bool sox;
    };
    // The fields fileRate and fileChannels differ from the source where the codec changes them:
    // Opus at 44100 Hz becomes 48000, 22254 Hz MP3 becomes 24000, and the four MP3 tracks become
    // two. The sox flag is false only for Opus.
    const Case cases[] = {
        {"stereo.ogg", 2, 44100, 44100, 2, true},   {"quad.ogg", 4, 22050, 22050, 4, true},
        {"stereo.opus", 2, 44100, 48000, 2, false}, {"five.opus", 5, 48000, 48000, 5, false},
        {"mono.mp3", 1, 32000, 32000, 1, true},     {"quad.mp3", 4, 44100, 44100, 2, true},
        {"odd.mp3", 2, 22254, 24000, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case uses 2 s of a -12 dBFS sine, identical on all tracks.
        const std::string in = Write("in.wav", WaveBytes(c.tracks, c.rate, SineFrames(c.tracks, c.rate, 2.0, -12)));
        const ToolResult written = Run({"convert", in, Path(c.file)});
        ASSERT_EQ(written.exitCode, 0) << written.err;

        // The expected length is counted at the output rate, e.g. 96000 frames for stereo.opus.
        // The padding max(0.05 * rate, 3456) is 3456 (three 1152-sample MP3 frames) for every rate
        // here, since 0.05 * 48000 is only 2400.
        const double fileFrames = 2.0 * c.fileRate;
        // The encoders' delay and last frame: three MP3 frames at most.
        const double padding = std::max(0.05 * c.fileRate, 3456.0);
        const json info = Info(Path(c.file), true);
        EXPECT_EQ(info["rate"], c.fileRate);
        EXPECT_EQ(info["tracks"], c.fileChannels);
        EXPECT_NEAR(info["length"].get<double>(), fileFrames, padding);
        // Stereo and more read as loud as the source (4 tracks mix to the
        // same tone on both sides).
        const json source = Info(in, true);
        // Integrated loudness is compared with the source's as read by twrtool, within 1 LU.
        EXPECT_NEAR(info["loudness"]["integrated"].get<double>(), source["loudness"]["integrated"].get<double>(), 1.0);
        if (!c.sox)
            continue;
        // This part is reached only for formats with a sox decoder, and it checks the same shape
        // against sox's reading.
        const SoxFacts facts = SoxInfo(Path(c.file));
        EXPECT_EQ(facts.channels, c.fileChannels);
        EXPECT_EQ(facts.rate, c.fileRate);
        EXPECT_NEAR(static_cast<double>(facts.frames), fileFrames, padding);
        EXPECT_NEAR(SoxRmsLevel(Path(c.file)), SoxRmsLevel(in), 1.0);
    }
}

TEST_F(ExportFormatsTest, FilesSoxEncodesImportWithTheirShape)
{
    // One second of stereo at 44100 Hz; the length tolerance 2205 is 0.05 s.
    const std::string in = Write("in.wav", WaveBytes(2, 44100, SineFrames(2, 44100, 1.0, -12)));
    for (const char* file : {"sox.ogg", "sox.mp3"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(tooltest::RunProgram(kSox, {in, Path(file)}).exitCode, 0);
        const json info = Info(Path(file));
        EXPECT_EQ(info["tracks"], 2);
        EXPECT_EQ(info["rate"], 44100);
        EXPECT_NEAR(info["length"].get<double>(), 44100.0, 2205.0);
    }
}

TEST_F(ExportFormatsTest, WhatAFormatCannotTakeIsRefusedAndWritesNothing)
{
    // The input is four mono frames at 8000 Hz, enough for a valid file and small enough to delete
    // completely.
    const std::string wav = Write("in.wav", WaveBytes(1, 8000, {1, 2, 3, 4}));
    const std::string vip = Write("song.vip", filetest::OneObjectVipBytes());
    // The input is eight channels of one second at 48000 Hz, which the Opus case refuses.
    const std::string eight = Write("eight.wav", WaveBytes(8, 48000, PatternFrames(8, 48000)));
    const std::string empty = Path("empty.rap");
    // Deleting range 0:4 removes all four frames and leaves an empty project for the "empty
    // project" case.
    EXPECT_EQ(Run({"apply", wav, "range=0:4", "delete", "--out", empty}).exitCode, 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // In these cases, malformed options and unknown extensions expect exit code 2, while inputs
    // the format cannot take expect 1.
    const Case cases[] = {
        {"virtual project", {"convert", "--force", vip, Path("out.flac")}, 1, "only available with physical projects"},
        {"bits of FLAC", {"convert", "--bits", "24", wav, Path("out.flac")}, 2, "--bits applies to .wav and .aif"},
        {"bits of a project", {"convert", "--bits", "16", wav, Path("out.rap")}, 2, "--bits applies"},
        {"unknown bits", {"convert", "--bits", "20", wav, Path("out.wav")}, 2, "--bits"},
        {"quality of WAV", {"convert", "--quality", "0.5", wav, Path("out.wav")}, 2, "--quality applies to .flac"},
        {"quality above 1", {"convert", "--quality", "1.5", wav, Path("out.ogg")}, 2, "--quality"},
        {"quality below 0", {"convert", "--quality", "-0.1", wav, Path("out.mp3")}, 2, "--quality"},
        {"unknown extension", {"convert", wav, Path("out.xyz")}, 2, "Unknown output format"},
        {"empty project", {"convert", empty, Path("out.flac")}, 1, "The project is empty"},
        {"Opus of 8 tracks", {"convert", eight, Path("out.opus")}, 1, "keep only the bass of their last channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output is always the last argument, and its base name fed to Write gives back the
        // same path in the scratch directory.
        const std::string out = c.args.back();
        // Filling the output beforehand lets the final check show that a refused command neither
        // overwrote nor removed an existing file.
        Write(out.substr(out.rfind('/') + 1), "untouched");
        const ToolResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(tooltest::ReadWholeFile(out), "untouched");
    }
}

TEST_F(ExportFormatsTest, ApplyNormalizesToALoudnessTargetUnderTheCeiling)
{
    // 3 s at 48000 Hz is 144000 frames, so the range covers the whole file.
    const std::int32_t frames = 3 * 48000;
    const std::string in = Write("in.wav", WaveBytes(2, 48000, SineFrames(2, 48000, 3.0, -30)));
    const std::string range = "range=0:" + std::to_string(frames);
    const ToolResult done = Run({"apply", in, range, "loudness=-16", "--out", Path("loud.flac")});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_NEAR(Info(Path("loud.flac"), true)["loudness"]["integrated"].get<double>(), -16.0, 0.1);

    // The tone peaks at -30 dBFS, so +10 dB is the most gain under a -20 dBTP ceiling, while -10
    // LUFS needs more gain; the command must refuse it and write no file.
    const ToolResult capped = Run({"apply", in, range, "loudness=-10,peak=-20", "--out", Path("capped.wav")});
    EXPECT_EQ(capped.exitCode, 1);
    EXPECT_THAT(capped.err, HasSubstr("above the ceiling of -20.0 dBTP"));
    EXPECT_THAT(capped.err, HasSubstr("The gain that keeps the ceiling is +10.0 dB"));
    EXPECT_FALSE(std::filesystem::exists(Path("capped.wav")));

    // The words cover an empty target, a non-number, a positive target, a misspelt key, a positive
    // ceiling and an empty ceiling; all must be rejected as malformed with exit code 2.
    for (const char* word : {"loudness=", "loudness=loud", "loudness=5", "loudness=-23,peek=-1", "loudness=-23,peak=3",
                             "loudness=-23,peak="}) {
        const ToolResult wrong = Run({"apply", in, range, word});
        EXPECT_EQ(wrong.exitCode, 2) << word;
        EXPECT_THAT(wrong.err, HasSubstr("unknown or malformed step")) << word;
    }
}

TEST_F(ExportFormatsTest, InfoReportsLoudnessOrSaysWhyNot)
{
    // For this steady -23 dBFS stereo tone the test expects both integrated loudness and true peak
    // near -23, and a loudness range near 0.
    const std::string tone = Write("tone.wav", WaveBytes(2, 48000, SineFrames(2, 48000, 2.0, -23)));
    const json info = Info(tone, true);
    EXPECT_NEAR(info["loudness"]["integrated"].get<double>(), -23.0, 0.1);
    EXPECT_NEAR(info["loudness"]["truePeak"].get<double>(), -23.0, 0.2);
    EXPECT_NEAR(info["loudness"]["range"].get<double>(), 0.0, 0.5);
    // Without --loudness the member is left out entirely, not set to null.
    EXPECT_FALSE(Info(tone).contains("loudness"));

    struct Case {
        const char* file;
        std::vector<std::int16_t> frames;
        const char* message;
    };
    // The silent case is one second of zeros; the short case is 0.3 s (14400 frames), under the
    // 400 ms the message names.
    const Case cases[] = {
        {"silence.wav", std::vector<std::int16_t>(48000, 0), "The project is silent: it has no loudness to measure"},
        {"short.wav", SineFrames(1, 48000, 0.3, -20), "The project is shorter than 400 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Even when it fails with exit code 1, info must still print JSON, with loudness null and
        // the reason as the first message.
        const ToolResult r = Run({"info", "--loudness", Write(c.file, WaveBytes(1, 48000, c.frames))});
        EXPECT_EQ(r.exitCode, 1);
        const json out = json::parse(r.out);
        EXPECT_TRUE(out["loudness"].is_null());
        EXPECT_THAT(out["messages"][0].get<std::string>(), HasSubstr(c.message));
    }
}

} // namespace
