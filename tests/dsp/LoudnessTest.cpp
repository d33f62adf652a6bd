/*
 * Tests loudness measurement and loudness normalizing on 48 kHz projects built from generated 1
 * kHz sines, once per storage. Sine renders a sequence of tones at given peak levels using one
 * running sample index, so the phase continues across tone changes. Project48k writes the samples
 * into every track, builds the graphic data and marks the whole project. Measure then reads the
 * integrated loudness, loudness range and true peak over it. The normalizing tests check the
 * loudness reached, the ceiling refusal message, the plan's ceiling gain, and that failures leave
 * the samples unchanged.
 */
#include "DspFixture.h"

#include "core/SampleInfo.h"
#include "dsp/Loudness.h"
#include "edit/SamplePrimitives.h"

#include <cmath>
#include <numbers>

using namespace twr;
using namespace twrtest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr std::int32_t kRate = 48000;

// A stretch of a 1 kHz sine at a peak level in dBFS, as the EBU test
// signals are made.
struct Tone {
    double dbfs;
    double seconds;
};

Samples Sine(std::span<const Tone> tones, double frequency = 1000.0, double phase = 0.0)
{
    Samples out;
    std::int64_t n = 0;
    for (const Tone& tone : tones) {
        // A peak of -23 dBFS is 32767 * 10^(-23/20), about 2320.
        const double amplitude = 32767.0 * std::pow(10.0, tone.dbfs / 20.0);
        // Seconds become whole samples, so 20.1 s is 964800 samples.
        const auto count = static_cast<std::int64_t>(std::llround(tone.seconds * kRate));
        for (std::int64_t i = 0; i < count; ++i, ++n) {
            const double x =
                amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(n) / kRate + phase);
            out.push_back(static_cast<std::int32_t>(std::lround(x)));
        }
    }
    return out;
}

class LoudnessTest : public StorageTest {
protected:
    // A 48 kHz project whose every track holds the samples, the whole of it
    // marked as the current range.
    ProjectPtr Project48k(const Samples& samples, std::int32_t tracks = 2)
    {
        ProjectPtr project =
            MakeFilledProject({.storage = Storage(), .bits = 16, .tracks = tracks, .sampleRate = kRate}, samples);
        if (project) {
            // The graphic data is built here so that normalizing can be checked to update it.
            BuildGraphic(project.get());
            const auto length = static_cast<std::int32_t>(samples.size());
            project->currentRange = {0, length, 32767, -32768};
        }
        return project;
    }

    static LoudnessFigures Measure(Project* project)
    {
        const auto figures = MeasureLoudness(project, 0, project->length, "project");
        EXPECT_TRUE(figures.has_value());
        // A failed measurement is already reported by the EXPECT and yields zeroed figures.
        return figures.value_or(LoudnessFigures{});
    }
};

// The cases of EBU Tech 3341 (and the first of Tech 3342 for the loudness
// range) that are made of stereo 1 kHz sines.
TEST_P(LoudnessTest, EbuTestSignalsReadTheirLoudness)
{
    struct Case {
        const char* name;
        std::vector<Tone> tones;
        double integrated;
    };
    const Case cases[] = {
        {"3341 case 1: -23 dBFS", {{-23, 20}}, -23.0},
        {"3341 case 2: -33 dBFS", {{-33, 20}}, -33.0},
        {"3341 case 3: -36/-23/-36 dBFS", {{-36, 10}, {-23, 60}, {-36, 10}}, -23.0},
        {"3341 case 4: -72/-36/-23/-36/-72 dBFS", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, -23.0},
        {"3341 case 5: -26/-20/-26 dBFS", {{-26, 20}, {-20, 20.1}, {-26, 20}}, -23.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPtr project = Project48k(Sine(c.tones));
        ASSERT_TRUE(project);
        // A stereo 1 kHz sine reads in LUFS at its peak level in dBFS, as cases 1 and 2 show, so
        // each case's figure follows from its tones within 0.1 LU.
        EXPECT_NEAR(Measure(project.get()).integrated, c.integrated, 0.1);
    }
    const Tone steps[] = {{-20, 20}, {-30, 20}};
    ProjectPtr range = Project48k(Sine(steps));
    // Two 20 s steps 10 dB apart give a loudness range of about 10 LU.
    EXPECT_NEAR(Measure(range.get()).range, 10.0, 1.0);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(LoudnessTest, TruePeakFindsThePeakBetweenTheSamples)
{
    // A quarter of the rate with a phase of 45 degrees: every sample lies
    // 3 dB below the sine's peak.
    const Tone tone[] = {{-6.02, 2}};
    // At a quarter of the rate with 45 degrees of phase, the samples fall at sin(45 + k·90
    // degrees), each ±0.707 of the peak. The sine peaks at -6.02 dBFS, so the true peak must read
    // about -6 even though no sample goes above about -9.
    ProjectPtr project = Project48k(Sine(tone, kRate / 4.0, std::numbers::pi / 4), 1);
    ASSERT_TRUE(project);
    EXPECT_NEAR(Measure(project.get()).truePeak, -6.0, 0.3);
}

TEST_P(LoudnessTest, MoreThanTwoTracksAreMeasuredAsPlaybackMixesThem)
{
    // Tracks 0 and 1 carry the tone, 2 and 3 are silent: each side is
    // divided by its two tracks, 6 dB down.
    const Tone tone[] = {{-17, 5}};
    // A -17 dBFS tone divided over two tracks per side, about 6 dB down, reads -23 LUFS.
    ProjectPtr project = Project48k(Sine(tone), 4);
    ASSERT_TRUE(project);
    for (std::int32_t t : {2, 3})
        WriteTrack(GetTrack(project.get(), t), Samples(static_cast<std::size_t>(project->length), 0));
    const LoudnessFigures figures = Measure(project.get());
    EXPECT_NEAR(figures.integrated, -23.0, 0.1);
    EXPECT_NEAR(figures.truePeak, -17.0, 0.2); // of the tracks, which a gain must not clip
}

TEST_P(LoudnessTest, NormalizingBringsTheRangeToItsTarget)
{
    const Tone tone[] = {{-30, 5}};
    ProjectPtr project = Project48k(Sine(tone));
    ASSERT_TRUE(project);
    // With a target of -16 LUFS and a -1 dBTP ceiling, the -30 dBFS tone needs +14 dB and then
    // peaks near -16, below the ceiling.
    ASSERT_TRUE(LoudnessNormalizeRange(project.get(), -16.0, -1.0));
    EXPECT_NEAR(Measure(project.get()).integrated, -16.0, 0.1);
    // One gain on all tracks: both stay equal, and the graphic data follows.
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), ReadTrack(GetTrack(project.get(), 1)));
    const SampleInfo* graphic = GetTrack(project.get(), 0)->graphic;
    if (graphic) {
        const Samples levels = ReadTrack(GetTrack(project.get(), 0)->graphic);
        const auto peak = std::ranges::max(levels, {}, [](std::int32_t v) { return std::abs(v); });
        // The graphic peak must follow the new level: 32767 * 10^(-16/20) is about 5193, checked
        // within 400.
        EXPECT_NEAR(std::abs(peak), 32767.0 * std::pow(10.0, -16.0 / 20.0), 400.0);
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(LoudnessTest, AGainPastTheCeilingIsRefusedWithTheGainThatKeepsIt)
{
    const Tone tone[] = {{-12, 2}};
    ProjectPtr project = Project48k(Sine(tone));
    ASSERT_TRUE(project);
    const Samples before = ReadTrack(GetTrack(project.get(), 0));
    // A -12 dBFS tone needs +12 dB to reach 0 LUFS, which would put its peak at 0, above the -1
    // ceiling. The call refuses, leaves the samples alone, and names +11 dB as the gain that keeps
    // the ceiling.
    EXPECT_FALSE(LoudnessNormalizeRange(project.get(), 0.0, -1.0));
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), before);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], HasSubstr("Normalizing to 0.0 LUFS needs a gain of +12.0 dB"));
    EXPECT_THAT(Messages()[0], HasSubstr("above the ceiling of -1.0 dBTP"));
    EXPECT_THAT(Messages()[0], HasSubstr("The gain that keeps the ceiling is +11.0 dB (-1.0 LUFS)."));

    const auto plan = PlanLoudness(project.get(), -3.0, -4.0);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->PassesCeiling());
    // Applying the plan's ceiling gain, +8 dB on this -12 dBTP tone, puts the true peak on the -4
    // ceiling.
    ASSERT_TRUE(ApplyRangeGain(project.get(), plan->ceilingGain));
    EXPECT_NEAR(Measure(project.get()).truePeak, -4.0, 0.1);
}

TEST_P(LoudnessTest, SilenceShortRangesAndNoRangeGiveAMessageAndNoGain)
{
    struct Case {
        const char* name;
        Samples samples;
        MarkedRange range;
        const char* message;
    };
    const Case cases[] = {
        {"silence", Samples(kRate, 0), {0, kRate, 0, 0}, "The range is silent: it has no loudness to measure"},
        {"399 ms",
         Sine(std::vector<Tone>{{-20, 1}}),
         {0, kRate * 399 / 1000, 0, 0},
         "The range is shorter than 400 ms: its loudness cannot be measured"},
        {"no range", Sine(std::vector<Tone>{{-20, 1}}), {100, 100, 0, 0}, "No range marked !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPtr project = Project48k(c.samples);
        ASSERT_TRUE(project);
        project->currentRange = c.range;
        const Samples before = ReadTrack(GetTrack(project.get(), 0));
        // Messages are cleared for each case, so each refusal is matched to exactly one message.
        ClearMessages();
        EXPECT_FALSE(LoudnessNormalizeRange(project.get(), -23.0, -1.0));
        EXPECT_THAT(Messages(), ElementsAre(c.message));
        EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, LoudnessTest, ::testing::Values(kStorageRam, kStorageHd), StorageName);

} // namespace
