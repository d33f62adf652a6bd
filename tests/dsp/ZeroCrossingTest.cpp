/*
 * Tests MoveToZeroCrossing, NextZeroCrossing and PreviousZeroCrossing, each test running once for
 * RAM and once for HD storage. The first test moves the borders of a range over a nine-sample
 * track, the second finds sign changes far apart in a 40,000-sample track, and the third checks
 * that an empty project and a virtual project keep their range.
 */
#include "DspFixture.h"

#include "dsp/ZeroCrossing.h"

using namespace twr;

using namespace twrtest;
using testing::IsEmpty;

namespace {

class ZeroCrossingTest : public StorageTest {};

TEST_P(ZeroCrossingTest, BordersMoveToTheNextOrPreviousSignChange)
{
    struct Case {
        const char* name;
        MarkedRange range;
        ZeroCrossingMove move;
        SampleIndex start;
        SampleIndex end;
    };
    //                        0  1  2   3  4  5  6  7  8
    const Samples samples = {5, 3, 0, -2, 4, 0, 0, 7, 7};
    // The reported crossing is the first sample of the new sign. For {0, 5} with EndToPrevious,
    // the end goes to 4, where -2 turns into 4. For {6, 7}, the end lands at 5, before the start
    // at 6, so the pair comes out as {5, 6}.
    const Case cases[] = {
        {"start to the next negative sample", {0, 8}, ZeroCrossingMove::StartToNext, 3, 8},
        {"a reference 0 stops at the first non-zero sample", {2, 8}, ZeroCrossingMove::StartToNext, 3, 8},
        {"zeros are skipped", {1, 5}, ZeroCrossingMove::EndToNext, 1, 7},
        {"no crossing: the last sample", {0, 7}, ZeroCrossingMove::EndToNext, 0, 8},
        {"end to the previous crossing", {0, 5}, ZeroCrossingMove::EndToPrevious, 0, 4},
        {"previous from behind zeros", {0, 7}, ZeroCrossingMove::EndToPrevious, 0, 5},
        {"no previous crossing: 2", {3, 8}, ZeroCrossingMove::StartToPrevious, 2, 8},
        {"a range given backwards", {8, 0}, ZeroCrossingMove::StartToNext, 3, 8},
        {"borders that cross are swapped", {6, 7}, ZeroCrossingMove::EndToPrevious, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two extra range fields, 300 and -300, must come through unchanged, and the returned
        // change's after must equal what the project now holds.
        ProjectPtr project = Filled(samples, 16, 2, {c.range.start, c.range.end, 300, -300});
        const RangeChange change = MoveToZeroCrossing(project.get(), c.move);
        EXPECT_EQ(project->currentRange, (MarkedRange{c.start, c.end, 300, -300}));
        EXPECT_EQ(change.after, project->currentRange);
    }
    // No case, not even one without a crossing, may post a message.
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(ZeroCrossingTest, CrossingsAreFoundAcrossPages)
{
    // All samples are 3 except two negatives, so each search has just one sign change to find.
    // From 21000, Next finds 35000, the negative sample itself. From 34000, Previous finds 20001,
    // the first positive sample after the -9.
    Samples samples(40000, 3);
    samples[35000] = -1;
    samples[20000] = -9;
    ProjectPtr project = Filled(samples, 16);
    EXPECT_EQ(NextZeroCrossing(GetTrack(project.get(), 0), 21000), 35000);
    EXPECT_EQ(PreviousZeroCrossing(GetTrack(project.get(), 0), 34000), 20001);
}

TEST_P(ZeroCrossingTest, NothingHappensOnAVirtualOrEmptyProject)
{
    // A zero-length project and a virtual project are both passed to MoveToZeroCrossing, and each
    // must leave its range exactly as it was set.
    ProjectPtr empty = MakeProject({.storage = Storage(), .length = 0});
    empty->currentRange = {0, 0, 1, -1};
    MoveToZeroCrossing(empty.get(), ZeroCrossingMove::EndToNext);
    EXPECT_EQ(empty->currentRange, (MarkedRange{0, 0, 1, -1}));
    ProjectPtr virt = MakeProject({.length = 100, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    virt->currentRange = {10, 20, 1, -1};
    MoveToZeroCrossing(virt.get(), ZeroCrossingMove::StartToPrevious);
    EXPECT_EQ(virt->currentRange, (MarkedRange{10, 20, 1, -1}));
}

// StorageName turns each storage value into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Storages, ZeroCrossingTest, ::testing::Values(kStorageRam, kStorageHd), StorageName);

} // namespace
