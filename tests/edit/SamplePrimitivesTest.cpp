/*
 * Checks the sample primitives and graphic builders against a model kept on plain vectors. A
 * track's graphic data is a chain of levels linked by graphic, each holding one peak per 128
 * values of the level below. GraphicModel builds the same chain from samples. Each primitive's
 * effect is repeated on every model level, with positions divided by 128 per level. Further tests
 * cover RAM and hard-disk storage, widths of 8, 12 and 16 bits, bit conversion, failing pointers
 * and allocations, and progress reports.
 */
#include "TestSupport.h"

#include "edit/SamplePrimitives.h"

#include <numeric>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// What the primitives must do, written sample by sample on plain vectors:
// a track and its graphic levels.
using Levels = std::vector<Samples>;

// Gives one peak per full group of 128 samples: the larger of the highest value and the negated
// lowest, the latter capped at maxValue so that -32768 gives 32767 at 16 bits. Both start at 0, so
// a group of only negative values still yields a positive peak. The caller's count sets the number
// of groups and drops a trailing partial one.
Samples Peaks(const Samples& samples, std::int32_t count, std::int32_t maxValue)
{
    Samples out(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t high = 0;
        std::int32_t low = 0;
        for (std::int32_t i = k * 128;
             i < std::min<std::int32_t>((k + 1) * 128, static_cast<std::int32_t>(samples.size())); ++i) {
            high = std::max(high, samples[static_cast<std::size_t>(i)]);
            low = std::min(low, samples[static_cast<std::size_t>(i)]);
        }
        out[static_cast<std::size_t>(k)] = std::max(high, std::min(-low, maxValue));
    }
    return out;
}

// Level 0 is the samples, level 1 their peaks, level 2 the peaks of level 1; 70000 samples give
// 546 and 4 values.
Levels GraphicModel(const Samples& samples, std::int32_t maxValue)
{
    const auto length = static_cast<std::int32_t>(samples.size());
    Levels levels{samples, Peaks(samples, length / 128, maxValue)};
    levels.push_back(Peaks(levels[1], length / 128 / 128, maxValue));
    return levels;
}

// Copies forward one value at a time and stops at the end of either vector, as when a run reaches
// the track end. When source and destination are one vector and to lies above from within count,
// values already copied are read again, so the run repeats.
void ModelCopy(const Samples& source, Samples& destination, std::int32_t from, std::int32_t to, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (from + i >= static_cast<std::int32_t>(source.size()) ||
            to + i >= static_cast<std::int32_t>(destination.size()))
            return;
        destination[static_cast<std::size_t>(to + i)] = source[static_cast<std::size_t>(from + i)];
    }
}

// Copies from the last value down, with no end check, so every case must fit. Copying down over
// itself repeats values, while copying up over itself stays intact.
void ModelCopyBackward(const Samples& source, Samples& destination, std::int32_t from, std::int32_t to,
                       std::int32_t count)
{
    for (std::int32_t i = count - 1; i >= 0; --i)
        destination[static_cast<std::size_t>(to + i)] = source[static_cast<std::size_t>(from + i)];
}

enum class Op { Copy, CopyBackward, Clear };

// Describes one primitive call. from and to are sample positions on the source and destination
// tracks, and Clear does not use to. sameTrack makes the first track the destination too.
struct Case {
    const char* name;
    Op op;
    bool sameTrack;
    std::int32_t from;
    std::int32_t to;
    std::int32_t count;
};

// Positions and counts chosen so that runs cross page borders at different
// places on both sides, overlap in both directions and reach the track end.
const Case kCases[] = {
    {"CopyAcrossTracks", Op::Copy, false, 100, 16000, 50000},
    {"CopyToTheTrackEnd", Op::Copy, false, 0, 60000, 20000},
    {"CopyDownOverlapping", Op::Copy, true, 20000, 19997, 30000},
    {"CopyUpOverlappingRepeats", Op::Copy, true, 100, 103, 40000},
    {"CopyUpFarOverlappingRepeats", Op::Copy, true, 0, 20000, 45000},
    {"CopyNothing", Op::Copy, false, 5, 7, 0},
    {"BackwardUpOverlappingIsIntact", Op::CopyBackward, true, 100, 103, 40000},
    {"BackwardFarUp", Op::CopyBackward, true, 1000, 33000, 36000},
    {"BackwardDownOverlappingRepeats", Op::CopyBackward, true, 103, 100, 40000},
    {"BackwardAcrossTracks", Op::CopyBackward, false, 16383, 1, 50000},
    {"ClearAcrossBlocks", Op::Clear, false, 100, 0, 50000},
    {"ClearToTheEnd", Op::Clear, false, 69000, 0, 1000},
    {"ClearNothing", Op::Clear, false, 10, 0, 0},
};

// A case together with the storage kind and sample width of the project it runs on.
struct Param {
    Case c;
    std::int32_t storage;
    std::int32_t bits;
};

// Lets gtest print a parameter by name in failure output.
void PrintTo(const Param& p, std::ostream* os)
{
    *os << p.c.name << " storage " << p.storage << " bits " << p.bits;
}

class SamplePrimitivesCaseTest : public EngineTest, public testing::WithParamInterface<Param> {};

// For every track, collects its samples followed by each graphic level, read until the chain ends.
std::vector<Levels> ReadLevels(Project* project)
{
    std::vector<Levels> out;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        Levels levels;
        for (SampleInfo* level = track; level; level = level->graphic)
            levels.push_back(ReadTrack(level));
        out.push_back(levels);
    }
    return out;
}

TEST_P(SamplePrimitivesCaseTest, MatchesTheSampleBySampleResult)
{
    const auto& [c, storage, bits] = GetParam();
    const std::int32_t length = 70000;
    ProjectPtr project = MakeProject({.storage = storage, .length = length, .bits = bits, .tracks = 2});
    ASSERT_TRUE(project);
    SampleInfo* first = GetTrack(project.get(), 0);
    SampleInfo* second = GetTrack(project.get(), 1);
    // Uneven blocks on the first track: it is cut and grown again.
    ASSERT_EQ(SetSampleSize(first, 16001), 1);
    ASSERT_EQ(SetSampleSize(first, length), 1);
    WriteTrack(first, Pattern(length, bits, 1));
    WriteTrack(second, Pattern(length, bits, 2));
    BuildProjectGraphic(project.get(), 0, length);
    const std::int32_t maxValue = first->maxValue;
    std::vector<Levels> model = {GraphicModel(Pattern(length, bits, 1), maxValue),
                                 GraphicModel(Pattern(length, bits, 2), maxValue)};
    // The graphic data must equal the model before the operation, so a later mismatch comes from
    // the primitive.
    ASSERT_EQ(ReadLevels(project.get()), model);

    SampleInfo* destination = c.sameTrack ? first : second;
    Levels& d = model[c.sameTrack ? 0 : 1];
    // s is model[0], the first track. In the same-track cases d is the same Levels object, so the
    // model reads values it has just written.
    const Levels& s = model[0];
    switch (c.op) {
    case Op::Copy:
        Copy(first, destination, c.from, c.to, c.count);
        // Positions at level l are divided by 128 to the power l. For CopyAcrossTracks that gives
        // 390 level-1 values copied from 0 to 125 and 3 level-2 values from 0 to 0.
        for (std::size_t l = 0, f = 1; l < d.size(); ++l, f *= 128)
            ModelCopy(s[l], d[l], c.from / static_cast<std::int32_t>(f), c.to / static_cast<std::int32_t>(f),
                      c.count / static_cast<std::int32_t>(f));
        break;
    case Op::CopyBackward:
        CopyBackward(first, destination, c.from, c.to, c.count);
        for (std::size_t l = 0, f = 1; l < d.size(); ++l, f *= 128)
            ModelCopyBackward(s[l], d[l], c.from / static_cast<std::int32_t>(f), c.to / static_cast<std::int32_t>(f),
                              c.count / static_cast<std::int32_t>(f));
        break;
    case Op::Clear:
        Clear(first, c.from, c.count);
        // Clear zeroes only the first track, and each run is cut at the level's end; ClearToTheEnd
        // at 69000 zeroes level 1 from 539 to its last value 545.
        for (std::size_t l = 0, f = 1; l < model[0].size(); ++l, f *= 128) {
            Samples& level = model[0][l];
            const auto at = static_cast<std::size_t>(c.from / static_cast<std::int32_t>(f));
            const auto n = static_cast<std::size_t>(c.count / static_cast<std::int32_t>(f));
            std::fill(level.begin() + static_cast<std::ptrdiff_t>(at),
                      level.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, level.size())), 0);
        }
        break;
    }
    EXPECT_EQ(ReadLevels(project.get()), model);
    // No primitive may report a message in these cases.
    EXPECT_THAT(Messages(), IsEmpty());
}

class SamplePrimitivesMixedTest : public EngineTest {};

// Every case runs on RAM and hard-disk storage at 16 and 8 bits: 13 × 2 × 2 = 52 runs.
std::vector<Param> AllParams()
{
    std::vector<Param> out;
    for (const Case& c : kCases)
        for (std::int32_t storage : {kStorageRam, kStorageHd})
            for (std::int32_t bits : {16, 8})
                out.push_back({c, storage, bits});
    return out;
}

// Test names join case, storage and width, as in CopyAcrossTracksRam16.
INSTANTIATE_TEST_SUITE_P(Cases, SamplePrimitivesCaseTest, testing::ValuesIn(AllParams()),
                         [](const testing::TestParamInfo<Param>& p) {
                             return std::string(p.param.c.name) + (p.param.storage == kStorageRam ? "Ram" : "Hd") +
                                    std::to_string(p.param.bits);
                         });

// Copies a RAM track to a hard-disk track, then copies back from sample 10 to the start of another
// RAM track; of that last one only the first 49990 samples are compared.
TEST_F(SamplePrimitivesMixedTest, CopiesBetweenRamAndHdTracks)
{
    const std::int32_t length = 50000;
    const Samples data = Pattern(length, 16, 9);
    ProjectPtr ram = MakeFilledProject({.storage = kStorageRam, .name = "A.RAP"}, data);
    ProjectPtr hd = MakeProject({.storage = kStorageHd, .length = length, .name = "B.HDP"});
    ProjectPtr back = MakeProject({.storage = kStorageRam, .length = length, .name = "C.RAP"});
    Copy(GetTrack(ram.get(), 0), GetTrack(hd.get(), 0), 0, 0, length);
    CopyBackward(GetTrack(hd.get(), 0), GetTrack(back.get(), 0), 10, 0, length - 10);
    EXPECT_EQ(ReadTrack(GetTrack(hd.get(), 0)), data);
    EXPECT_EQ(ReadTrack(GetTrack(back.get(), 0), 0, length - 10), Samples(data.begin() + 10, data.end()));
    EXPECT_THAT(Messages(), IsEmpty());
}

// --- graphic data --------------------------------------------------------------

class GraphicDataTest : public EngineTest, public testing::WithParamInterface<std::int32_t> {};

// Each project has one full group alternating high and low, then a group of max(low, 0). The first
// peak is the larger of high and -low, capped at the width's maximum: -128 at 8 bits gives 127,
// and -3 with -1 gives 3 from the low side.
TEST_P(GraphicDataTest, GroupPeakCountsTheMostNegativeValueAsTheMaximum)
{
    struct Group {
        std::int32_t bits, low, high, expected;
    };
    for (const Group& g :
         {Group{8, -128, 100, 127}, Group{8, -50, 100, 100}, Group{8, -100, 50, 100}, Group{16, -32768, 5, 32767},
          Group{16, -3, -1, 3}, Group{16, 1, 7, 7}, Group{12, -2048, 0, 2047}}) {
        ProjectPtr project = MakeProject({.storage = GetParam(), .length = 256, .bits = g.bits});
        SampleInfo* track = GetTrack(project.get(), 0);
        Samples samples(256, 0);
        for (std::size_t i = 0; i < 128; ++i)
            samples[i] = (i % 2) ? g.low : g.high;
        std::fill(samples.begin() + 128, samples.end(), g.low > 0 ? g.low : 0);
        WriteTrack(track, samples);
        BuildSubSample(track, 0, 256);
        EXPECT_EQ(ReadTrack(track->graphic), (Samples{g.expected, std::max(g.low, 0)}))
            << g.bits << " " << g.low << " " << g.high;
    }
}

TEST_P(GraphicDataTest, ProjectGraphicHoldsThePeaksOfEveryLevel)
{
    for (std::int32_t bits : {8, 16}) {
        // Three blocks of 16384 plus 4000 samples give 415 level-1 and 3 level-2 peaks.
        const std::int32_t length = 3 * 16384 + 4000;
        const Samples data = Pattern(length, bits, 7);
        ProjectPtr project = MakeFilledProject({.storage = GetParam(), .bits = bits, .tracks = 2}, data);
        BuildProjectGraphic(project.get(), 0, length);
        const Levels model = GraphicModel(data, GetTrack(project.get(), 0)->maxValue);
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            EXPECT_EQ(ReadTrack(track->graphic), model[1]) << bits;
            EXPECT_EQ(ReadTrack(track->graphic->graphic), model[2]) << bits;
        }
    }
}

TEST_P(GraphicDataTest, RebuildingARangeRecomputesEveryGroupItTouches)
{
    const std::int32_t length = 128 * 128 * 3 + 500;
    ProjectPtr project = MakeFilledProject({.storage = GetParam(), .bits = 16}, Pattern(length));
    BuildProjectGraphic(project.get(), 0, length);
    SampleInfo* track = GetTrack(project.get(), 0);
    // Change samples in the middle of groups, then rebuild just that range.
    const Samples loud(300, -32768);
    WriteTrack(track, loud, 20000);
    // The run 20000..20299 lies inside level-1 groups 156 to 158, none aligned with it, and inside
    // level-2 group 1. All of these must come out as in a full rebuild of the changed data.
    BuildProjectGraphic(project.get(), 20000, 300);
    Samples data = Pattern(length);
    std::copy(loud.begin(), loud.end(), data.begin() + 20000);
    const Levels model = GraphicModel(data, 32767);
    EXPECT_EQ(ReadTrack(track->graphic), model[1]);
    EXPECT_EQ(ReadTrack(track->graphic->graphic), model[2]);
}

TEST_P(GraphicDataTest, TrailingPartialGroupDoesNotOverwriteTheLastValue)
{
    ProjectPtr project = MakeProject({.storage = GetParam(), .length = 1000, .bits = 8});
    SampleInfo* track = GetTrack(project.get(), 0);
    Samples data(1000, 1);
    std::fill(data.begin() + 896, data.end(), 120); // the samples behind the last full group
    WriteTrack(track, data);
    BuildSubSample(track, 0, 1000);
    // 1000 samples make 7 full groups ending at 896. The 120s behind them form no peak and leave
    // the seventh value at 1.
    EXPECT_EQ(ReadTrack(track->graphic), Samples(7, 1));
}

TEST_P(GraphicDataTest, NothingHappensWithoutGraphicData)
{
    // On hard disk this is the storage without graphic data, in RAM a virtual project; both builds
    // must pass silently.
    ProjectPtr project = MakeProject({.storage = GetParam() == kStorageHd ? kStorageHdNoGraphic : kStorageRam,
                                      .length = 100,
                                      .kind = GetParam() == kStorageHd ? ProjectKind::Physical : ProjectKind::Virtual});
    BuildProjectGraphic(project.get(), 0, 100);
    ProjectPtr tiny = MakeProject({.storage = GetParam(), .length = 100}); // level 1 of length 0
    BuildProjectGraphic(tiny.get(), 0, 100);
    EXPECT_THAT(Messages(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Storage, GraphicDataTest, testing::Values(kStorageRam, kStorageHd),
                         [](const testing::TestParamInfo<std::int32_t>& p) {
                             return std::string(p.param == kStorageRam ? "Ram" : "Hd");
                         });

// --- resolution ----------------------------------------------------------------

class ResolutionTest : public EngineTest {};

TEST_F(ResolutionTest, ConvertingBetweenWidthsShiftsEverySample)
{
    ProjectPtr bytes = MakeFilledProject({.bits = 8}, {-128, 127, -1, 0, 1, 64});
    ProjectPtr shorts = MakeProject({.length = 6, .bits = 16});
    // Widening shifts left by 8: 127 becomes 32512 and -1 becomes -256.
    CopyConvertBits(GetTrack(bytes.get(), 0), GetTrack(shorts.get(), 0), 0, 0, 6);
    EXPECT_EQ(ReadTrack(GetTrack(shorts.get(), 0)), (Samples{-32768, 32512, -256, 0, 256, 16384}));

    ProjectPtr back = MakeFilledProject({.bits = 16}, {-32768, 32767, -1, 255, 256, -257});
    ProjectPtr narrow = MakeProject({.length = 6, .bits = 8});
    // Narrowing shifts right by 8, rounding down: 255 gives 0, -257 gives -2 and 32767 gives 127.
    CopyConvertBits(GetTrack(back.get(), 0), GetTrack(narrow.get(), 0), 0, 0, 6);
    EXPECT_EQ(ReadTrack(GetTrack(narrow.get(), 0)), (Samples{-128, 127, -1, 0, 1, -2}));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ResolutionTest, ConvertedTrackGetsTheGraphicDataOfItsNewSamples)
{
    const std::int32_t length = 128 * 200;
    const Samples data = Pattern(length, 8, 3);
    ProjectPtr bytes = MakeFilledProject({.bits = 8}, data);
    ProjectPtr shorts = MakeProject({.storage = kStorageHd, .length = length, .bits = 16});
    CopyConvertBits(GetTrack(bytes.get(), 0), GetTrack(shorts.get(), 0), 0, 0, length);
    Samples converted = data;
    for (auto& v : converted)
        v *= 256;
    EXPECT_EQ(ReadTrack(GetTrack(shorts.get(), 0)->graphic), GraphicModel(converted, 32767)[1]);
}

TEST_F(ResolutionTest, InPlaceShiftRoundsTowardMinusInfinityAndUpdatesTheFormat)
{
    ProjectPtr project = MakeFilledProject({.bits = 16}, {-1, -16, -17, 15, 16, 32767, -32768, 0});
    SampleInfo* track = GetTrack(project.get(), 0);
    // Going from 16 to 12 bits divides by 16, rounding down: -17 gives -2, -16 and -1 give -1, and
    // 15 gives 0. The value range and both graphic levels take the new width.
    ConvertBitsInPlace(track, 12);
    EXPECT_EQ(ReadTrack(track), (Samples{-1, -1, -2, 0, 1, 2047, -2048, 0}));
    EXPECT_EQ(track->bits, 12);
    EXPECT_EQ(track->minValue, -2048);
    EXPECT_EQ(track->maxValue, 2047);
    EXPECT_EQ(track->graphic->bits, 12);
    EXPECT_EQ(track->graphic->graphic->maxValue, 2047);
    // Widening back shifts left by 4, so the dropped low bits stay lost and 32767 comes back as
    // 32752.
    ConvertBitsInPlace(track, 16);
    EXPECT_EQ(ReadTrack(track), (Samples{-16, -16, -32, 0, 16, 32752, -32768, 0}));
}

TEST_F(ResolutionTest, InPlaceShiftConvertsTheGraphicLevelsToo)
{
    const std::int32_t length = 128 * 128 * 2;
    ProjectPtr project = MakeFilledProject({.bits = 8, .tracks = 1}, Pattern(length, 8, 5));
    BuildProjectGraphic(project.get(), 0, length);
    SampleInfo* track = GetTrack(project.get(), 0);
    Samples level1 = ReadTrack(track->graphic);
    // From 8 to 6 bits, the level-1 peaks are shifted right by 2 like the samples.
    ConvertBitsInPlace(track, 6);
    for (auto& v : level1)
        v >>= 2;
    EXPECT_EQ(ReadTrack(track->graphic), level1);
}

// --- failures and progress -----------------------------------------------------

class PrimitiveFailureTest : public EngineTest {};

TEST_F(PrimitiveFailureTest, MissingPointersAreReportedAndChangeNothing)
{
    ProjectPtr shorts = MakeFilledProject({.bits = 16}, Pattern(1000));
    ProjectPtr bytes = MakeFilledProject({.bits = 8}, Pattern(1000, 8));
    SampleInfo* s = GetTrack(shorts.get(), 0);
    SampleInfo* b = GetTrack(bytes.get(), 0);

    // Each bad call reports why its pointer could not be made and changes no sample. Position 1000
    // is past the end of the 1000-sample track.
    Copy(s, s, 1000, 0, 10);
    EXPECT_THAT(Messages(), ElementsAre("Adress-error in CreateVPointer", "No Source Pointer in Copy"));
    ClearMessages();
    Copy(s, b, 0, 0, 10);
    EXPECT_THAT(Messages(), ElementsAre("Cannot allocate ShortPointer for other sample", "No Dest Pointer in Copy"));
    ClearMessages();
    // A run of 10 at 995 would pass the end of the destination.
    CopyBackward(s, s, 0, 995, 10);
    EXPECT_THAT(Messages(), ElementsAre("Adress-error in CreateVPointer", "No Dest Pointer in Copy"));
    ClearMessages();
    Clear(s, -3, 10);
    EXPECT_THAT(Messages(), ElementsAre("Adress-error in CreateVPointer", "No Pointer in Clear"));
    ClearMessages();
    EXPECT_EQ(ReadTrack(s), Pattern(1000));
    EXPECT_EQ(ReadTrack(b), Pattern(1000, 8));
    // No pointer stays open after the failures.
    EXPECT_EQ(s->pointerCount, 0);

    // Failing the allocation after one or after two records makes BuildSubSample lose first its
    // source pointer, then its destination pointer, as the messages show.
    FailAllocationAfter(AllocKind::Record, 1);
    BuildSubSample(s, 0, 1000);
    EXPECT_THAT(Messages(),
                ElementsAre("No memory", "No memory for BytePointer !", "No SourcePointer in BuildSubSample"));
    ClearMessages();
    FailAllocationAfter(AllocKind::Record, 2);
    BuildSubSample(s, 0, 1000);
    EXPECT_THAT(Messages(),
                ElementsAre("No memory", "No memory for BytePointer !", "No DestPointer in BuildSubSample"));
    EXPECT_EQ(s->pointerCount, 0);
}

TEST_F(PrimitiveFailureTest, ProgressFollowsTheDestinationPages)
{
    ProjectPtr project = MakeProject({.length = 100000, .tracks = 2});
    SampleInfo* source = GetTrack(project.get(), 0);
    ASSERT_EQ(SetSampleSize(source, 1000), 1); // source pages differ from the destination's
    ASSERT_EQ(SetSampleSize(source, 100000), 1);
    // A pointer open on the destination keeps its blocks in place, so the
    // copy walks the samples instead of sharing the source's memory.
    PointerPtr holder(CreateVPointer(GetTrack(project.get(), 1), 0, kAccessRead, 2));
    // The sink records each progress column and each empty bar that the copy reports.
    RecordingProgressSink sink;
    Copy(source, GetTrack(project.get(), 1), 0, 0, 100000);
    std::vector<std::int32_t> expected(505);
    std::iota(expected.begin(), expected.end(), 20); // destination blocks at 16384 k: up to column 524
    EXPECT_EQ(sink.columns, expected);
    EXPECT_EQ(sink.emptyBars, 2 * 3) << "a bar per level, each opened and closed";
}

} // namespace
