// Bouncing a virtual project: the rendered window equals a mix computed
// frame by frame from the sources, full scale is reached by one common
// factor, and refusals, a failing sink and cancellation end it cleanly.
#include "DeviceFixture.h"
#include "ReferenceMix.h"

#include "devices/Bounce.h"

#include <algorithm>

using namespace twr;

namespace devicetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture that builds a random virtual arrangement and bounces it into memory.
class BounceTest : public DeviceTest {
protected:
    void TearDown() override
    {
        virt.reset();
        source.reset();
        DeviceTest::TearDown();
    }

    // A virtual project of `tracks` tracks whose objects play both tracks of
    // a source with fades, volumes, overlaps and gaps.
    void Arrange(std::int32_t tracks, SampleIndex length)
    {
        // A two-track source seeded 3 and 4; virtual track t plays source track t % 2.
        source = MakeProject({.length = 60000, .tracks = 2, .name = "SRC.RAP"});
        twrtest::WriteTrack(GetTrack(source.get(), 0), twrtest::Pattern(60000, 16, 3));
        twrtest::WriteTrack(GetTrack(source.get(), 1), twrtest::Pattern(60000, 16, 4));
        virt = MakeProject({.length = length, .tracks = tracks, .kind = ProjectKind::Virtual, .name = "MIX.VIP"});
        // Fixed seed, so every run builds the same arrangement.
        std::uint32_t state = 11;
        auto next = [&](std::int32_t bound) {
            state = state * 1664525u + 1013904223u;
            return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(bound));
        };
        for (std::int32_t t = 0; t < tracks; ++t) {
            SampleIndex at = next(700);
            while (at < length - 3000) {
                const std::int32_t span = 300 + next(6000);
                const std::int32_t fadeIn = next(span / 2);
                const std::int32_t fadeOut = next(span - fadeIn);
                const std::int32_t volume = next(3) == 0 ? kVolumeUnity : next(65536);
                AddObject(GetTrack(virt.get(), t), GetTrack(source.get(), t % 2), source.get(), at, at + span,
                          next(50000), fadeIn, fadeOut, volume);
                at += span - next(400) + next(600);
            }
        }
    }

    // result starts as Failed; blocks counts every sink call, including a refused one.
    struct Bounced {
        BounceResult result = BounceResult::Failed;
        std::vector<std::int16_t> samples;
        std::int32_t blocks = 0;
    };
    Bounced Bounce(const BounceRequest& request, std::int32_t refuseAtBlock = -1)
    {
        Bounced out;
        out.result = RenderBounce(virt.get(), request, [&](std::span<const std::int16_t> block) {
            // With the default of −1 this never matches, because blocks starts at 0. With 1 the
            // second call refuses, its samples are not kept, and blocks ends at 2.
            if (out.blocks++ == refuseAtBlock)
                return false;
            out.samples.insert(out.samples.end(), block.begin(), block.end());
            return true;
        });
        return out;
    }

    ProjectPtr source;
    ProjectPtr virt;
};

TEST_F(BounceTest, TheBouncedWindowEqualsAMixComputedFromTheSources)
{
    struct Case {
        std::int32_t tracks;
        BounceWindow window;
        MarkedRange range; // start, end (either order)
        SampleIndex from, to;
    };
    // Complete project with nothing marked, a reversed range (777 to 30111), complete project with
    // only a cursor, and a range on whole 8192-frame borders.
    const Case cases[] = {
        {1, BounceWindow::CompleteProject, {-1, -1, 0, 0}, 0, 45001},
        {2, BounceWindow::MarkedRange, {30111, 777, 0, 0}, 777, 30111},
        {4, BounceWindow::CompleteProject, {500, 500, 0, 0}, 0, 45001},
        {8, BounceWindow::MarkedRange, {8192, 24576, 0, 0}, 8192, 24576},
    };
    for (const Case& c : cases) {
        Arrange(c.tracks, 45001); // not a whole number of blocks
        virt->currentRange = c.range;
        const Bounced bounced = Bounce({.window = c.window});
        ASSERT_EQ(bounced.result, BounceResult::Done) << c.tracks;
        // FirstMismatch returns −1 when the bounced samples equal the reference mix sample for
        // sample.
        EXPECT_EQ(twrtest::FirstMismatch(bounced.samples, twrtest::ReferenceMix(virt.get(), c.from, c.to)), -1)
            << c.tracks << " tracks";
        EXPECT_EQ(virt->currentRange.start, c.range.start) << "the range stays as it was";
        EXPECT_EQ(virt->currentRange.end, c.range.end);
        // Releases the virtual project before its source, ahead of the next Arrange.
        virt.reset();
        source.reset();
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(BounceTest, FullScaleScalesEverySampleByOneFactorSoThatThePeakReachesFullScale)
{
    Arrange(2, 30000);
    for (PlayListEntry* o : Nodes<PlayListEntry>(GetTrack(virt.get(), 0)->objects))
        o->volume = 9000; // quiet, so the scaling has to raise it
    for (PlayListEntry* o : Nodes<PlayListEntry>(GetTrack(virt.get(), 1)->objects))
        o->volume = 9000;
    // Default settings give the unscaled reference for the full-scale bounce.
    const Bounced plain = Bounce({});
    twrtest::RecordingProgressSink progress;
    const Bounced full = Bounce({.level = BounceLevel::FullScale});
    ASSERT_EQ(full.result, BounceResult::Done);
    ASSERT_EQ(full.samples.size(), plain.samples.size());
    std::int32_t peak = 0;
    for (const std::int16_t v : plain.samples)
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(v)));
    ASSERT_GT(peak, 0);
    ASSERT_LT(peak, 16000);
    std::int32_t fullPeak = 0;
    for (std::size_t i = 0; i < plain.samples.size(); ++i) {
        // Every sample is multiplied by 32767 / peak with integer truncation. For example, with a
        // peak of 12000, a sample of 6000 becomes 196602000 / 12000 = 16383.
        ASSERT_EQ(full.samples[i], std::int64_t{plain.samples[i]} * 32767 / peak) << i;
        fullPeak = std::max(fullPeak, std::abs(static_cast<std::int32_t>(full.samples[i])));
    }
    // The peak sample itself becomes peak × 32767 / peak = 32767.
    EXPECT_EQ(fullPeak, 32767);
    // One bar over both passes (drawn empty at the start and cleared at the
    // end) that reaches its last column.
    EXPECT_EQ(progress.emptyBars, 2);
    ASSERT_FALSE(progress.columns.empty());
    EXPECT_EQ(progress.columns.back(), 20 + 256);

    // Silence stays silence.
    virt.reset();
    source.reset();
    // A virtual project with no objects has a peak of 0; the full-scale bounce must still succeed
    // and stay silent.
    virt = MakeProject({.length = 5000, .tracks = 2, .kind = ProjectKind::Virtual, .name = "QUIET.VIP"});
    const Bounced silent = Bounce({.level = BounceLevel::FullScale});
    EXPECT_EQ(silent.result, BounceResult::Done);
    // 5000 frames × 2 channels.
    EXPECT_EQ(silent.samples, std::vector<std::int16_t>(10000, 0));
}

TEST_F(BounceTest, RefusalsARefusingSinkAndCancellationEndTheBounce)
{
    Arrange(2, 45001);
    // Only a cursor marked: nothing to bounce of the range.
    virt->currentRange = {300, 300, 0, 0};
    // With only a cursor a marked-range bounce has nothing to render, so it fails with the message
    // below.
    EXPECT_EQ(Bounce({.window = BounceWindow::MarkedRange}).result, BounceResult::Failed);
    EXPECT_THAT(Messages(), ElementsAre("No range marked !"));
    ClearMessages();
    // A physical project is refused; only virtual projects bounce.
    EXPECT_EQ(RenderBounce(source.get(), {}, [](std::span<const std::int16_t>) { return true; }), BounceResult::Failed);
    EXPECT_THAT(Messages(), ElementsAre("This operation is only available with virtual projects!"));
    ClearMessages();

    // The full-scale bounce is refused at its second block, which ends the bounce as failed after
    // two sink calls.
    const Bounced refused = Bounce({.level = BounceLevel::FullScale}, 1);
    EXPECT_EQ(refused.result, BounceResult::Failed);
    EXPECT_EQ(refused.blocks, 2);

    std::int32_t asked = 0;
    // The third query answers true; by then two blocks had reached the sink, and the result is
    // Cancelled rather than Failed.
    const Bounced cancelled = Bounce({.cancelled = [&] { return ++asked > 2; }});
    EXPECT_EQ(cancelled.result, BounceResult::Cancelled);
    EXPECT_EQ(cancelled.blocks, 2);
    // The range from the refusal case above is left as it was.
    EXPECT_EQ(virt->currentRange.start, 300) << "the range stays as it was";
    EXPECT_THAT(Messages(), IsEmpty());
}

} // namespace
} // namespace devicetest
