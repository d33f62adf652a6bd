/*
 * Checks the sample operations on RAM and HD projects. Each table row runs one operation on two
 * tracks and compares both tracks with the expected samples, length and change counter. Further
 * cases cover refusing an empty range or an empty project, and long tracks against plain-vector
 * models. Others check the reversed graphic data, stored positions scaled by halving and doubling,
 * and a failed allocation during doubling that must roll back every track.
 */
#include "DspFixture.h"

#include "core/PlayListEntry.h"
#include "dsp/SampleOps.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

#include <functional>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Operation = std::function<bool(Project*)>;

struct OpCase {
    const char* name;
    Operation run;
    std::int32_t bits;
    Samples input;
    MarkedRange range;
    Samples expected;
};

const Operation kSetZero = SetZero;
const Operation kDouble = [](Project* p) { return ChangeAmplitude(p, AmplitudeChange::Double); };
const Operation kHalf = [](Project* p) { return ChangeAmplitude(p, AmplitudeChange::Half); };
const Operation kInvert = InvertRange;
const Operation kBackward = BackwardRange;
const Operation kHalveData = HalveSampleData;
const Operation kDoubleData = DoubleSampleData;

// Range ends are exclusive and may be given backwards, so {3, 1} equals {1, 3}; {} is used for the
// whole-project operations. Doubling clamps to the width (63 * 2 = 126 and -64 * 2 = -128 on 8
// bits), halving rounds down (-3 to -2), and inversion turns -32768 into 32767. Halving the data
// averages pairs with truncation toward zero, (-5 - 6) / 2 = -5, and drops an odd last sample.
// Doubling the data puts each sample at an odd index, preceded by the truncated mean with its
// predecessor: {-3, -6, 1} gives -3, -3, -4, -6, -2, 1.
const OpCase kCases[] = {
    {"set zero", kSetZero, 16, {1, 2, 3, 4}, {1, 3}, {1, 0, 0, 4}},
    {"set zero, range given backwards", kSetZero, 8, {1, 2, 3, 4}, {3, 1}, {1, 0, 0, 4}},
    {"amplitude * 2 clamps", kDouble, 16, {20000, -20000, 3, -3}, {}, {32767, -32768, 6, -6}},
    {"amplitude * 2, 8 bits", kDouble, 8, {100, -100, 63, -64}, {}, {127, -128, 126, -128}},
    {"amplitude / 2 rounds down", kHalf, 16, {-1, 1, -3, 3, -32768}, {}, {-1, 0, -2, 1, -16384}},
    {"amplitude / 2, 8 bits", kHalf, 8, {-1, 1, -128, 127}, {}, {-1, 0, -64, 63}},
    {"invert clamps the minimum", kInvert, 16, {-32768, 5, 0, 7}, {0, 3}, {32767, -5, 0, 7}},
    {"invert, 8 bits", kInvert, 8, {-128, 127, 9}, {0, 3}, {127, -127, -9}},
    {"backward, odd count", kBackward, 16, {1, 2, 3, 4, 5, 6}, {0, 5}, {5, 4, 3, 2, 1, 6}},
    {"backward, even count", kBackward, 8, {1, 2, 3, 4, 5, 6}, {1, 5}, {1, 5, 4, 3, 2, 6}},
    {"sampledata / 2 truncates toward zero", kHalveData, 16, {3, -4, 5}, {}, {0}},
    {"sampledata / 2, pairs", kHalveData, 8, {10, 20, -5, -6, 7}, {}, {15, -5}},
    {"sampledata * 2", kDoubleData, 16, {10, 20}, {}, {10, 10, 15, 20}},
    {"sampledata * 2, negative", kDoubleData, 8, {-3, -6, 1}, {}, {-3, -3, -4, -6, -2, 1}},
};

class SampleOpsTest : public StorageTest {};

TEST_P(SampleOpsTest, EveryOperationGivesItsSamplesOnBothStorages)
{
    for (const OpCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ProjectPtr project = Filled(c.input, c.bits, 2, c.range);
        ASSERT_TRUE(project);
        // The counter is read first so the check can expect exactly one increment per run.
        const std::int32_t counter = project->changeCounter;
        EXPECT_TRUE(c.run(project.get()));
        for (std::int32_t t = 0; t < 2; ++t)
            EXPECT_EQ(ReadTrack(GetTrack(project.get(), t)), c.expected);
        EXPECT_EQ(project->length, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(project->changeCounter, counter + 1);
        EXPECT_EQ(project->modified, 1);
        EXPECT_THAT(Messages(), IsEmpty());
    }
}

TEST_P(SampleOpsTest, RangeOperationsRefuseAnEmptyRangeAndWholeProjectOnesAnEmptyProject)
{
    for (const Operation& op : {kSetZero, kInvert, kBackward}) {
        // The range {2, 2} is empty, so each range operation refuses with the one message and
        // leaves the samples as they were.
        ProjectPtr project = Filled({1, 2, 3}, 16, 1, {2, 2});
        EXPECT_FALSE(op(project.get()));
        EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{1, 2, 3}));
        EXPECT_EQ(project->changeCounter, 0);
    }
    EXPECT_THAT(Messages(), ElementsAre("No range marked !", "No range marked !", "No range marked !"));
    ClearMessages();
    for (const Operation& op : {kDouble, kHalf, kHalveData, kDoubleData}) {
        // The whole-project operations refuse a project of length 0 without any message.
        ProjectPtr empty = MakeProject({.storage = Storage(), .length = 0});
        EXPECT_FALSE(op(empty.get()));
        EXPECT_EQ(empty->changeCounter, 0);
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

// Models of the operations over plain vectors, for long tracks whose walks
// cross many pages.
Samples ModelBackward(Samples s, std::int32_t start, std::int32_t end)
{
    std::reverse(s.begin() + start, s.begin() + end);
    return s;
}

Samples ModelHalve(const Samples& s)
{
    Samples out;
    // Pairs are averaged with truncation toward zero, and an odd last sample has no partner and is
    // dropped.
    for (std::size_t k = 0; k + 1 < s.size(); k += 2)
        out.push_back((s[k] + s[k + 1]) / 2);
    return out;
}

Samples ModelDouble(const Samples& s)
{
    Samples out(s.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        out[2 * i + 1] = s[i];
        // Even index 2i holds the mean of sample i and the sample before it, with the first sample
        // paired with itself.
        out[2 * i] = (s[i] + s[i == 0 ? 0 : i - 1]) / 2;
    }
    return out;
}

TEST_P(SampleOpsTest, LongTracksAcrossPagesMatchTheModel)
{
    // 50001 samples of 16 bits cover four blocks; the range starts and ends
    // inside blocks.
    const Samples input = Pattern(50001);
    {
        ProjectPtr project = Filled(input, 16, 1, {1000, 45001});
        ASSERT_TRUE(BackwardRange(project.get()));
        EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), ModelBackward(input, 1000, 45001));
    }
    {
        ProjectPtr project = Filled(input);
        project->sampleRate = 22050;
        ASSERT_TRUE(HalveSampleData(project.get()));
        EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), ModelHalve(input));
        // 50001 samples halve to 25000 with the odd one dropped, and the graphic holds 25000 / 128
        // = 195 entries.
        EXPECT_EQ(project->sampleRate, 11025);
        EXPECT_EQ(GetTrack(project.get(), 0)->graphic->length, 25000 / 128);
    }
    {
        const Samples bytes = Pattern(40000, 8);
        ProjectPtr project = Filled(bytes, 8);
        ASSERT_TRUE(DoubleSampleData(project.get()));
        EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), ModelDouble(bytes));
        // The rate doubles to 88200, and the 80000 samples give 80000 / 128 = 625 graphic entries.
        EXPECT_EQ(project->sampleRate, 88200);
        EXPECT_EQ(GetTrack(project.get(), 0)->graphic->length, 80000 / 128);
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(SampleOpsTest, BackwardAlsoReversesTheGraphicData)
{
    Samples input(128 * 6, 0);
    // Each 128-sample group holds one nonzero sample, from 100 to 600, so reversing all 768
    // samples must reverse the graphic entries to 600 down to 100.
    for (std::int32_t g = 0; g < 6; ++g)
        input[static_cast<std::size_t>(g * 128 + 5)] = (g + 1) * 100;
    ProjectPtr project = Filled(input, 16, 1, {0, 128 * 6});
    ASSERT_TRUE(BackwardRange(project.get()));
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)->graphic), (Samples{600, 500, 400, 300, 200, 100}));
}

TEST_P(SampleOpsTest, HalvingAndDoublingScaleThePositionsOfTheProject)
{
    ProjectPtr project = Filled(Pattern(1000), 16, 1, {100, 301});
    AddCursorEntry(project.get(), 401, "1");
    AddRangeEntry(project.get(), 10, 21, -5, 5, "F2");
    GetTrack(project.get(), 0)->sections[0].first = 50;
    GetTrack(project.get(), 0)->sections[0].last = 999;

    // Halving truncates positions: the range 100..301 becomes 50..150, the cursor at 401 becomes
    // 200, the entry's end 21 becomes 10 and the section end 999 becomes 499.
    ASSERT_TRUE(HalveSampleData(project.get()));
    EXPECT_EQ(project->currentRange.start, 50);
    EXPECT_EQ(project->currentRange.end, 150);
    EXPECT_EQ(FindCursorByName(project.get(), "1")->sourceStart, 200);
    EXPECT_EQ(FindRangeByName(project.get(), "F2")->sourceEnd, 10);
    EXPECT_EQ(GetTrack(project.get(), 0)->sections[0].last, 499);

    // Doubling gives back 1000 samples and doubles the halved positions: 150 becomes 300, 200
    // becomes 400 and the section start 25 becomes 50.
    ASSERT_TRUE(DoubleSampleData(project.get()));
    EXPECT_EQ(project->length, 1000);
    EXPECT_EQ(project->currentRange.end, 300);
    EXPECT_EQ(FindCursorByName(project.get(), "1")->sourceStart, 400);
    EXPECT_EQ(GetTrack(project.get(), 0)->sections[0].first, 50);
}

INSTANTIATE_TEST_SUITE_P(Storages, SampleOpsTest, ::testing::Values(kStorageRam, kStorageHd), StorageName);

class SampleOpsFailureTest : public EngineTest {};

TEST_F(SampleOpsFailureTest, DoublingThatCannotGrowATrackLeavesEveryTrackAsItWas)
{
    const Samples input = Pattern(20000);
    ProjectPtr project = MakeFilledProject({.length = 0, .tracks = 2}, input);
    ASSERT_TRUE(project);
    project->sampleRate = 22050;
    // The first track grows (two new blocks and its graphic levels); the
    // second track's first new block cannot be had.
    FailAllocationAfter(AllocKind::Global, 5);
    EXPECT_FALSE(DoubleSampleData(project.get()));
    ResetAllocationFailures();
    EXPECT_THAT(Messages(), ElementsAre("No global memory"));
    // Length, rate, counter and both tracks must be as before, including the first track, which
    // had already grown.
    EXPECT_EQ(project->length, 20000);
    EXPECT_EQ(project->sampleRate, 22050);
    EXPECT_EQ(project->changeCounter, 0);
    for (std::int32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(GetTrack(project.get(), t)->length, 20000);
        EXPECT_EQ(ReadTrack(GetTrack(project.get(), t)), input);
    }
}

} // namespace
