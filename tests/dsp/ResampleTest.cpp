/*
 * Checks Resample on new projects, driven by the global algorithm, factor and delta that Settings
 * writes. The cases cover the new length, rate and marked range for each algorithm, stored ranges
 * scaled with the factor, and factor 1 as a no-op. They also check tone frequency and level and
 * compare whole-period segment stretching with a reference model. Further cases check equal
 * results on RAM and HD, refused factors, the extreme factors 0.125 and 8, and allocation failures
 * that must leave every track untouched.
 */
#include "EffectTestSupport.h"

#include "core/PlayListEntry.h"
#include "dsp/Resample.h"
#include "project/RangeList.h"

#include <algorithm>
#include <cmath>

using namespace twr;

namespace twrtest {
namespace {

class ResampleTest : public EffectTest {
protected:
    // Writes the global settings that Resample reads; the stretching cases pass their segment
    // length as delta, which defaults to 0.
    static void Settings(ResampleAlgorithm algorithm, double factor, SampleCount delta = 0)
    {
        gSettings.resampleAlgorithm = static_cast<std::int32_t>(algorithm);
        gSettings.resampleFactor = factor;
        gSettings.resampleDelta = delta;
    }
};

struct ShapeCase {
    ResampleAlgorithm algorithm;
    double factor;
    SampleCount length;
    std::int32_t rate;
    SampleCount newLength;
    std::int32_t newRate;
};

class ResampleShapeTest : public ResampleTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ResampleShapeTest, NewLengthRateAndPositions)
{
    const ShapeCase c = GetParam();
    Settings(c.algorithm, c.factor);
    auto project = MakeFilledProject({.tracks = 2, .sampleRate = c.rate}, Tone(c.length, 440, c.rate, 8000));
    Mark(project.get(), 100, 300);
    ASSERT_TRUE(Resample(project.get()));
    EXPECT_EQ(project->length, c.newLength);
    EXPECT_EQ(project->sampleRate, c.newRate);
    for (std::int32_t t = 0; t < 2; ++t)
        EXPECT_EQ(GetTrack(project.get(), t)->length, c.newLength);
    EXPECT_EQ(project->currentRange.start, static_cast<SampleIndex>(100 * c.factor));
    EXPECT_EQ(project->currentRange.end, static_cast<SampleIndex>(300 * c.factor));
    // Both tracks start with the same tone, so they must stay identical after resampling.
    EXPECT_EQ(Track(project.get(), 0), Track(project.get(), 1));
    EXPECT_EQ(project->changeCounter, 1);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// Lengths and positions follow the factor with truncation, so 1001 * 0.5 = 500.5 becomes 500 and
// the range 100..300 becomes 150..450 at 1.5. The rate is scaled in the Resampling1 and
// TimeStretching1 rows (22050 * 1.5 = 33075) and kept in the other two rows.
INSTANTIATE_TEST_SUITE_P(Algorithms, ResampleShapeTest,
                         testing::Values(ShapeCase{ResampleAlgorithm::Resampling1, 2.0, 1000, 22050, 2000, 44100},
                                         ShapeCase{ResampleAlgorithm::Resampling2, 0.5, 1001, 22050, 500, 22050},
                                         ShapeCase{ResampleAlgorithm::TimeStretching1, 1.5, 4000, 22050, 6000, 33075},
                                         ShapeCase{ResampleAlgorithm::TimeStretching2, 0.5, 1001, 22050, 500, 22050}));

TEST_F(ResampleTest, StoredRangesAndCursorsMoveWithTheFactor)
{
    Settings(ResampleAlgorithm::Resampling1, 2.0);
    auto project = MakeFilledProject({.sampleRate = 22050}, Pattern(1000));
    PlayListEntry* range = AddRangeEntry(project.get(), 100, 300, 0, 0, "A");
    ASSERT_NE(range, nullptr);
    ASSERT_TRUE(Resample(project.get()));
    EXPECT_EQ(range->sourceStart, 200);
    EXPECT_EQ(range->sourceEnd, 600);
}

TEST_F(ResampleTest, FactorOneChangesNothing)
{
    for (const auto algorithm : {ResampleAlgorithm::Resampling1, ResampleAlgorithm::TimeStretching2}) {
        Settings(algorithm, 1.0, 0);
        auto project = MakeFilledProject({.sampleRate = 22050}, Pattern(3000));
        Mark(project.get(), 10, 20);
        // Factor 1 with delta 0 is refused for both kinds of algorithm, and the samples, rate and
        // range stay as they were.
        EXPECT_FALSE(Resample(project.get()));
        EXPECT_EQ(Track(project.get()), Pattern(3000));
        EXPECT_EQ(project->sampleRate, 22050);
        EXPECT_EQ(project->currentRange.end, 20);
    }
}

TEST_F(ResampleTest, ResamplingKeepsFrequencyAndLevelOfATone)
{
    Settings(ResampleAlgorithm::Resampling1, 2.0);
    const Samples in = Tone(22050, 1000, 22050, 16000);
    auto project = MakeFilledProject({.sampleRate = 22050}, in);
    ASSERT_TRUE(Resample(project.get()));
    const Samples out = Track(project.get());
    ASSERT_EQ(out.size(), 44100u);
    // The 1000 Hz tone is measured at the new rate 44100 over samples 4000..40000, which span the
    // same time as 2000..20000 of the input, so frequency and RMS are compared like for like.
    EXPECT_NEAR(MeasuredFrequency(out, 4000, 40000, 44100), 1000.0, 1.0);
    EXPECT_NEAR(Decibels(Rms(out, 4000, 40000) / Rms(in, 2000, 20000)), 0.0, 0.1);
}

TEST_F(ResampleTest, TimeStretchingKeepsThePitchAndChangesTheDuration)
{
    Settings(ResampleAlgorithm::TimeStretching2, 2.0);
    const Samples in = Tone(22050, 440, 22050, 12000);
    auto project = MakeFilledProject({.sampleRate = 22050}, in);
    ASSERT_TRUE(Resample(project.get()));
    const Samples out = Track(project.get());
    ASSERT_EQ(out.size(), 44100u);
    // Stretching doubles the track to 44100 samples but keeps the rate, so the frequency measured
    // at 22050 must stay 440 within 1 percent.
    EXPECT_EQ(project->sampleRate, 22050);
    EXPECT_NEAR(MeasuredFrequency(out, 4000, 40000, 22050), 440.0, 4.4);
    EXPECT_GT(Rms(out, 4000, 40000), Rms(in, 2000, 20000) * 0.5); // sounding all along, not silence
}

TEST_F(ResampleTest, TimeStretchingOnEightBitTracksStaysInRange)
{
    Settings(ResampleAlgorithm::TimeStretching1, 0.5);
    auto project = MakeFilledProject({.bits = 8, .sampleRate = 22050}, Tone(8000, 440, 22050, 120));
    ASSERT_TRUE(Resample(project.get()));
    const Samples out = Track(project.get());
    ASSERT_EQ(out.size(), 4000u);
    EXPECT_EQ(project->sampleRate, 11025);
    // An 8-bit tone of amplitude 120 is halved to 4000 samples at 11025 Hz. Its peak must not pass
    // 127, and its RMS must stay above 40, away from silence.
    EXPECT_LE(*std::max_element(out.begin(), out.end()), 127);
    EXPECT_GT(Rms(out, 1000, 3000), 40.0);
}

TEST_F(ResampleTest, RangeLengthRepeatsOrDropsWholePeriods)
{
    constexpr SampleCount kPeriod = 300;
    Samples in(6000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::int32_t>((i % kPeriod) * 100) - 15000;
    for (const double factor : {2.0, 0.5, 1.3}) {
        Settings(ResampleAlgorithm::TimeStretching2, factor, kPeriod);
        auto project = MakeFilledProject({.tracks = 2}, in);
        ASSERT_TRUE(Resample(project.get()));
        const Samples out = Track(project.get());
        // The lengths are 12000, 3000 and 7800 for the factors 2, 0.5 and 1.3.
        ASSERT_EQ(out.size(), static_cast<std::size_t>(6000 * factor));
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i % kPeriod]) << "factor " << factor << " at " << i;
        EXPECT_EQ(Track(project.get(), 1), out);
    }
}

TEST_F(ResampleTest, SegmentJoinsAreCrossfaded)
{
    Settings(ResampleAlgorithm::TimeStretching2, 2.0, 400);
    Samples in(1200);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::int32_t>(i / 400) * 10000; // 0, 10000, 20000 per segment
    auto project = MakeFilledProject({}, in);
    ASSERT_TRUE(Resample(project.get()));
    const Samples out = Track(project.get());
    // Output segment 1 repeats segment 0: it fades over from segment 1's start.
    EXPECT_EQ(out[400], 10000);
    EXPECT_GT(out[450], 0);
    EXPECT_LT(out[450], 10000);
    // Sample 600 lies 200 samples into the output segment, past the fade, so it holds segment 0's
    // value alone.
    EXPECT_EQ(out[600], 0);
    // Output segment 2 is segment 1, the continuation: no fade.
    EXPECT_EQ(out[800], 10000);
}

// The segment stretch by its definition: output sample j of segment
// k = j / period is sample j - k * period of input segment
// m = floor(k / factor), faded over from the continuation of the previous
// segment where the source jumps.
Samples SegmentStretched(const Samples& in, double factor, std::int64_t period, std::size_t newLength)
{
    const auto length = static_cast<std::int64_t>(in.size());
    // The segment count is rounded up, so a short last segment counts: 400000 samples in segments
    // of 65000 make 7.
    const std::int64_t segments = (length + period - 1) / period;
    // The fade is a quarter period but at most 256 samples, so a period of 400 gives 100 and a
    // period of 65000 gives 256.
    const std::int64_t fade = std::min<std::int64_t>(256, period / 4);
    const auto source = [&](std::int64_t k) {
        // Gives the input segment for output segment k, capped at the last one. The 1e-9 stops a
        // quotient that should be whole, but lands just below it in floating point, from dropping
        // to the segment before.
        return std::min(static_cast<std::int64_t>(std::floor(static_cast<double>(k) / factor + 1e-9)), segments - 1);
    };
    const auto at = [&](std::int64_t m, std::int64_t r) {
        std::int64_t i = m * period + r;
        // A position past the end steps back by whole periods, so reading beyond a short last
        // segment repeats earlier samples at the same phase. For example, length 1000, period 300,
        // m 3 and r 150 give 1050, then 750. Zero comes only when the input is shorter than one
        // period.
        while (i >= length && i >= period)
            i -= period;
        return i < length ? in[static_cast<std::size_t>(i)] : 0;
    };
    Samples out(newLength);
    for (std::size_t j = 0; j < newLength; ++j) {
        const auto k = static_cast<std::int64_t>(j) / period;
        const std::int64_t r = static_cast<std::int64_t>(j) - k * period;
        const std::int64_t m = source(k);
        std::int64_t v = at(m, r);
        // A fade is needed only where the source does not continue the previous output segment; at
        // factor 2, output segment 1 repeats input 0 instead of going on with input 1.
        if (k > 0 && m != source(k - 1) + 1 && r < fade)
            v = (at(source(k - 1) + 1, r) * (fade - r) + v * r) / fade;
        out[j] = static_cast<std::int32_t>(v);
    }
    return out;
}

class ResampleStorageTest : public ResampleTest, public testing::WithParamInterface<std::int32_t> {
protected:
    // A project of two tracks of different long patterns on the storage
    // under test.
    ProjectPtr LongProject(const Samples& first, const Samples& second)
    {
        // Track 1 is then overwritten with the second pattern, so the two tracks differ.
        auto project = MakeFilledProject({.storage = GetParam(), .tracks = 2}, first);
        if (project)
            WriteTrack(GetTrack(project.get(), 1), second);
        return project;
    }
};

// Long tracks are read and written a piece at a time: the result follows
// the segments exactly across every border of those pieces, on each track.
TEST_P(ResampleStorageTest, SegmentStretchOfLongTracksIsExactAcrossPieces)
{
    const Samples first = Pattern(400000, 16, 1);
    const Samples second = Pattern(400000, 16, 2);
    for (const double factor : {1.7, 0.45}) {
        // With 400000 samples in segments of 65000 there are 7 segments, the last one 10000 long.
        // Segments, fades and the short tail therefore all fall across the piece borders.
        Settings(ResampleAlgorithm::TimeStretching2, factor, 65000);
        auto project = LongProject(first, second);
        ASSERT_TRUE(project);
        ASSERT_TRUE(Resample(project.get()));
        // 400000 * 1.7 gives 680000 and 400000 * 0.45 gives 180000.
        const auto newLength = static_cast<std::size_t>(400000 * factor);
        ASSERT_EQ(project->length, static_cast<SampleCount>(newLength));
        EXPECT_EQ(Track(project.get(), 0), SegmentStretched(first, factor, 65000, newLength)) << factor;
        EXPECT_EQ(Track(project.get(), 1), SegmentStretched(second, factor, 65000, newLength)) << factor;
        EXPECT_THAT(Messages(), testing::IsEmpty());
    }
}

// Resampling long tracks in block files gives the samples it gives in memory.
TEST_F(ResampleTest, LongHdTracksMatchTheRamResult)
{
    const Samples first = Pattern(300000, 16, 3);
    const Samples second = Tone(300000, 440, 44100, 9000);
    Settings(ResampleAlgorithm::Resampling2, 2.5);
    std::vector<ProjectPtr> projects;
    for (const std::int32_t storage : {kStorageRam, kStorageHd}) {
        projects.push_back(MakeFilledProject(
            {.storage = storage, .tracks = 2, .name = storage == kStorageRam ? "RAM.RAP" : "HD.HDP"}, first));
        WriteTrack(GetTrack(projects.back().get(), 1), second);
        ASSERT_TRUE(Resample(projects.back().get()));
        ASSERT_EQ(projects.back()->length, 750000);
    }
    for (std::int32_t t = 0; t < 2; ++t)
        EXPECT_EQ(Track(projects[1].get(), t), Track(projects[0].get(), t)) << t;
}

INSTANTIATE_TEST_SUITE_P(Storage, ResampleStorageTest, testing::Values(kStorageRam, kStorageHd));

TEST_F(ResampleTest, FactorsOutsideTheRangeAndOverlongResultsAreRefused)
{
    auto project = MakeFilledProject({.sampleRate = 22050}, Pattern(1000));
    Settings(ResampleAlgorithm::Resampling1, 9.0);
    EXPECT_FALSE(Resample(project.get()));
    Settings(ResampleAlgorithm::Resampling1, 0.0);
    EXPECT_FALSE(Resample(project.get()));
    // Both 9.0 and 0.0 are refused with the same message, once each, and nothing changes.
    EXPECT_EQ(Messages(), (std::vector<std::string>(2, "The factor must lie between 0.125 and 8.0")));
    EXPECT_EQ(Track(project.get()), Pattern(1000));
    EXPECT_EQ(project->changeCounter, 0);
}

TEST_F(ResampleTest, ExtremeFactorsGiveTheirLengths)
{
    for (const double factor : {0.125, 8.0}) {
        Settings(ResampleAlgorithm::Resampling1, factor);
        auto project = MakeFilledProject({.tracks = 2, .sampleRate = 44100}, Tone(44100, 440, 44100, 10000));
        ASSERT_TRUE(Resample(project.get()));
        // 0.125 gives 44100 * 0.125 = 5512.5, truncated to 5512 for both length and rate, and 8.0
        // gives 352800.
        EXPECT_EQ(project->length, static_cast<SampleCount>(44100 * factor));
        EXPECT_EQ(project->sampleRate, static_cast<std::int32_t>(44100 * factor));
    }
}

TEST_F(ResampleTest, AllocationFailureWhileGrowingLeavesEveryTrackAsItWas)
{
    Settings(ResampleAlgorithm::Resampling2, 4.0);
    const Samples in = Pattern(100000);
    auto project = MakeFilledProject({.tracks = 2}, in);
    // The same project is reused, so each refused attempt must leave it whole for the next one.
    // The countdowns 1 to 3 make the failure hit a different global allocation each time.
    for (std::int32_t countdown = 1; countdown <= 3; ++countdown) {
        ClearMessages();
        FailAllocationAfter(AllocKind::Global, countdown);
        EXPECT_FALSE(Resample(project.get())) << countdown;
        ResetAllocationFailures();
        EXPECT_THAT(Messages(), testing::ElementsAre("No global memory")) << countdown;
        EXPECT_EQ(project->length, 100000);
        EXPECT_EQ(project->changeCounter, 0);
        for (std::int32_t t = 0; t < 2; ++t) {
            EXPECT_EQ(GetTrack(project.get(), t)->length, 100000);
            EXPECT_EQ(Track(project.get(), t), in);
        }
    }
}

} // namespace
} // namespace twrtest
