/*
 * Tests RunPerTrack, which runs a per-item function on up to TWR_THREADS threads. The tests check
 * that each item runs exactly once and that messages appear in item order. Item 0 runs on the
 * caller, and it alone may draw progress. An exception reaches the caller only after every item
 * has ended. The last test writes to two tracks that share a third track's memory from two threads
 * at once. Each must get private blocks, leaving the source unchanged and no shared memory or
 * share slots behind. ThreadLimit sets the thread count for one test and restores the old value.
 */
#include "TestSupport.h"

#include "core/BlockShare.h"
#include "core/BlockSplice.h"
#include "core/Progress.h"
#include "core/TrackWorkers.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Sets TWR_THREADS for one test and restores what was there.
class ThreadLimit {
public:
    explicit ThreadLimit(const char* value)
    {
        // The old value is saved before the overwrite so the destructor can put it back.
        if (const char* old = std::getenv("TWR_THREADS"))
            m_old = old;
        ::setenv("TWR_THREADS", value, 1);
    }
    ~ThreadLimit()
    {
        // When there was no old value, the variable is removed rather than left set to the test's
        // limit.
        if (m_old)
            ::setenv("TWR_THREADS", m_old->c_str(), 1);
        else
            ::unsetenv("TWR_THREADS");
    }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    std::optional<std::string> m_old;
};

class TrackWorkersTest : public EngineTest {
protected:
    // The track is a 16-bit sample with as many samples as given. If CreateSample fails, the null
    // track is returned without a write.
    TrackPtr MakeTrack(const Samples& samples)
    {
        SampleParams params;
        params.length = static_cast<std::int32_t>(samples.size());
        params.bits = 16;
        TrackPtr track(CreateSample(params, nullptr));
        if (track)
            WriteTrack(track.get(), samples);
        return track;
    }
};

TEST_F(TrackWorkersTest, EveryItemRunsOnceAndMessagesComeInItemOrder)
{
    ThreadLimit limit("4");
    // atomic counters are used because items may run at the same time on different threads.
    std::vector<std::atomic<int>> runs(7);
    RunPerTrack(7, [&](std::int32_t i) {
        ++runs[static_cast<std::size_t>(i)];
        ShowMessage("item " + std::to_string(i));
        if (i == 3)
            ShowMessage("item 3 again");
    });
    for (const std::atomic<int>& count : runs)
        EXPECT_EQ(count.load(), 1);
    // Items may finish in any order, but the messages come out grouped by item in item order, with
    // item 3's two texts kept together.
    EXPECT_THAT(Messages(),
                ElementsAre("item 0", "item 1", "item 2", "item 3", "item 3 again", "item 4", "item 5", "item 6"));
}

TEST_F(TrackWorkersTest, OnlyItemZeroDrawsProgress)
{
    ThreadLimit limit("4");
    RecordingProgressSink sink;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> zeroOnCaller = false;
    RunPerTrack(4, [&](std::int32_t i) {
        if (i == 0) {
            // Item 0 records whether it ran on the calling thread and draws no progress.
            zeroOnCaller = std::this_thread::get_id() == caller;
            return;
        }
        // The other items call the progress functions from their own items, yet the sink must
        // record no bar and no columns.
        StartGlobalProgress(0, 100);
        SetGlobalProgress(50);
        EndProgress();
    });
    EXPECT_TRUE(zeroOnCaller);
    EXPECT_EQ(sink.emptyBars, 0);
    EXPECT_THAT(sink.columns, IsEmpty());
}

TEST_F(TrackWorkersTest, OneThreadRunsEverythingOnTheCaller)
{
    ThreadLimit limit("1");
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> seen(3);
    RunPerTrack(3, [&](std::int32_t i) { seen[static_cast<std::size_t>(i)] = std::this_thread::get_id(); });
    // With a limit of 1, every item runs on the caller.
    EXPECT_THAT(seen, ElementsAre(caller, caller, caller));
}

TEST_F(TrackWorkersTest, AFailureOfAWorkerReachesTheCallerAfterAllEnded)
{
    ThreadLimit limit("3");
    std::atomic<int> ended = 0;
    // Item 2 throws, yet the exception leaves RunPerTrack only after all five items have run.
    EXPECT_THROW(RunPerTrack(5,
                             [&](std::int32_t i) {
                                 ++ended;
                                 if (i == 2)
                                     throw std::runtime_error("no");
                             }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 5);
}

// Two tracks show the memory of a third; each is written on its own thread
// at the same time, which makes its blocks private: neither the source nor
// the other track sees the writes, and no memory is left behind.
TEST_F(TrackWorkersTest, WritersOnSharingTracksTakeCopiesOfTheirOwn)
{
    ThreadLimit limit("2");
    // 200000 samples span many pages. Sample i is i % 1000 - 500, which ranges from -500 to 499,
    // so the source cannot be mistaken for either copy's constant.
    Samples source(200000);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::int32_t>(i % 1000) - 500;
    TrackPtr original = MakeTrack(source);
    std::vector<TrackPtr> copies;
    for (int k = 0; k < 2; ++k) {
        copies.push_back(MakeTrack(Samples(source.size())));
        // Each copy shares all of the original's samples, from offset 0 to its full length.
        ASSERT_TRUE(ShareSamples(original.get(), copies.back().get(), 0, 0, original->length));
    }
    ASSERT_GT(SharedMemoryCount(), 0);
    RunPerTrack(2, [&](std::int32_t k) {
        SampleInfo* track = copies[static_cast<std::size_t>(k)].get();
        // Each item writes through a write pointer on its own track, from sample 0.
        VPointer* p = CreateShortPointer(track, 0, kAccessWrite);
        for (std::int32_t i = 0; i < track->length; ++i) {
            // Track 0 is filled with 1 and track 1 with 2, so any leak between them would show.
            const auto value = static_cast<std::int16_t>(k + 1);
            std::memcpy(p->current, &value, sizeof value);
            p->current += p->step;
            // At the end of a page, the pointer must be advanced with NextPage before the next
            // write. A failed advance ends the loop.
            if (p->current >= p->pageEnd && !NextPage(p))
                break;
        }
        FreeVPointer(p);
    });
    EXPECT_THAT(Messages(), IsEmpty());
    // The original still holds its pattern, so neither writer reached the shared blocks.
    EXPECT_EQ(ReadTrack(original.get()), source);
    EXPECT_EQ(ReadTrack(copies[0].get()), Samples(source.size(), 1));
    EXPECT_EQ(ReadTrack(copies[1].get()), Samples(source.size(), 2));
    // The writes gave each copy private blocks, so no shared memory remains.
    EXPECT_EQ(SharedMemoryCount(), 0);
    copies.clear();
    original.reset();
    // Once all three tracks are freed, no share slot may remain in use.
    EXPECT_EQ(ShareSlotsInUse(), 0);
}

} // namespace
