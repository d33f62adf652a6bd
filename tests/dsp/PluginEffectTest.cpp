/*
 * Applies LV2 plug-ins through ApplyPlugin to filled projects and checks the resulting samples,
 * the undo copy, the change counter and the messages. SetUp puts the test bundle named by
 * TWR_TEST_LV2 in front of the system folder on LV2_PATH. The plug-in world is released before and
 * after every test, so each test starts from that path. The cases cover gain rounding on 16, 12
 * and 8 bits, latency compensation, a partial range with undo, RAM against HD storage, refusals,
 * cancelling, presets and two installed plug-ins.
 */
#include "EffectTestSupport.h"

#include "dsp/Lv2Host.h"
#include "dsp/PluginEffect.h"
#include "project/Project.h"

#include <cstdlib>
#include <string>

using namespace twr;

namespace twrtest {
namespace {

constexpr const char* kGain = "urn:tonewright:test:gain";
constexpr const char* kSwap = "urn:tonewright:test:swap";

// The test bundle (TWR_TEST_LV2) and the installed packages on LV2_PATH.
class PluginEffectTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        const char* bundle = std::getenv("TWR_TEST_LV2");
        ASSERT_NE(bundle, nullptr) << "TWR_TEST_LV2 names the test bundle's folder";
        setenv("LV2_PATH", (std::string(bundle) + ":/usr/lib/lv2").c_str(), 1);
        // Released after setenv, so a plug-in world built earlier with another LV2_PATH is not
        // reused by this test.
        ReleasePluginWorld();
    }
    void TearDown() override
    {
        ReleasePluginWorld();
        EffectTest::TearDown();
    }

    ProjectPtr Filled(const Samples& samples, std::int32_t storage = kStorageRam, std::int32_t bits = 16,
                      std::int32_t tracks = 1, std::int32_t rate = 44100)
    {
        return MakeFilledProject(
            {.storage = storage, .bits = bits, .tracks = tracks, .sampleRate = rate, .name = "PLUGIN.HDP"}, samples);
    }
};

// Halves by an arithmetic shift, which rounds toward minus infinity: 3 becomes 1 and -3 becomes
// -2. The gain test expects the plug-in at 0.5 to match this exactly.
Samples Halved(const Samples& samples)
{
    Samples out = samples;
    for (auto& x : out)
        x >>= 1;
    return out;
}

TEST_F(PluginEffectTest, GainOfHalfRoundsAsAmplitudeHalfOnEveryWidth)
{
    for (const std::int32_t bits : {16, 8, 12}) {
        SCOPED_TRACE(bits);
        const Samples input = Pattern(5000, bits, 7);
        auto project = Filled(input, kStorageRam, bits, 2);
        Mark(project.get(), 0, 5000);
        ASSERT_TRUE(ApplyPlugin(project.get(), {kGain, {{"gain", 0.5F}}}));
        EXPECT_TRUE(Track(project.get(), 0) == Halved(input));
        EXPECT_TRUE(Track(project.get(), 1) == Halved(input));
        EXPECT_THAT(Messages(), testing::IsEmpty());
    }
}

TEST_F(PluginEffectTest, LatencyIsCompensatedToTheSample)
{
    // The delays run from one sample to 3000, on both sides of 1024. With the reported latency
    // compensated, the output must equal the input to the sample.
    for (const float delay : {1.0F, 100.0F, 1023.0F, 1024.0F, 3000.0F}) {
        SCOPED_TRACE(delay);
        const Samples input = Pattern(7000, 16, 2);
        auto project = Filled(input);
        Mark(project.get(), 0, 7000);
        ASSERT_TRUE(ApplyPlugin(project.get(), {kGain, {{"delay", delay}}}));
        EXPECT_TRUE(Track(project.get(), 0) == input);
    }
}

TEST_F(PluginEffectTest, RangeInTheMiddleChangesOnlyTheRangeAndUndoRestoresIt)
{
    gSettings.undoFlags = kUndoRam | kUndoHd;
    const Samples input = Pattern(10000, 16, 5);
    Samples expected = input;
    for (std::size_t i = 2500; i < 6100; ++i)
        expected[i] = -expected[i] > 32767 ? 32767 : -expected[i];
    auto project = Filled(input);
    Mark(project.get(), 6100, 2500); // either order
    ASSERT_TRUE(ApplyPlugin(project.get(), {kGain, {{"polarity", 1.0F}, {"delay", 17.0F}}}));
    EXPECT_TRUE(Track(project.get(), 0) == expected);
    EXPECT_EQ(project->changeCounter, 1);
    ASSERT_TRUE(Undo(project.get()));
    // The undone project is looked up again by name in the temp folder instead of being reached
    // through the old pointer.
    Project* restored = FindProject("PLUGIN.HDP", TempPath().c_str());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(Track(restored, 0) == input);
    // When undo yields another project object, the old pointer is released without deleting it and
    // the restored project is freed here.
    if (restored != project.get()) {
        project.release();
        FreeProject(restored);
    }
}

TEST_F(PluginEffectTest, RamAndHdProjectsGiveTheSameSamples)
{
    const Samples input = Pattern(70000, 16, 9);
    const Samples right = Pattern(70000, 16, 10);
    Samples results[2];
    for (const std::int32_t storage : {kStorageRam, kStorageHd}) {
        auto project = Filled(input, storage, 16, 2);
        WriteTrack(GetTrack(project.get(), 1), right);
        Mark(project.get(), 300, 69000);
        ASSERT_TRUE(ApplyPlugin(project.get(), {kSwap, {}}));
        // The stereo effect runs on the pair as one instance.
        Samples left = Track(project.get(), 0);
        // Inside 300..69000 the left track must hold what the right track held, while before 300
        // it keeps its own samples.
        EXPECT_TRUE(Samples(left.begin() + 300, left.begin() + 69000) ==
                    Samples(right.begin() + 300, right.begin() + 69000));
        EXPECT_TRUE(Samples(left.begin(), left.begin() + 300) == Samples(input.begin(), input.begin() + 300));
        // Slot 0 holds the RAM result and slot 1 the HD result, and the two are compared after the
        // loop.
        results[storage == kStorageRam ? 0 : 1] = left;
    }
    EXPECT_TRUE(results[0] == results[1]);
}

TEST_F(PluginEffectTest, RefusalsLeaveTheProjectAndTheUndoCopyUnchanged)
{
    struct Case {
        const char* name;
        PluginParams params;
        std::int32_t rate;
        std::int32_t tracks;
        const char* message;
    };
    const Case cases[] = {
        {"output that is NaN",
         {"urn:tonewright:test:nan", {}},
         44100,
         1,
         "The plug-in \"Test NaN\" produced samples that are not numbers; the project is unchanged"},
        {"refuses the rate",
         {"urn:tonewright:test:picky", {}},
         22050,
         1,
         "The plug-in \"Test Picky\" cannot run at 22050 Hz"},
        {"not installed", {"urn:nowhere", {}}, 44100, 1, "The LV2 plug-in urn:nowhere is not installed"},
        {"unknown symbol",
         {kGain, {{"volume", 1.0F}}},
         44100,
         1,
         "The plug-in urn:tonewright:test:gain has no control \"volume\""},
        {"value out of range", {kGain, {{"gain", 2.5F}}}, 44100, 1, "The value 2.5 of \"gain\" lies outside 0..2"},
        {"stereo on one track",
         {kSwap, {}},
         44100,
         1,
         "The stereo plug-in \"Test Swap\" needs an even number of tracks"},
    };
    // RAM undo is on, so an undo copy would exist if a refused call had got far enough to take
    // one; FindUndoCopy must still return null.
    gSettings.undoFlags = kUndoRam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessages();
        const Samples input = Pattern(4000, 16, 11);
        auto project = Filled(input, kStorageRam, 16, c.tracks, c.rate);
        Mark(project.get(), 0, 4000);
        EXPECT_FALSE(ApplyPlugin(project.get(), c.params));
        EXPECT_TRUE(Track(project.get(), 0) == input);
        EXPECT_EQ(project->changeCounter, 0);
        EXPECT_EQ(FindUndoCopy(), nullptr);
        // Messages are cleared at the top of each case, so each refusal must produce exactly its
        // one message from the table.
        EXPECT_THAT(Messages(), testing::ElementsAre(c.message));
    }
}

TEST_F(PluginEffectTest, CancelLeavesTheSamples)
{
    const Samples input = Pattern(20000, 16, 12);
    auto project = Filled(input);
    Mark(project.get(), 0, 20000);
    std::int32_t blocks = 0;
    // The callback returns false on its first three calls and true on the fourth, which cancels
    // the run; samples, counter and messages must stay as they were.
    EXPECT_FALSE(ApplyPlugin(project.get(), {kGain, {{"gain", 0.5F}}}, [&blocks] { return ++blocks > 3; }));
    EXPECT_TRUE(Track(project.get(), 0) == input);
    EXPECT_EQ(project->changeCounter, 0);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(PluginEffectTest, PresetsOfTheBundle)
{
    const auto presets = PluginPresets(kGain);
    ASSERT_EQ(presets.size(), 1U);
    EXPECT_EQ(presets[0].label, "Half");
    EXPECT_THAT(PresetValues(presets[0].uri), testing::ElementsAre(std::pair<std::string, float>("gain", 0.5F)));
}

// Installed packages: swh's amplifier in dB and x42's delay line in samples.
TEST_F(PluginEffectTest, PackagedAmplifierAndDelay)
{
    const Samples tone = Tone(44100, 1000.0, 44100, 16000.0);
    auto project = Filled(tone);
    Mark(project.get(), 0, 44100);
    ASSERT_TRUE(ApplyPlugin(project.get(), {"http://plugin.org.uk/swh-plugins/amp", {{"gain", -6.0F}}}));
    // The level change in dB is 20 log10 of the RMS ratio over samples 1000 to 44100, and -6 is
    // expected within 0.1.
    const double level = 20.0 * std::log10(Rms(Track(project.get()), 1000, 44100) / Rms(tone, 1000, 44100));
    EXPECT_NEAR(level, -6.0, 0.1);

    auto delayed = Filled(Impulse(20000, 20000, 10000));
    Mark(delayed.get(), 0, 20000);
    // Mode 0: delays without reporting a latency, so the impulse moves.
    ASSERT_TRUE(ApplyPlugin(delayed.get(),
                            {"http://gareus.org/oss/lv2/nodelay", {{"delay", 250.0F}, {"report_latency", 0.0F}}}));
    const Samples out = Track(delayed.get());
    const auto peak = std::max_element(out.begin(), out.end()) - out.begin();
    // No latency is reported, so nothing is compensated, and the peak lands 250 samples (the
    // delay) past 10000.
    EXPECT_EQ(peak, 10250);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

} // namespace
} // namespace twrtest
