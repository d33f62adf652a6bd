// What the playback renderer puts into each block: the play window of every
// mode, loops shorter than a block, the range moving between blocks, channel
// layouts and mixes, HD tracks and the objects of virtual projects.
#include "DeviceFixture.h"

#include "devices/BlockRenderer.h"
#include "devices/TrackRender.h"

using namespace twr;

namespace devicetest {
namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::Eq;

// Fixture for the block tests; Render collects blocks and Slice cuts reference frames out of a
// one-track pattern.
class BlockRendererTest : public DeviceTest {
protected:
    struct Run {
        std::vector<std::int16_t> samples; // all blocks, interleaved
        std::vector<RenderedBlock> blocks;
    };
    // Renders up to maxBlocks blocks (fewer when the run ends).
    static Run Render(BlockRenderer& renderer, int maxBlocks)
    {
        Run run;
        // One interleaved buffer of FramesPerBlock × Channels samples is reused; every filled
        // block is appended whole, including any silent tail.
        std::vector<std::int16_t> block(static_cast<std::size_t>(renderer.FramesPerBlock() * renderer.Channels()));
        for (int i = 0; i < maxBlocks; ++i) {
            RenderedBlock info;
            EXPECT_TRUE(renderer.Fill(block, info));
            run.samples.insert(run.samples.end(), block.begin(), block.end());
            run.blocks.push_back(info);
            // Stops after the block flagged last, so blocks.size() counts blocks up to and
            // including the last one.
            if (info.last)
                break;
        }
        return run;
    }
    // Copies samples [from, to); these are frame indices only for a mono source such as Physical
    // with one track.
    static std::vector<std::int16_t> Slice(const Samples& samples, std::int32_t from, std::int32_t to)
    {
        return {samples.begin() + from, samples.begin() + to};
    }
};

TEST_F(BlockRendererTest, PlayOnceOverARangePlaysExactlyTheRangeThenSilenceAndEnds)
{
    // One track seeded 1, which matches Pattern(3000, 16, 1) used below as the reference.
    ProjectPtr project = Physical(3000);
    SetRange(project.get(), 1700, 500); // borders in either order
    // With 512-frame blocks the 1200 frames from 500 to 1700 take 512 + 512 + 176 frames, so the
    // run needs exactly three blocks.
    BlockRenderer renderer(project.get(), PlayMode::Once, 512);
    const Run run = Render(renderer, 10);
    ASSERT_EQ(run.blocks.size(), 3u);
    const Samples source = twrtest::Pattern(3000, 16, 1);
    EXPECT_THAT(std::vector<std::int16_t>(run.samples.begin(), run.samples.begin() + 1200),
                ElementsAreArray(Slice(source, 500, 1700)));
    EXPECT_THAT(std::vector<std::int16_t>(run.samples.begin() + 1200, run.samples.end()), Each(Eq(0)));
    EXPECT_TRUE(run.blocks.back().last);
    // The last block holds 1200 − 1024 = 176 audible frames; its remaining 336 frames are the
    // silence checked above.
    EXPECT_EQ(run.blocks.back().audible, 1200 - 1024);
    // end is the project position after the block: 500 + 512 = 1012 for the first block, and 1700
    // for the last because the range ends there.
    EXPECT_EQ(run.blocks[0].end, 1012);
    EXPECT_EQ(run.blocks.back().end, 1700);
}

TEST_F(BlockRendererTest, ACursorPlaysToTheEndAndACursorAtTheEndPlaysEverything)
{
    struct Case {
        SampleIndex cursor;
        PlayWindow expected;
    };
    ProjectPtr project = Physical(1000);
    // A cursor at 300 plays from 300 to the end; a cursor at the end (1000) and a cursor at 0 both
    // play the whole project, 0 to 1000.
    for (const Case& c : {Case{300, {300, 1000}}, Case{1000, {0, 1000}}, Case{0, {0, 1000}}}) {
        SetRange(project.get(), c.cursor, c.cursor);
        const PlayWindow window = ComputePlayWindow(project.get(), false);
        EXPECT_EQ(window.start, c.expected.start) << c.cursor;
        EXPECT_EQ(window.end, c.expected.end) << c.cursor;
    }
    // A start of −1 means nothing is marked; the window must still end at the project length.
    project->currentRange.start = -1; // no range at all
    EXPECT_EQ(ComputePlayWindow(project.get(), false).end, 1000);
}

TEST_F(BlockRendererTest, ALoopShorterThanABlockRepeatsInsideItAndContinuesWhereTheRepeatsLeftOff)
{
    ProjectPtr project = Physical(1000);
    // A 30-frame loop inside 100-frame blocks, so each block holds several turns of the loop.
    SetRange(project.get(), 100, 130); // len 30
    BlockRenderer renderer(project.get(), PlayMode::Loop, 100);
    const Run run = Render(renderer, 3);
    const Samples source = twrtest::Pattern(1000, 16, 1);
    // The range repeats without a gap across the block borders.
    for (std::size_t i = 0; i < run.samples.size(); ++i)
        ASSERT_EQ(run.samples[i], source[100 + i % 30]) << i;
    // Block 1: 30 frames, space 70 = 2 x 30 + 10: next block starts at S + 10.
    EXPECT_EQ(renderer.Position(), 100 + 300 % 30);
    // A loop never flags last, so Render ran all three blocks.
    EXPECT_FALSE(run.blocks.back().last);
}

TEST_F(BlockRendererTest, PlayIntoRangePlaysTheLeadInThenLoopsTheRange)
{
    ProjectPtr project = Physical(1000);
    SetRange(project.get(), 150, 200);
    // Six 64-frame blocks give 384 frames: 150 frames of lead-in from 0, then the range from 150
    // to 200 repeating every 50 frames.
    BlockRenderer renderer(project.get(), PlayMode::IntoRange, 64);
    const Run run = Render(renderer, 6);
    const Samples source = twrtest::Pattern(1000, 16, 1);
    for (std::size_t i = 0; i < run.samples.size(); ++i) {
        // For example, i = 260 maps to source[150 + 110 % 50] = source[160].
        const std::int32_t expected = i < 150 ? source[i] : source[150 + (i - 150) % 50];
        ASSERT_EQ(run.samples[i], expected) << i;
    }
}

TEST_F(BlockRendererTest, MovingTheRangeTakesEffectAtTheNextBlock)
{
    ProjectPtr project = Physical(2000);
    SetRange(project.get(), 0, 1000);
    BlockRenderer renderer(project.get(), PlayMode::Loop, 100);
    // The first block plays frames 0 to 100 of the old range.
    Run first = Render(renderer, 1);
    SetRange(project.get(), 1500, 1600); // the position 100 lies outside: it jumps to S
    Run second = Render(renderer, 1);
    const Samples source = twrtest::Pattern(2000, 16, 1);
    EXPECT_THAT(first.samples, ElementsAreArray(Slice(source, 0, 100)));
    // The second block starts at the new range's start 1500, so the move takes effect at the block
    // border and not inside a block.
    EXPECT_THAT(second.samples, ElementsAreArray(Slice(source, 1500, 1600)));
}

TEST_F(BlockRendererTest, ALoopOverAnEmptyProjectPlaysSilenceAndStops)
{
    // With zero length a loop has nothing to repeat, so the renderer must hand out one silent
    // block flagged last rather than loop forever.
    ProjectPtr project = MakeProject({.length = 0});
    BlockRenderer renderer(project.get(), PlayMode::Loop, 256);
    const Run run = Render(renderer, 4);
    ASSERT_EQ(run.blocks.size(), 1u);
    EXPECT_TRUE(run.blocks[0].last);
    EXPECT_THAT(run.samples, Each(Eq(0)));
}

TEST_F(BlockRendererTest, ChannelLayoutsAndMixesOfFourAndEightTracks)
{
    for (const std::int32_t tracks : {1, 2, 4, 8}) {
        // Track t holds the pattern seeded t + 1.
        ProjectPtr project = Physical(300, tracks);
        BlockRenderer renderer(project.get(), PlayMode::Once, 300);
        // One track plays mono; two or more tracks play stereo.
        EXPECT_EQ(renderer.Channels(), tracks == 1 ? 1 : 2);
        const Run run = Render(renderer, 1);
        // Even tracks mix into the left channel and odd tracks into the right, and each side is
        // divided by the number of its tracks. For example, with 8 tracks the left channel is the
        // sum of the tracks seeded 1, 3, 5 and 7, divided by 4.
        const std::int32_t perSide = std::max(1, tracks / 2);
        for (std::int32_t i = 0; i < 300; ++i) {
            std::int32_t sum[2] = {0, 0};
            for (std::int32_t t = 0; t < tracks; ++t)
                sum[t % 2] += twrtest::Pattern(300, 16, static_cast<std::uint32_t>(t + 1))[static_cast<std::size_t>(i)];
            for (std::int32_t c = 0; c < renderer.Channels(); ++c)
                ASSERT_EQ(run.samples[static_cast<std::size_t>(i * renderer.Channels() + c)], sum[c] / perSide)
                    << tracks << " tracks, frame " << i << " channel " << c;
        }
    }
}

TEST_F(BlockRendererTest, NarrowSamplesAreShiftedUpAndHdTracksPlayFromTheirBlockFiles)
{
    ProjectPtr eight = MakeProject({.length = 3, .bits = 8, .name = "EIGHT.RAP"});
    twrtest::WriteTrack(GetTrack(eight.get(), 0), {-128, 1, 127});
    std::vector<std::int16_t> out(3);
    ASSERT_TRUE(ReadTrack16(GetTrack(eight.get(), 0), 0, out));
    // 8-bit values are shifted up by 8 bits: −128 becomes −32768, 1 becomes 256 and 127 becomes
    // 32512.
    EXPECT_THAT(out, ElementsAreArray({-32768, 256, 32512}));

    // 70000 frames on HD storage in 4096-frame blocks is not a whole number of blocks (17 full
    // blocks and a partial one).
    ProjectPtr hd = Physical(70000, 2, kStorageHd);
    BlockRenderer renderer(hd.get(), PlayMode::Once, 4096);
    std::vector<std::int16_t> all;
    // The callback gets interleaved stereo frames and returns true to keep the render going.
    ASSERT_TRUE(RenderPlayOnce(hd.get(), 4096, [&](std::span<const std::int16_t> frames) {
        all.insert(all.end(), frames.begin(), frames.end());
        return true;
    }));
    // 70000 frames × 2 channels.
    ASSERT_EQ(all.size(), 140000u);
    const Samples left = twrtest::Pattern(70000, 16, 1);
    const Samples right = twrtest::Pattern(70000, 16, 2);
    // A stride of 997 lands the checked frames at shifting offsets inside the 4096-frame blocks.
    for (std::size_t i = 0; i < 70000; i += 997) {
        ASSERT_EQ(all[2 * i], left[i]) << i;
        ASSERT_EQ(all[2 * i + 1], right[i]) << i;
    }
}

// Virtual projects: what each object contributes, computed frame by frame
// from the source, the volume and the fades, independently of blocks.
class VirtualRenderTest : public DeviceTest {
protected:
    // The source project and its reference samples use the same pattern, so Expected can read
    // sourceSamples instead of the project.
    void SetUp() override
    {
        DeviceTest::SetUp();
        source = Physical(50000, 1);
        sourceSamples = twrtest::Pattern(50000, 16, 1);
    }
    // Releases the virtual project before the source project its objects were placed from.
    void TearDown() override
    {
        virt.reset();
        source.reset();
        DeviceTest::TearDown();
    }

    // Gain (32768 = unity) of a linear ramp from a to b over m frames, at frame k.
    static std::int64_t RampAt(std::int64_t a, std::int64_t b, std::int64_t m, std::int64_t k)
    {
        // Fixed point with 16 fraction bits: a step of (b − a) × 65536 / m per frame is multiplied
        // by k and added to a << 16. For example, RampAt(0, 32766, 1000, 500) gives step 2147352,
        // then 1073676000 >> 16 = 16382.
        return ((a << 16) + ((b - a) * 65536) / m * k) >> 16;
    }

    // Reference value of one track at frame x, built only from the object list, sourceSamples, the
    // volumes and the fades, with no blocks involved.
    std::int32_t Expected(SampleInfo* track, SampleIndex x) const
    {
        std::int32_t value = 0;
        const std::vector<PlayListEntry*> objects = [&] {
            std::vector<PlayListEntry*> list;
            for (PlayListEntry* o : Nodes<PlayListEntry>(track->objects))
                list.push_back(o);
            return list;
        }();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const PlayListEntry* o = objects[i];
            // An object stops being audible where the next one starts. For example, objects from 0
            // to 2000 and from 1500 to 2500 make the first one audible only up to 1500.
            const SampleIndex audibleEnd = i + 1 < objects.size() ? std::min(o->end, objects[i + 1]->start) : o->end;
            if (x < o->start || x >= audibleEnd)
                continue;
            // Frame x reads the source at sourceStart + (x − start).
            std::int64_t s = sourceSamples[static_cast<std::size_t>(o->sourceStart + x - o->start)];
            // Peak gain of the object; a volume of 65535 gives 32766.
            const std::int64_t top = 16383LL * 2 * o->volume / 65535;
            if (o->fadeIn > 0 && x < o->start + o->fadeIn)
                s = (s * RampAt(0, top, o->fadeIn, x - o->start)) >> 15;
            else if (o->fadeOut > 0 && x >= o->end - o->fadeOut)
                s = (s * RampAt(top, 0, o->fadeOut, x - (o->end - o->fadeOut))) >> 15;
            else if (o->volume != kVolumeUnity)
                s = (s * (o->volume / 2)) >> 15;
            // The objects are linked in order of start and each audible part ends where the next
            // starts, so at most one object covers x.
            value = static_cast<std::int32_t>(s);
        }
        return value;
    }

    ProjectPtr source;
    ProjectPtr virt;
    Samples sourceSamples;
};

TEST_F(VirtualRenderTest, AFadedObjectRisesFromSilenceToFullLevelAndFallsBackToSilence)
{
    virt = MakeProject({.length = 5000, .kind = ProjectKind::Virtual, .name = "FADE.VIP"});
    // A constant source shows the gain itself.
    twrtest::WriteTrack(GetTrack(source.get(), 0), Samples(5000, 32767));
    // Object from 0 to 3000 reading the source from 0, with a 1000-frame fade-in, a 1000-frame
    // fade-out and the default volume.
    AddObject(GetTrack(virt.get(), 0), GetTrack(source.get(), 0), source.get(), 0, 3000, 0, 1000, 1000);
    std::vector<std::int16_t> out(5000);
    ASSERT_TRUE(RenderVirtualTrack(GetTrack(virt.get(), 0), 0, out));
    EXPECT_EQ(out[0], 0);
    EXPECT_LT(out[500], out[999]);
    EXPECT_EQ(out[1000], 32767); // gain 16383 x 2 reached: the level is unchanged
    EXPECT_EQ(out[1999], 32767);
    EXPECT_GT(out[2000], out[2500]);
    // The fade-out has almost reached zero at its last frame.
    EXPECT_LE(out[2999], 40);
    // Past the object's end the track is silent.
    EXPECT_EQ(out[3000], 0);
}

TEST_F(VirtualRenderTest, AnOverlappedObjectEndsWhereTheFollowingOneStarts)
{
    virt = MakeProject({.length = 5000, .kind = ProjectKind::Virtual, .name = "OVER.VIP"});
    SampleInfo* track = GetTrack(virt.get(), 0);
    AddObject(track, GetTrack(source.get(), 0), source.get(), 0, 2000, 0);
    // The second object starts at 1500 and reads the source from 30000.
    AddObject(track, GetTrack(source.get(), 0), source.get(), 1500, 2500, 30000);
    std::vector<std::int16_t> out(2500);
    ASSERT_TRUE(RenderVirtualTrack(track, 0, out));
    EXPECT_EQ(out[1499], sourceSamples[1499]);
    // Frame 1500 already belongs to the second object, at source offset 30000 + 0.
    EXPECT_EQ(out[1500], sourceSamples[30000]);
}

TEST_F(VirtualRenderTest, RenderedBlocksEqualAMixComputedFromSourcesVolumesAndFades)
{
    virt = MakeProject({.length = 40000, .tracks = 4, .kind = ProjectKind::Virtual, .name = "MIX.VIP"});
    // A linear congruential generator with a fixed seed gives the same arrangement on every run;
    // next(bound) takes the bits above the lowest 8 modulo bound.
    std::uint32_t state = 7;
    auto next = [&](std::int32_t bound) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(bound));
    };
    for (std::int32_t t = 0; t < 4; ++t) {
        SampleIndex at = next(500);
        while (at < 38000) {
            const std::int32_t length = 200 + next(5000);
            // Each length is at least 200, so fadeIn < length / 2 and fadeOut < length − fadeIn;
            // the fades never overlap and each bound is above zero.
            const std::int32_t fadeIn = next(length / 2);
            const std::int32_t fadeOut = next(length - fadeIn);
            // One object in three plays at unity; the others get a random volume from 0 to 65535.
            const std::int32_t volume = next(3) == 0 ? kVolumeUnity : next(65536);
            AddObject(GetTrack(virt.get(), t), GetTrack(source.get(), 0), source.get(), at, at + length, next(40000),
                      fadeIn, fadeOut, volume);
            // The next start lies between length − 299 and length + 399 frames on, so objects
            // overlap by up to 299 frames or leave gaps of up to 399.
            at += length - next(300) + next(400); // overlaps and gaps
        }
    }
    SetRange(virt.get(), 123, 39000);
    std::vector<std::int16_t> rendered;
    ASSERT_TRUE(RenderPlayOnce(virt.get(), 8192, [&](std::span<const std::int16_t> frames) {
        rendered.insert(rendered.end(), frames.begin(), frames.end());
        return true;
    }));
    // 39000 − 123 = 38877 frames, two channels each.
    ASSERT_EQ(rendered.size(), 2u * (39000 - 123));
    for (SampleIndex x = 123; x < 39000; ++x) {
        std::int32_t sum[2] = {0, 0};
        for (std::int32_t t = 0; t < 4; ++t)
            sum[t % 2] += Expected(GetTrack(virt.get(), t), x);
        const auto i = static_cast<std::size_t>(x - 123);
        ASSERT_EQ(rendered[2 * i], sum[0] / 2) << "frame " << x;
        ASSERT_EQ(rendered[2 * i + 1], sum[1] / 2) << "frame " << x;
    }
}

} // namespace
} // namespace devicetest
