/*
 * Tests for sample pointers: where a new pointer stands, how it moves across block pages forward,
 * backward and by skips, and what it refuses. Every SamplePointerTest runs twice, once on RAM
 * tracks and once on HD tracks, whose blocks are paged into memory only while a pointer stands on
 * them. A pointer's current, pageStart and pageEnd are byte addresses inside the page of its
 * block. NextPage, PrevPage and the Skip functions move it to the block before or after.
 * HdPagingTest checks that paging keeps memory bounded, writes back only pages opened for writing,
 * and reports unreadable pages.
 */
#include "TestSupport.h"

#include "core/BlockEntry.h"
#include "core/BlockFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <numeric>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

SampleParams TrackParams(std::int32_t length, std::int32_t bits, std::int32_t storage)
{
    return {.length = length, .bits = bits, .storage = storage};
}

// Reads the 16-bit sample under the pointer.
std::int16_t Short(const VPointer* p)
{
    return *reinterpret_cast<const std::int16_t*>(p->current);
}

// Every pointer behaviour holds for RAM tracks and for paged HD tracks.
class SamplePointerTest : public EngineTest, public testing::WithParamInterface<std::int32_t> {
protected:
    // Each call makes a new file name, so HD tracks in one test never share a block file.
    TrackPtr Track(std::int32_t length, std::int32_t bits = 16)
    {
        const std::string name = TempPath() + "/P.S" + std::to_string(m_next++) + "\xC2\xB0";
        return TrackPtr(CreateSample(TrackParams(length, bits, GetParam()), name.c_str()));
    }
    int m_next = 0;
};

// 16384 is the first sample of the second block, so the pointer stands at the start of that
// block's 32768-byte page.
TEST_P(SamplePointerTest, PointerStandsOnItsSampleInItsBlock)
{
    TrackPtr track = Track(40000);
    WriteTrack(track.get(), Pattern(40000));
    PointerPtr p(CreateShortPointer(track.get(), 16384, kAccessRead));
    ASSERT_TRUE(p);
    auto* second = static_cast<BlockEntry*>(track->blocks.head->succ);
    EXPECT_EQ(p->block, second);
    EXPECT_EQ(p->current, p->pageStart);
    EXPECT_EQ(p->pageEnd - p->pageStart, 32768);
    EXPECT_EQ(p->pageStart, second->data);
    EXPECT_EQ(track->pointerCount, 1);

    // 39999 is the last sample of the third block, one 2-byte sample before the end of its page.
    PointerPtr q(CreateShortPointer(track.get(), 39999, kAccessRead));
    EXPECT_EQ(q->current, q->pageEnd - 2);
    EXPECT_EQ(Short(q.get()), Pattern(40000)[39999]);
}

TEST_P(SamplePointerTest, AddressOutsideTheTrackIsRefused)
{
    TrackPtr track = Track(1000);
    // 1000 is one past the end of a 1000-sample track. All three indexes fail, and none counts as
    // an open pointer.
    for (std::int32_t index : {1000, -1, 5000}) {
        EXPECT_EQ(CreateShortPointer(track.get(), index, kAccessRead), nullptr);
    }
    EXPECT_THAT(Messages(), ElementsAre("Adress-error in CreateVPointer", "Adress-error in CreateVPointer",
                                        "Adress-error in CreateVPointer"));
    EXPECT_EQ(track->pointerCount, 0);
}

TEST_P(SamplePointerTest, PointerOfTheWrongWidthIsRefused)
{
    // A pointer must match the track's sample width: 8-bit tracks take only byte pointers and
    // 16-bit tracks only short pointers.
    TrackPtr bytes = Track(100, 8);
    TrackPtr shorts = Track(100, 16);
    EXPECT_EQ(CreateShortPointer(bytes.get(), 0, kAccessRead), nullptr);
    EXPECT_EQ(CreateBytePointer(shorts.get(), 0, kAccessRead), nullptr);
    EXPECT_THAT(Messages(), ElementsAre("Cannot allocate ShortPointer for other sample",
                                        "Cannot allocate BytePointer for other sample"));
    EXPECT_EQ(bytes->pointerCount, 0);
    EXPECT_EQ(shorts->pointerCount, 0);
}

TEST_P(SamplePointerTest, NextPageAtTheEndStaysOnTheLastSample)
{
    TrackPtr track = Track(40000);
    const Samples data = Pattern(40000);
    WriteTrack(track.get(), data);
    PointerPtr p(CreateShortPointer(track.get(), 32768, kAccessRead));
    // Moving current to pageEnd on the last block makes NextPage run past the end of the track.
    p->current = p->pageEnd;
    EXPECT_EQ(NextPage(p.get()), 0);
    EXPECT_EQ(p->current, p->pageEnd - 2);
    EXPECT_EQ(Short(p.get()), data[39999]);
    // Reading twice shows the pointer stays on that sample and does not move again.
    EXPECT_EQ(Short(p.get()), data[39999]);
}

TEST_P(SamplePointerTest, PrevPageAtTheStartStaysOnSampleZero)
{
    TrackPtr track = Track(40000);
    const Samples data = Pattern(40000);
    WriteTrack(track.get(), data);
    PointerPtr p(CreateShortPointer(track.get(), 0, kAccessRead));
    // One sample before sample 0. PrevPage has no earlier block and puts the pointer back on
    // pageStart.
    p->current -= 2;
    EXPECT_EQ(PrevPage(p.get()), 0);
    EXPECT_EQ(p->current, p->pageStart);
    EXPECT_EQ(Short(p.get()), data[0]);
}

TEST_P(SamplePointerTest, WalkingBackwardVisitsEverySampleInReverse)
{
    TrackPtr track = Track(40000);
    const Samples data = Pattern(40000);
    WriteTrack(track.get(), data);
    PointerPtr p(CreateShortPointer(track.get(), 39999, kAccessRead));
    Samples seen;
    do {
        seen.push_back(Short(p.get()));
        p->current -= 2;
    } while (p->current >= p->pageStart || PrevPage(p.get()));
    Samples reversed(data.rbegin(), data.rend());
    EXPECT_EQ(seen, reversed);
}

TEST_P(SamplePointerTest, SkipMovesAcrossPages)
{
    TrackPtr track = Track(100000);
    const Samples data = Pattern(100000);
    WriteTrack(track.get(), data);
    PointerPtr p(CreateShortPointer(track.get(), 100, kAccessRead));
    std::int32_t position = 100;
    // The expected positions are 100, 100 (a negative skip is ignored), 101, 16384, 32768, 72768
    // and 72775, which cross into the second, third and fifth blocks.
    for (std::int32_t n : {0, -5, 1, 16283, 16384, 40000, 7}) {
        SkipShorts(p.get(), n);
        position += std::max(n, 0);
        EXPECT_EQ(Short(p.get()), data[position]) << n;
        EXPECT_EQ(p->block, FindBlockEntry(track.get(), position));
    }

    TrackPtr bytes = Track(80000, 8);
    const Samples small = Pattern(80000, 8);
    WriteTrack(bytes.get(), small);
    PointerPtr b(CreateBytePointer(bytes.get(), 0, kAccessRead));
    // 70001 bytes lie in the third 32768-byte block of an 8-bit track.
    SkipBytes(b.get(), 70001);
    EXPECT_EQ(*reinterpret_cast<std::int8_t*>(b->current), small[70001]);
}

TEST_P(SamplePointerTest, MissingPointerRecordIsReported)
{
    TrackPtr track = Track(100);
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_EQ(CreateShortPointer(track.get(), 0, kAccessRead), nullptr);
    // The pointer record fails first, so no pointer is counted.
    EXPECT_THAT(Messages(), ElementsAre("No memory", "No memory for BytePointer !"));
    EXPECT_EQ(track->pointerCount, 0);
}

TEST_P(SamplePointerTest, NullPointersAreReported)
{
    EXPECT_EQ(AllocPage(nullptr), 0);
    FreePage(nullptr);
    EXPECT_EQ(NextPage(nullptr), 0);
    EXPECT_EQ(PrevPage(nullptr), 0);
    FreeVPointer(nullptr);
    // FreeVPointer with null logs nothing, so four messages are expected, not five.
    EXPECT_THAT(Messages(),
                ElementsAre("No BP in AllocPage", "No BP in FreePage", "No BP in NextPage", "No BP in PrevPage"));
}

TEST_P(SamplePointerTest, PointersOnOneBlockSeeEachOthersWrites)
{
    TrackPtr track = Track(1000);
    PointerPtr writer(CreateShortPointer(track.get(), 10, kAccessWrite));
    PointerPtr reader(CreateShortPointer(track.get(), 10, kAccessRead));
    *reinterpret_cast<std::int16_t*>(writer->current) = 1234;
    EXPECT_EQ(Short(reader.get()), 1234);
    writer.reset();
    EXPECT_EQ(Short(reader.get()), 1234);
    reader.reset();
    EXPECT_EQ(ReadTrack(track.get(), 10, 1), Samples{1234});
}

TEST_P(SamplePointerTest, PageGivenUpAndTakenAgainKeepsPositionAndWrites)
{
    TrackPtr track = Track(40000);
    // Counted before the pointer exists, so for HD tracks its page is included only while it is
    // allocated.
    const std::int32_t blocks = LiveGlobalBlocks();
    PointerPtr p(CreateShortPointer(track.get(), 20000, kAccessWrite));
    *reinterpret_cast<std::int16_t*>(p->current) = 77;
    // FreePage and AllocPage may each be repeated. The second call changes nothing and the page
    // count stays the same.
    FreePage(p.get());
    FreePage(p.get());
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
    ASSERT_EQ(AllocPage(p.get()), 1);
    ASSERT_EQ(AllocPage(p.get()), 1);
    EXPECT_EQ(Short(p.get()), 77);
    // The offset in the page survives: (20000 - 16384) * 2 = 7232 bytes into the second block.
    EXPECT_EQ(p->current - p->pageStart, (20000 - 16384) * 2);
    p.reset();
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
    EXPECT_EQ(ReadTrack(track.get(), 20000, 1), Samples{77});
}

// The test names end in Ram or Hd, after the storage they run on.
INSTANTIATE_TEST_SUITE_P(Storage, SamplePointerTest, testing::Values(kStorageRam, kStorageHd),
                         [](const testing::TestParamInfo<std::int32_t>& p) {
                             return std::string(p.param == kStorageRam ? "Ram" : "Hd");
                         });

// --- paging of HD blocks -------------------------------------------------------

class HdPagingTest : public EngineTest {};

TEST_F(HdPagingTest, OnlyThePagesOfOpenPointersAreInMemory)
{
    // 300 MB of samples; the file is sparse, so this costs no disk space.
    const std::string name = TempPath() + "/BIG.S0\xC2\xB0";
    // 150'000'000 samples make about 9156 blocks, but no block holds a page until a pointer stands
    // on it.
    TrackPtr track(CreateSample(TrackParams(150'000'000, 16, kStorageHd), name.c_str()));
    ASSERT_TRUE(track);
    const std::int32_t blocks = LiveGlobalBlocks();
    PointerPtr a(CreateShortPointer(track.get(), 0, kAccessRead));
    PointerPtr b(CreateShortPointer(track.get(), 149'999'999, kAccessRead));
    EXPECT_EQ(LiveGlobalBlocks(), blocks + 2);
    // The skip leaves the old page and enters a new one, so only two pages stay in memory.
    SkipShorts(a.get(), 10'000'000);
    EXPECT_EQ(LiveGlobalBlocks(), blocks + 2);
    a.reset();
    b.reset();
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
}

TEST_F(HdPagingTest, WritePointerWritesItsPageBackToTheFile)
{
    const std::string name = TempPath() + "/W.S0\xC2\xB0";
    TrackPtr track(CreateSample(TrackParams(20000, 16, kStorageHd), name.c_str()));
    {
        PointerPtr p(CreateShortPointer(track.get(), 16385, kAccessWrite));
        *reinterpret_cast<std::int16_t*>(p->current) = -2;
    }
    {
        PointerPtr p(CreateShortPointer(track.get(), 16386, kAccessRead));
        *reinterpret_cast<std::int16_t*>(p->current) = 99; // a reader's change is not kept
    }
    std::int16_t onDisk[2] = {};
    // Reads the two samples at 16385 and 16386 straight from the file, at byte offset 16385 * 2.
    ASSERT_EQ(::pread(BlockFileDescriptor(track->blockFile), onDisk, sizeof onDisk, 16385 * 2),
              static_cast<ssize_t>(sizeof onDisk));
    EXPECT_EQ(onDisk[0], -2);
    EXPECT_EQ(onDisk[1], 0);
}

// Puts a directory under the track's file descriptor: every read fails.
void BreakReads(SampleInfo* track, const std::string& directory)
{
    // A read on a directory descriptor fails with EISDIR, so every later page-in from the track's
    // file fails.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_GE(::dup2(fd, BlockFileDescriptor(track->blockFile)), 0);
    ::close(fd);
}

TEST_F(HdPagingTest, UnreadablePageIsReportedAndNotEntered)
{
    const std::string name = TempPath() + "/R.S0\xC2\xB0";
    TrackPtr track(CreateSample(TrackParams(40000, 16, kStorageHd), name.c_str()));
    WriteTrack(track.get(), {5, 6, 7});
    // 16383 is the last sample of the first block, and its page is read in before reads break.
    PointerPtr p(CreateShortPointer(track.get(), 16383, kAccessRead));
    BreakReads(track.get(), TempPath());

    EXPECT_EQ(CreateShortPointer(track.get(), 20000, kAccessRead), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], testing::HasSubstr("Cannot read HD block file " + std::string(track->blockFile->name)));
    // The failed pointer is not counted, so only p remains.
    EXPECT_EQ(track->pointerCount, 1);

    // Asks p to move on into the second block, whose page cannot be read.
    p->current = p->pageEnd;
    EXPECT_EQ(NextPage(p.get()), 0);
    EXPECT_EQ(p->current, p->pageEnd - 2) << "the walk ends on the last sample it could read";
    EXPECT_EQ(p->block, track->blocks.head);
}

} // namespace
