/*
 * Tests the Filter effect, whose band-pass, low-pass and high-pass stages are chosen by bits in
 * gSettings.filterSelection. Exact tests pin the band-pass impulse response, show that each track
 * is filtered from zero state and only within the marked range, and fix the results at zero and
 * above-half-rate frequencies. The parameterized OnePoleTest measures low-pass and high-pass
 * responses on sine tones at 16 and 8 bits. It uses the RMS helpers to read the gain in decibels
 * after the filter has settled.
 */
#include "EffectTestSupport.h"

#include "dsp/Filters.h"

namespace twrtest {
namespace {

class FilterTest : public EffectTest {};

TEST_F(FilterTest, BandPassImpulseResponse)
{
    gSettings.filterSelection = kBandPassActive;
    gSettings.bandPassFrequency = 2000;
    gSettings.bandPassWidth = 1000;
    auto project = MakeFilledProject({.sampleRate = 22050}, Impulse(100, 10000));
    Mark(project.get(), 0, 100);
    ASSERT_TRUE(Filter(project.get()));
    const Samples out = Track(project.get());
    // These are the first six outputs of a 10000 impulse through the 2000 Hz, 1000 Hz-wide band
    // pass at 22050 Hz; any change in coefficients or rounding alters them.
    EXPECT_EQ(Samples(out.begin(), out.begin() + 6), (Samples{3723, 5383, 4981, 3152, 811, -1198}));
}

TEST_F(FilterTest, EveryTrackStartsFromZeroStateAndOnlyTheRangeChanges)
{
    gSettings.filterSelection = kBandPassActive | kLowPassActive | kHighPassActive;
    gSettings.bandPassFrequency = 2000;
    gSettings.bandPassWidth = 1000;
    gSettings.lowPassFrequency = 5000;
    gSettings.highPassFrequency = 500;
    const Samples in = Pattern(3000);
    // Both tracks get the same samples, so equal outputs show that no filter state carries over
    // from track 0 to track 1.
    auto project = MakeFilledProject({.tracks = 2}, in);
    Mark(project.get(), 1000, 2000);
    ASSERT_TRUE(Filter(project.get()));
    const Samples left = Track(project.get(), 0);
    EXPECT_EQ(left, Track(project.get(), 1));
    EXPECT_EQ(Samples(left.begin(), left.begin() + 1000), Samples(in.begin(), in.begin() + 1000));
    EXPECT_EQ(Samples(left.begin() + 2000, left.end()), Samples(in.begin() + 2000, in.end()));
    // The range itself must change, or the two checks above would pass with no filtering at all.
    EXPECT_NE(Samples(left.begin() + 1000, left.begin() + 2000), Samples(in.begin() + 1000, in.begin() + 2000));
}

TEST_F(FilterTest, NoFilterSelectedStillCountsAsAChange)
{
    gSettings.filterSelection = 0;
    auto project = MakeFilledProject({}, Pattern(500));
    Mark(project.get(), 0, 500);
    // With no stage selected the range comes back as it was, yet the call still counts as a
    // change.
    EXPECT_TRUE(Filter(project.get()));
    EXPECT_EQ(Track(project.get()), Pattern(500));
    EXPECT_EQ(project->changeCounter, 1);
    Mark(project.get(), 20, 20);
    EXPECT_FALSE(Filter(project.get()));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No range marked !"}));
}

struct ToneCase {
    std::int32_t bits;
    std::int32_t select;
    std::int32_t cutoff;
};

class OnePoleTest : public FilterTest, public testing::WithParamInterface<ToneCase> {
protected:
    // Gain in dB of the selected filter on a sine tone, after it settled.
    double ToneGain(double frequency)
    {
        constexpr std::int32_t kRate = 44100;
        constexpr std::int32_t kLength = 44100;
        const ToneCase c = GetParam();
        gSettings.filterSelection = c.select;
        gSettings.lowPassFrequency = c.cutoff;
        gSettings.highPassFrequency = c.cutoff;
        // Amplitude 100 keeps the 8-bit tone inside the signed byte range, while 20000 leaves
        // headroom at 16 bits.
        const Samples in = Tone(kLength, frequency, kRate, c.bits == 8 ? 100.0 : 20000.0);
        auto project = MakeFilledProject({.bits = c.bits, .sampleRate = kRate}, in);
        Mark(project.get(), 0, kLength);
        EXPECT_TRUE(Filter(project.get()));
        const Samples out = Track(project.get());
        // Only the second half is measured, so the filter's start-up transient stays out of the
        // RMS.
        return Decibels(Rms(out, kLength / 2, kLength) / Rms(in, kLength / 2, kLength));
    }
};

TEST_P(OnePoleTest, CutoffIsThreeDecibelsDownAndThePassBandIsFlat)
{
    const ToneCase c = GetParam();
    const bool low = c.select == kLowPassActive;
    const double tolerance = 0.1;
    // The -3 dB point lies within 10 % of the set frequency.
    const double below = ToneGain(c.cutoff * 0.9);
    const double above = ToneGain(c.cutoff * 1.1);
    // For a low pass, the tone 10 % below the cutoff must stay above -3.01 dB and the tone 10 %
    // above must fall below it; for a high pass the roles swap.
    EXPECT_GT(low ? below : above, -3.01) << c.cutoff;
    EXPECT_LT(low ? above : below, -3.01) << c.cutoff;
    EXPECT_NEAR(ToneGain(c.cutoff), -3.01, 0.2);
    // The pass-band test tone is a tenth of the cutoff for a low pass, or ten times it for a high
    // pass, capped at 10000 Hz to stay below the 22050 Hz half rate. A high pass at 1000 Hz is
    // thus tested at 10000 Hz.
    const double pass = low ? c.cutoff / 10.0 : std::min(c.cutoff * 10.0, 10000.0);
    EXPECT_NEAR(ToneGain(pass), 0.0, tolerance) << pass;
}

INSTANTIATE_TEST_SUITE_P(Cutoffs, OnePoleTest,
                         testing::Values(ToneCase{16, kLowPassActive, 1000}, ToneCase{16, kLowPassActive, 4000},
                                         ToneCase{16, kHighPassActive, 100}, ToneCase{16, kHighPassActive, 1000},
                                         ToneCase{8, kLowPassActive, 2000}, ToneCase{8, kHighPassActive, 500}));

TEST_F(FilterTest, LowPassPassesAConstantUnchanged)
{
    for (const std::int32_t bits : {8, 16}) {
        gSettings.filterSelection = kLowPassActive;
        gSettings.lowPassFrequency = 4000;
        const std::int32_t value = bits == 8 ? 100 : 20000;
        auto project = MakeFilledProject({.bits = bits, .sampleRate = 22050}, Samples(4000, value));
        Mark(project.get(), 0, 4000);
        ASSERT_TRUE(Filter(project.get()));
        const Samples out = Track(project.get());
        // After 100 samples of settling the output equals the constant, and no sample overshoots
        // it.
        EXPECT_EQ(Samples(out.begin() + 100, out.end()), Samples(3900, value)) << bits;
        EXPECT_LE(*std::max_element(out.begin(), out.end()), value) << bits;
    }
}

TEST_F(FilterTest, FrequenciesAtZeroAndAboveHalfTheRateHaveDefinedResults)
{
    struct Case {
        std::int32_t select;
        std::int32_t frequency;
        bool passes;
    };
    const Samples in = Pattern(2000);
    for (const Case c :
         {Case{kLowPassActive, 0, false}, Case{kLowPassActive, 30000, true}, Case{kHighPassActive, 0, true},
          Case{kHighPassActive, 30000, false}, Case{kBandPassActive, 0, false}}) {
        gSettings.filterSelection = c.select;
        gSettings.lowPassFrequency = gSettings.highPassFrequency = c.frequency;
        gSettings.bandPassFrequency = 1000;
        // The width follows the frequency, so the band-pass case gets width 0.
        gSettings.bandPassWidth = c.frequency;
        auto project = MakeFilledProject({}, in);
        Mark(project.get(), 0, 2000);
        ASSERT_TRUE(Filter(project.get()));
        EXPECT_EQ(Track(project.get()), c.passes ? in : Samples(2000, 0)) << c.select << " " << c.frequency;
    }
    gSettings.filterSelection = kBandPassActive;
    gSettings.bandPassWidth = -5000; // read as no width
    auto project = MakeFilledProject({}, in);
    Mark(project.get(), 0, 2000);
    ASSERT_TRUE(Filter(project.get()));
    // A negative width gives the same silence as width 0.
    EXPECT_EQ(Track(project.get()), Samples(2000, 0));
}

} // namespace
} // namespace twrtest
