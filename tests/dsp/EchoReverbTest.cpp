/*
 * Checks the Echo and Reverb effects by feeding impulses into filled projects and comparing output
 * samples against values worked out by hand. Each test first writes the effect parameters into
 * gSettings, then builds the project and inspects the track, the change counter and the message
 * list. Refusals must leave both the samples and the change counter untouched. ComputeReverbTaps
 * is also tested on its own, so the tap delays and gains that Reverb uses can be traced into the
 * impulse test.
 */
#include "EffectTestSupport.h"

#include "dsp/Echo.h"
#include "dsp/Reverb.h"

namespace twrtest {
namespace {

class EchoReverbTest : public EffectTest {};

TEST_F(EchoReverbTest, EchoOfAnImpulseDecaysByTheSetPercentEveryDelay)
{
    // 300 ms at 22050 Hz is 6615 samples, so echoes land at multiples of 6615. With 80 % decay
    // each echo is 0.8 of the one before: 10000, 8000, 6400, 5120.
    gSettings.echoDelay = 300;
    gSettings.echoDecay = 80;
    auto project = MakeFilledProject({.sampleRate = 22050}, Impulse(22050, 10000));
    ASSERT_TRUE(Echo(project.get()));
    const Samples out = Track(project.get());
    EXPECT_EQ(out[6615], 8000);
    EXPECT_EQ(out[13230], 6400);
    EXPECT_EQ(out[19845], 5120);
    // Nothing is written just before the first echo, and the dry sample at 0 keeps its value.
    EXPECT_EQ(out[6614], 0);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(project->changeCounter, 1);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(EchoReverbTest, EchoClampsEightBitTracksAndWorksWithDelaysShorterThanAPage)
{
    gSettings.echoDelay = 1; // 22 samples at 22050 Hz
    // 200 % doubles the impulse of 100 to 200, which is past the 8-bit maximum, so both echoes
    // read 127.
    gSettings.echoDecay = 200;
    auto project = MakeFilledProject({.bits = 8, .sampleRate = 22050}, Impulse(100, 100));
    ASSERT_TRUE(Echo(project.get()));
    const Samples out = Track(project.get());
    EXPECT_EQ(out[22], 127);
    EXPECT_EQ(out[44], 127);
    EXPECT_EQ(out[21], 0);
}

TEST_F(EchoReverbTest, EchoNotShorterThanTheProjectIsRefused)
{
    // 1000 ms at 22050 Hz is exactly the 22050-sample project, so a delay equal to the length is
    // refused as well.
    gSettings.echoDelay = 1000;
    gSettings.echoDecay = 80;
    auto project = MakeFilledProject({.sampleRate = 22050}, Impulse(22050, 10000));
    EXPECT_FALSE(Echo(project.get()));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Project is shorter than the delay"}));
    EXPECT_EQ(Track(project.get()), Impulse(22050, 10000));
    EXPECT_EQ(project->changeCounter, 0);
}

TEST_F(EchoReverbTest, EffectsRefuseVirtualProjects)
{
    auto project = MakeProject({.length = 1000, .kind = ProjectKind::Virtual});
    EXPECT_FALSE(Echo(project.get()));
    EXPECT_FALSE(Reverb(project.get()));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>(2, "This operation is only available with physical projects(RAM und HD)!")));
}

TEST_F(EchoReverbTest, ReverbTapsFollowTheRoomAndSpread)
{
    // At 22050 Hz a room of 50 gives the first delay 22050 * 50 / 1000 = 1102 samples. The gains
    // alternate in sign, and halving the amount from 100 to 50 halves the second gain from -25000
    // to -12500.
    const ReverbTaps taps = ComputeReverbTaps(22050, 50, 70, 100);
    const std::array<SampleCount, 5> delays = {1102, 1157, 1465, 1851, 2545};
    const std::array<std::int32_t, 5> gains = {30000, -25000, 16000, -9000, 7000};
    for (std::size_t k = 0; k < taps.size(); ++k) {
        EXPECT_EQ(taps[k].delay, delays[k]) << k;
        EXPECT_EQ(taps[k].gain, gains[k]) << k;
    }
    EXPECT_EQ(ComputeReverbTaps(22050, 50, 70, 50)[1].gain, -12500);
}

TEST_F(EchoReverbTest, ReverbOfAnImpulseGivesTheFirstReflections)
{
    gSettings.reverbRoom = 50;
    gSettings.reverbDecay = 70;
    gSettings.reverbAmount = 100;
    auto project = MakeFilledProject({.sampleRate = 22050}, Impulse(10000, 32767, 100));
    Mark(project.get(), 100, 9000);
    ASSERT_TRUE(Reverb(project.get()));
    const Samples out = Track(project.get());
    // Each reflection is the sample times the tap gain, shifted right by 16: 32767 * 30000 >> 16 =
    // 14999, and 32767 * -25000 >> 16 = -12500 because the shift rounds the negative product down.
    EXPECT_EQ(out[100 + 1102], 14999);
    EXPECT_EQ(out[100 + 1157], -12500);
    EXPECT_EQ(out[100 + 1465], (32767 * 16000) >> 16);
    // Sample 99 lies before the marked start, so no reflection reaches back to it.
    EXPECT_EQ(out[99], 0);
    // The first reflection is reflected again by the first tap.
    EXPECT_EQ(out[100 + 2204], (14999 * 30000) >> 16);
}

TEST_F(EchoReverbTest, ReverbReflectionsPastTheRangeAreClampedNotWrapped)
{
    // Sample 44 already holds 30000 and also receives the first reflection of the full-scale
    // sample at 0. Their sum exceeds 32767, and the check requires it to be held at 32767 rather
    // than wrap to a negative value.
    gSettings.reverbRoom = 1;     // 44 samples at 44100 Hz
    gSettings.reverbDecay = 1000; // the later taps lie behind the range
    gSettings.reverbAmount = 100;
    Samples in(2000, 0);
    in[0] = 32767;
    in[44] = 30000;
    auto project = MakeFilledProject({}, in);
    Mark(project.get(), 0, 200);
    ASSERT_TRUE(Reverb(project.get()));
    EXPECT_EQ(Track(project.get())[44], 32767);
}

TEST_F(EchoReverbTest, ReverbLeavesEightBitProjectsAndShortRangesUnchanged)
{
    gSettings.reverbRoom = 1;
    gSettings.reverbDecay = 70;
    gSettings.reverbAmount = 100;
    const Samples in = Impulse(1000, 100);
    auto eightBit = MakeFilledProject({.bits = 8}, in);
    Mark(eightBit.get(), 0, 1000);
    // An 8-bit project is accepted and the call reports success, yet no sample changes.
    EXPECT_TRUE(Reverb(eightBit.get()));
    EXPECT_EQ(Track(eightBit.get()), in);

    gSettings.reverbRoom = 0; // every tap on the source sample: any range above ten samples would change
    auto shortRange = MakeFilledProject({.name = "SHORT.HDP"}, Impulse(1000, 1000));
    // A ten-sample range leaves the track as it was, while an eleven-sample range changes the
    // sample at 0.
    Mark(shortRange.get(), 0, 10);
    EXPECT_TRUE(Reverb(shortRange.get()));
    EXPECT_EQ(Track(shortRange.get()), Impulse(1000, 1000));
    Mark(shortRange.get(), 0, 11);
    EXPECT_TRUE(Reverb(shortRange.get()));
    EXPECT_NE(Track(shortRange.get())[0], 1000);
}

TEST_F(EchoReverbTest, ReverbRefusesAnEmptyRangeAndTapsPastTheProject)
{
    gSettings.reverbRoom = 300;
    gSettings.reverbDecay = 300;
    gSettings.reverbAmount = 100;
    auto project = MakeFilledProject({}, Pattern(5000));
    // An empty range is refused first, with its own message. Then a room and decay of 300 put the
    // taps beyond the 5000-sample project. Neither refusal touches the samples or the change
    // counter.
    Mark(project.get(), 100, 100);
    EXPECT_FALSE(Reverb(project.get()));
    Mark(project.get(), 0, 5000);
    EXPECT_FALSE(Reverb(project.get()));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No range marked !", "Project is shorter than the delay"}));
    EXPECT_EQ(Track(project.get()), Pattern(5000));
    EXPECT_EQ(project->changeCounter, 0);
}

} // namespace
} // namespace twrtest
