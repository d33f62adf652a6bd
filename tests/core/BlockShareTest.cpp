/*
 * Tests how a track's block list is split, shared and relinked. MakeSharedChain builds a chain
 * over another track's blocks, and LinkChain puts it into a track; a write into a shared block
 * must give the writer its own copy first. UnlinkRange, MakeSilentChain and JoinBlocksAt cut a
 * range out and fill the gap. The fixture makes standalone 16-bit tracks, and ExpectConsistent
 * checks the block-list rules after each change.
 */
#include "TestSupport.h"

#include "core/BlockEntry.h"
#include "core/BlockShare.h"
#include "core/BlockSplice.h"

using namespace twr;

using namespace twrtest;

namespace {

class BlockShareTest : public EngineTest {
protected:
    // The track is as long as samples, has 16 bits per sample, and is filled through WriteTrack. A
    // null track is returned as it is.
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
    // A zero-length track that only receives linked chains.
    TrackPtr MakeEmpty()
    {
        SampleParams params;
        params.length = 0;
        return TrackPtr(CreateSample(params, nullptr));
    }
    void TearDown() override
    {
        // The test body's tracks are already destroyed when this runs, so a share slot still in
        // use means a chain was never released. This runs before the base class checks for leaks.
        EXPECT_EQ(ShareSlotsInUse(), 0);
        EngineTest::TearDown();
    }
};

// Blocks are contiguous, each within the size limit, and count the track.
void ExpectConsistent(SampleInfo* track)
{
    // Each block must start where the previous one ended, and its byte size must match its sample
    // span. For example, samples 0 to 16384 at 2 bytes each make 32768 bytes. The last block must
    // end at the track length.
    std::int32_t position = 0;
    std::int32_t count = 0;
    for (BlockEntry* block : Nodes<BlockEntry>(track->blocks)) {
        EXPECT_EQ(block->firstSample, position);
        EXPECT_LE(block->size, kBlockSizeLimit);
        EXPECT_EQ(block->size, (block->endSample - block->firstSample) * track->bytesPerSample);
        position = block->endSample;
        ++count;
    }
    EXPECT_EQ(position, track->length);
    EXPECT_EQ(count, track->blockCount);
}

TEST_F(BlockShareTest, SplittingKeepsTheSamples)
{
    const Samples samples = Pattern(40000);
    TrackPtr track = MakeTrack(samples);
    // The positions include both track ends and points one sample in from them. Every call must
    // succeed, and the count after all of them must be 6.
    for (std::int32_t at : {0, 1, 16384, 20000, 39999, 40000})
        ASSERT_TRUE(SplitBlockAt(track.get(), at)) << at;
    ExpectConsistent(track.get());
    EXPECT_EQ(track->blockCount, 6);
    EXPECT_EQ(ReadTrack(track.get()), samples);
}

TEST_F(BlockShareTest, SharedBlocksCopyOnTheFirstWrite)
{
    const Samples samples = Pattern(50000);
    TrackPtr source = MakeTrack(samples);
    TrackPtr copy = MakeEmpty();
    const std::int32_t blocksBefore = LiveGlobalBlocks();
    {
        BlockChain chain;
        ASSERT_TRUE(MakeSharedChain(source.get(), 100, 40000, chain));
        LinkChain(copy.get(), 0, chain);
    }
    ExpectConsistent(source.get());
    ExpectConsistent(copy.get());
    EXPECT_EQ(ReadTrack(copy.get()), Samples(samples.begin() + 100, samples.begin() + 40100));
    // The chain borrows the source's blocks, so only the splits at samples 100 and 40100 may
    // allocate new memory.
    EXPECT_LE(LiveGlobalBlocks() - blocksBefore, 2) << "only the split borders take memory";
    EXPECT_GT(SharedMemoryCount(), 0);

    // Copy index 20000 is source index 20100. The source stays unchanged, and the source's own
    // write to that sample does not reach the copy.
    WriteTrack(copy.get(), {7, 8, 9}, 20000);
    EXPECT_EQ(ReadTrack(source.get()), samples) << "the source does not see the copy's write";
    WriteTrack(source.get(), {-1}, 20100);
    EXPECT_EQ(ReadTrack(copy.get(), 20000, 3), (Samples{7, 8, 9}));
    // Releasing the source ends the sharing, and the copy still reads its data.
    source.reset();
    EXPECT_EQ(SharedMemoryCount(), 0);
    EXPECT_EQ(ReadTrack(copy.get(), 0, 10), Samples(samples.begin() + 100, samples.begin() + 110));
}

TEST_F(BlockShareTest, AWriterOnTheSameTrackFollowsThePrivateCopy)
{
    const Samples samples = Pattern(20000);
    TrackPtr source = MakeTrack(samples);
    TrackPtr copy = MakeEmpty();
    BlockChain chain;
    ASSERT_TRUE(MakeSharedChain(source.get(), 0, 20000, chain));
    LinkChain(copy.get(), 0, chain);
    // The reader points into the shared block before the write. After the write it must point into
    // the private copy, so it sees 1234.
    PointerPtr reader(CreateVPointer(copy.get(), 5, kAccessRead, 2));
    WriteTrack(copy.get(), {1234}, 5);
    EXPECT_EQ(*reinterpret_cast<const std::int16_t*>(reader->current), 1234);
}

TEST_F(BlockShareTest, UnlinkAndSilentChainsRenumber)
{
    const Samples samples = Pattern(70000);
    TrackPtr track = MakeTrack(samples);
    // The splits make 1000 and 50000 block borders, so the unlink removes whole blocks. The 30000
    // silent samples then replace 49000 samples, leaving 70000 - 49000 + 30000 = 51000.
    ASSERT_TRUE(SplitBlockAt(track.get(), 1000) && SplitBlockAt(track.get(), 50000));
    UnlinkRange(track.get(), 1000, 50000);
    BlockChain silence;
    ASSERT_TRUE(MakeSilentChain(2, 30000, silence));
    LinkChain(track.get(), 1000, silence);
    JoinBlocksAt(track.get(), 1000);
    ExpectConsistent(track.get());
    Samples expected(samples.begin(), samples.begin() + 1000);
    expected.insert(expected.end(), 30000, 0);
    expected.insert(expected.end(), samples.begin() + 50000, samples.end());
    EXPECT_EQ(ReadTrack(track.get()), expected);
}

TEST_F(BlockShareTest, FailedSplitChangesNothing)
{
    const Samples samples = Pattern(40000);
    TrackPtr track = MakeTrack(samples);
    // The first global allocation fails. The split at 100 must then leave the track as it was,
    // with its 3 blocks and the same samples.
    FailAllocationAfter(AllocKind::Global, 1);
    EXPECT_FALSE(SplitBlockAt(track.get(), 100));
    ResetAllocationFailures();
    EXPECT_THAT(Messages(), testing::ElementsAre("No global memory"));
    EXPECT_EQ(track->blockCount, 3);
    EXPECT_EQ(ReadTrack(track.get()), samples);
}

} // namespace
