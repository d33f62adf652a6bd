/*
 * Tests the progress bar drawn while a sample pointer walks a track and by the global progress
 * calls. A RecordingProgressSink keeps each drawn column and counts bar clears in emptyBars. A
 * pointer maps a block position to column 20 plus its offset from the start times 512 over the
 * signed span. A jump of several columns draws every column in between, so walks produce unbroken
 * runs.
 */
#include "TestSupport.h"

#include <numeric>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Inclusive run, so Columns(20, 22) is 20, 21, 22.
std::vector<std::int32_t> Columns(std::int32_t from, std::int32_t to)
{
    std::vector<std::int32_t> out(static_cast<std::size_t>(to - from + 1));
    std::iota(out.begin(), out.end(), from);
    return out;
}

class ProgressTest : public EngineTest {
protected:
    // A sample of the given length made with otherwise default parameters and held by TrackPtr.
    TrackPtr Track(std::int32_t length)
    {
        SampleParams params;
        params.length = length;
        return TrackPtr(CreateSample(params, nullptr));
    }
};

TEST_F(ProgressTest, PointerDrawsTheColumnOfEachBlockItEnters)
{
    TrackPtr track = Track(100000);
    RecordingProgressSink sink;
    VPointer* p = CreateShortPointer(track.get(), 0, kAccessWrite);
    StartProgress(p, 0, 100000);
    EXPECT_EQ(sink.emptyBars, 1);
    EXPECT_THAT(sink.columns, IsEmpty());
    // Blocks start at 16384 * k; with the divisor 100000 / 512 = 195 the
    // block at 98304 lands on column 98304 / 195 + 20 = 524.
    while (true) {
        // Marking the page as used up makes NextPage enter the next block and draw its column. The
        // loop ends when NextPage reports no further page.
        p->current = p->pageEnd;
        if (!NextPage(p))
            break;
    }
    EXPECT_EQ(sink.columns, Columns(20, 524));
    FreeVPointer(p);
    EXPECT_EQ(sink.emptyBars, 2) << "the pointer that drove the bar clears it";
}

TEST_F(ProgressTest, BackwardWalkDrawsFromTheBlockEnds)
{
    TrackPtr track = Track(100000);
    RecordingProgressSink sink;
    VPointer* p = CreateShortPointer(track.get(), 99999, kAccessWrite);
    StartProgress(p, 100000, 0);
    // Putting current just before pageStart makes PrevPage enter the previous block, whose end
    // decides the column.
    p->current = p->pageStart - 2;
    ASSERT_EQ(PrevPage(p), 1); // block 81920..98304: (98304 - 100000) * 512 / -100000 + 20 = 28
    EXPECT_EQ(sink.columns, Columns(20, 28));
    while (true) {
        p->current = p->pageStart - 2;
        if (!PrevPage(p))
            break;
    }
    // The last block entered ends at 16384: (16384 - 100000) * 512 / -100000 + 20 = 448.
    EXPECT_EQ(sink.columns.back(), 448);
    FreeVPointer(p);
}

TEST_F(ProgressTest, PointerWithoutProgressDrawsNothing)
{
    TrackPtr track = Track(100000);
    RecordingProgressSink sink;
    PointerPtr p(CreateShortPointer(track.get(), 0, kAccessRead));
    SkipShorts(p.get(), 90000);
    // Freeing a pointer that never started progress leaves the bar alone, unlike the first test,
    // where FreeVPointer cleared it.
    p.reset();
    EXPECT_EQ(sink.emptyBars, 0);
    EXPECT_THAT(sink.columns, IsEmpty());
}

TEST_F(ProgressTest, GlobalProgressDrawsSingleLinesForSmallSteps)
{
    RecordingProgressSink sink;
    StartGlobalProgress(0, 256);
    SetGlobalProgress(1);   // 21: more than one column from 19, so 20 and 21
    SetGlobalProgress(2);   // 22: a single line
    SetGlobalProgress(2);   // unchanged: nothing
    SetGlobalProgress(100); // 120: 23..120
    SetGlobalProgress(0);   // back to 20: a single line
    auto expected = Columns(20, 22);
    for (std::int32_t c : Columns(23, 120))
        expected.push_back(c);
    expected.push_back(20);
    EXPECT_EQ(sink.columns, expected);
    EndProgress();
    // EndProgress brings the clear count to two.
    EXPECT_EQ(sink.emptyBars, 2);
}

TEST_F(ProgressTest, ZeroSpanDrawsNothing)
{
    RecordingProgressSink sink;
    // With start equal to end, no value draws a column, not even one far past the end.
    StartGlobalProgress(5, 5);
    SetGlobalProgress(5);
    SetGlobalProgress(100);
    EXPECT_THAT(sink.columns, IsEmpty());
    EndProgress();
}

} // namespace
