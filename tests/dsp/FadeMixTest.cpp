/*
 * Tests fading, normalizing, peak search, mixing, crossfading and loop building, with every test
 * instantiated once per storage. Projects are built by Filled from samples, bit depth, track count
 * and marked range; Clip adds a second project named "Clip" for the mix and crossfade tests.
 * Expected values are exact integers derived from the fixed-point arithmetic: Q14 gains for fades,
 * one common scale for normalizing, saturating sums for mixes and weight ramps for crossfades.
 * Refusal tests pass invalid clips in a fixed order, then check that the messages arrive in that
 * order and that the project is unchanged.
 */
#include "DspFixture.h"

#include "core/PlayListEntry.h"
#include "dsp/Crossfade.h"
#include "dsp/Fade.h"
#include "edit/ClipEdit.h"
#include "edit/SampleMix.h"
#include "edit/SamplePrimitives.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class FadeMixTest : public StorageTest {
protected:
    // A clip project "Clip" of the parameter's storage holding the samples.
    ProjectPtr Clip(const Samples& samples, std::int32_t bits = 16, std::int32_t tracks = 1)
    {
        return Filled(samples, bits, tracks, {0, 0}, "Clip");
    }
};

TEST_P(FadeMixTest, FadeRampsInWholeQ14Units)
{
    struct Case {
        const char* name;
        // Percent gains become Q14 units, with 100 % being 16384.
        std::int32_t startPercent;
        std::int32_t endPercent;
        std::int32_t bits;
        Samples input;
        Samples expected;
    };
    const Case cases[] = {
        {"0 to 100 % over four samples", 0, 100, 16, {16384, 16384, 16384, 16384}, {0, 4096, 8192, 12288}},
        {"400 % clamps", 400, 400, 16, {-32768, 8192, 100, -100}, {-32768, 32767, 400, -400}},
        {"8 bits share the arithmetic", 0, 100, 8, {64, 64, 64, 64}, {0, 16, 32, 48}},
        {"a constant 50 %", 50, 50, 8, {-128, 127, -3}, {-64, 63, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.fadeStartFactor = c.startPercent;
        gSettings.fadeEndFactor = c.endPercent;
        ProjectPtr project = Filled(c.input, c.bits, 1, {0, static_cast<std::int32_t>(c.input.size())});
        ASSERT_TRUE(FadeRange(project.get()));
        EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), c.expected);
        EXPECT_EQ(project->changeCounter, 1);
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(FadeMixTest, FallingFadeCarriesBelowMinus16384Only)
{
    // Start 100 %, end 0 % over 16384 samples: step -16384, and because the
    // carry moves only below -16384 the gain falls by two units after
    // every second sample; the last sample is multiplied by 2/16384.
    gSettings.fadeStartFactor = 100;
    gSettings.fadeEndFactor = 0;
    // The range starts at 10, so the first ten samples show that the fade leaves samples before
    // the range alone.
    ProjectPtr project = Filled(Samples(16384 + 10, 16384), 16, 1, {10, 16384 + 10});
    ASSERT_TRUE(FadeRange(project.get()));
    const Samples out = ReadTrack(GetTrack(project.get(), 0));
    EXPECT_EQ(out[9], 16384);
    EXPECT_THAT(Samples(out.begin() + 10, out.begin() + 16), ElementsAre(16384, 16384, 16382, 16382, 16380, 16380));
    EXPECT_EQ(out.back(), 2);
    // The graphic data follows: the first full group after the start
    // holds its peak 16384 * g >> 14 where g is the group's gain.
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)->graphic, 0, 1), (Samples{16384}));
}

TEST_P(FadeMixTest, NormalizeScalesThePeakTo32512AtHundredPercent)
{
    gSettings.normalizeFactor = 100;
    // The peak over the range on both tracks is 16384, so every sample is scaled by 32512 / 16384
    // = 1.984375. The 100 on track 0 becomes 198, and the -12000 on track 1 becomes -23813.
    ProjectPtr project = Filled({16384, -8192, 100, 7}, 16, 2, {0, 3});
    WriteTrack(GetTrack(project.get(), 1), {1000, -12000, 0});
    ASSERT_TRUE(NormalizeRange(project.get()));
    // Sample 3 lies outside the range [0, 3), so the 7 on both tracks is kept.
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{32512, -16256, 198, 7}));
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 1)), (Samples{1984, -23813, 0, 7}));

    // 8-bit peaks go to 127 instead of 32512: -64 is scaled by 127 / 64 to -127, and 32 becomes
    // 63.
    ProjectPtr bytes = Filled({-64, 32, 1}, 8, 1, {0, 3});
    ASSERT_TRUE(NormalizeRange(bytes.get()));
    EXPECT_EQ(ReadTrack(GetTrack(bytes.get(), 0)), (Samples{-127, 63, 1}));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(FadeMixTest, NormalizeOfSilenceChangesNothing)
{
    ProjectPtr project = Filled({0, 0, 0, 9}, 16, 1, {0, 3});
    // An all-zero range has no peak to scale by, so the call returns false with no message and no
    // change.
    EXPECT_FALSE(NormalizeRange(project.get()));
    EXPECT_EQ(project->changeCounter, 0);
    project->currentRange = {1, 1};
    EXPECT_FALSE(NormalizeRange(project.get()));
    EXPECT_THAT(Messages(), ElementsAre("No range marked !"));
}

TEST_P(FadeMixTest, FindMaxStopsAtFullScale)
{
    // -32768 behind the first 32767 is not reached.
    ProjectPtr project = Filled({5, 32767, -32768}, 16);
    // Returns the largest magnitude in the given span. Starting at 2 for one sample, -32768 reads
    // as 32768, and an empty span gives 0.
    EXPECT_EQ(FindMax(GetTrack(project.get(), 0), 0, 3), 32767);
    EXPECT_EQ(FindMax(GetTrack(project.get(), 0), 2, 1), 32768);
    EXPECT_EQ(FindMax(GetTrack(project.get(), 0), 0, 0), 0);
}

TEST_P(FadeMixTest, MixesAddWithTheirOwnArithmetic)
{
    // Range {0, 0} puts the mix at sample 0, so the three clip samples land on 0..2 and samples 3
    // and 4 keep 5 and 6.
    ProjectPtr project = Filled({30000, -30000, -2, 5, 6}, 16, 2, {0, 0});
    ProjectPtr clip = Clip({10000, -10000, -3});
    ASSERT_TRUE(MixWithClip(project.get(), clip.get()));
    // Sums saturate: 30000 + 10000 gives 32767, and -30000 - 10000 gives -32768.
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{32767, -32768, -5, 5, 6}));
    // The second track has no clip track: unchanged.
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 1)), (Samples{30000, -30000, -2, 5, 6}));

    ProjectPtr averaged = Filled({-2, 100, 7}, 8, 2);
    WriteTrack(GetTrack(averaged.get(), 1), {-3, -100, 8});
    // For 8 bits AddSample halves the sum and rounds down: (-2 - 3) / 2 = -2.5 becomes -3, and (7
    // + 8) / 2 = 7.5 becomes 7.
    AddSample(GetTrack(averaged.get(), 1), GetTrack(averaged.get(), 0), 0, 3);
    EXPECT_EQ(ReadTrack(GetTrack(averaged.get(), 0)), (Samples{-3, 0, 7}));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(FadeMixTest, MixWithClipRefusals)
{
    ProjectPtr project = Filled({1, 2, 3}, 16, 1, {0, 0});
    // Refusals are checked in this order: no clip, the project as its own clip, an empty clip,
    // then an 8-bit clip against a 16-bit project.
    ProjectPtr empty = MakeProject({.storage = Storage(), .length = 0, .name = "Clip"});
    ProjectPtr bytes = Filled({1}, 8, 1, {0, 0}, "Clip8");
    EXPECT_FALSE(MixWithClip(project.get(), nullptr));
    EXPECT_FALSE(MixWithClip(project.get(), project.get()));
    EXPECT_FALSE(MixWithClip(project.get(), empty.get()));
    EXPECT_FALSE(MixWithClip(project.get(), bytes.get()));
    EXPECT_THAT(Messages(), ElementsAre("No Clip !", "Cannot mix Clip with Clip", "Clip is empty !",
                                        "Project and Clip have different resolutions!"));
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{1, 2, 3}));
    EXPECT_EQ(project->changeCounter, 0);
}

TEST_P(FadeMixTest, CrossfadeMovesFromTheProjectIntoTheClip)
{
    // L = 4: the clip's weight rises by 2^29 per sample, 8192 per sample in
    // the 16-bit weight; the project's falls alike.
    ProjectPtr project = Filled({1, 2000, 2000, 2000, 2000, 9}, 16, 1, {5, 5});
    ProjectPtr clip = Clip({1000, 1000, 1000, 1000});
    ASSERT_TRUE(CrossfadeWithClip(project.get(), clip.get()));
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{1, 2000, 1750, 1500, 1250, 9}));
    EXPECT_EQ(project->changeCounter, 1);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(FadeMixTest, CrossfadeRefusalsInTheirOrder)
{
    // With the cursor at 2 only two samples lie before it, so the three-sample clip is refused as
    // too big.
    ProjectPtr project = Filled({1, 2, 3, 4}, 16, 1, {2, 2});
    ProjectPtr empty = MakeProject({.storage = Storage(), .length = 0, .name = "Clip0"});
    ProjectPtr longClip = Clip({1, 1, 1});
    ProjectPtr bytes = Filled({1}, 8, 1, {0, 0}, "Clip8");
    EXPECT_FALSE(CrossfadeWithClip(project.get(), nullptr));
    EXPECT_FALSE(CrossfadeWithClip(project.get(), project.get()));
    EXPECT_FALSE(CrossfadeWithClip(project.get(), empty.get()));
    EXPECT_FALSE(CrossfadeWithClip(project.get(), longClip.get()));
    EXPECT_FALSE(CrossfadeWithClip(project.get(), bytes.get()));
    EXPECT_THAT(Messages(), ElementsAre("No Clip !", "Cannot crossfade Clip with Clip", "Clip is empty !",
                                        "Clip to big!", "Project and Clip have different resolutions!"));
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{1, 2, 3, 4}));
}

// The clip "Copy" for Build Loop: the current range into a new project.
class LoopClip {
public:
    explicit LoopClip(std::string directory) : m_directory(std::move(directory)) {}
    // Builds the clip from the current range in either direction: the lower end is the start and
    // the distance is the count. The functor keeps ownership, so the clip outlives the call.
    Project* operator()(Project* project)
    {
        const std::int32_t start = std::min(project->currentRange.start, project->currentRange.end);
        const std::int32_t count = std::abs(project->currentRange.end - project->currentRange.start);
        ProjectParams params = ToParams(
            {.storage = project->storage, .length = count, .tracks = project->trackCount, .name = "Clip"}, m_directory);
        m_clip.reset(CreateProject(params));
        // A failed CreateProject hands null to BuildLoop and leaves Get() returning null.
        if (!m_clip)
            return nullptr;
        for (std::int32_t t = 0; t < project->trackCount; ++t)
            Copy(GetTrack(project, t), GetTrack(m_clip.get(), t), start, 0, count);
        return m_clip.get();
    }
    Project* Get() const { return m_clip.get(); }

private:
    std::string m_directory;
    ProjectPtr m_clip;
};

TEST_P(FadeMixTest, BuildLoopCrossfadesTheLoopEndWithTheMaterialBeforeTheStart)
{
    // Range [8, 12): R = 4, no cursor, so w = 8 - 2 = 6 and the clip holds
    // samples 6 and 7; the two samples before the end, 10 and 11, fade into them.
    Samples input(16, 0);
    input[6] = 1000;
    input[7] = 1000;
    input[10] = 2000;
    input[11] = 2000;
    ProjectPtr project = Filled(input, 16, 1, {8, 12, 500, -500});
    AddRangeEntry(project.get(), 1, 2, 0, 0, "F1");
    LoopClip clip(TempPath());
    // std::ref passes the functor by reference, so clip.Get() afterwards shows the clip that
    // BuildLoop made.
    ASSERT_TRUE(BuildLoop(project.get(), std::ref(clip)));
    Samples expected = input;
    expected[11] = 1500; // (2000 * 16384 + 1000 * 16384) >> 15
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), expected);
    EXPECT_EQ(ReadTrack(GetTrack(clip.Get(), 0)), (Samples{1000, 1000}));
    // The marked range, including its two level fields, comes back unchanged.
    EXPECT_EQ(project->currentRange, (MarkedRange{8, 12, 500, -500}));
    PlayListEntry* stored = FindRangeByName(project.get(), "F1");
    ASSERT_TRUE(stored);
    // The entry F1, stored before as 1..2, now holds the loop bounds, and no entry was added.
    EXPECT_EQ(stored->sourceStart, 8);
    EXPECT_EQ(stored->sourceEnd, 12);
    EXPECT_EQ(project->rangeCount, 1);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(FadeMixTest, BuildLoopStartsAtTheClosestCursorBelowTheLoop)
{
    ProjectPtr project = Filled(Pattern(100), 16, 1, {50, 60});
    // A cursor must lie above 50 - 10 = 40 and below 50. The closest one, 47, starts the clip,
    // which therefore holds 50 - 47 = 3 samples.
    AddCursorEntry(project.get(), 39, "1"); // not above 50 - 10
    AddCursorEntry(project.get(), 44, "2");
    AddCursorEntry(project.get(), 47, "3");
    AddCursorEntry(project.get(), 50, "4"); // not below the start
    LoopClip clip(TempPath());
    ASSERT_TRUE(BuildLoop(project.get(), std::ref(clip)));
    EXPECT_EQ(clip.Get()->length, 3);

    // An empty range is refused with its message.
    project->currentRange = {20, 20};
    EXPECT_FALSE(BuildLoop(project.get(), std::ref(clip)));
    EXPECT_THAT(Messages(), ElementsAre("No range marked !"));
}

// StorageName names each instance after its storage.
INSTANTIATE_TEST_SUITE_P(Storages, FadeMixTest, ::testing::Values(kStorageRam, kStorageHd), StorageName);

} // namespace
