/*
 * Tests for how sample tracks lay out, resize, free and report failures of their memory, for RAM
 * tracks and for tracks held in HD block files. Each test builds tracks through the fixture's Ram
 * and Hd helpers and checks the result in two ways: Shapes, which lists size, first sample and end
 * sample of every block, and ExpectConsistent, which checks the block invariants. Allocation
 * failures are forced with FailAllocationAfter, and disk failures by swapping the track's file
 * descriptor. Every expected error text is then matched against Messages.
 */
#include "TestSupport.h"

#include "core/BlockEntry.h"
#include "core/BlockFile.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/WorkArea.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// One block as the tests compare it: its byte size and its half-open sample range [firstSample,
// endSample).
struct BlockShape {
    std::int32_t size;
    std::int32_t firstSample;
    std::int32_t endSample;
    // The defaulted equality lets ElementsAre and EXPECT_EQ compare whole block lists.
    bool operator==(const BlockShape&) const = default;
};

// Lets gtest print a BlockShape as {size, first, end} when a comparison fails.
std::ostream& operator<<(std::ostream& os, const BlockShape& b)
{
    return os << "{" << b.size << ", " << b.firstSample << ", " << b.endSample << "}";
}

// Walks the track's block list from head to tail, so the order of the result is the order of the
// blocks.
std::vector<BlockShape> Shapes(SampleInfo* track)
{
    std::vector<BlockShape> shapes;
    for (BlockEntry* b : Nodes<BlockEntry>(track->blocks))
        shapes.push_back({b->size, b->firstSample, b->endSample});
    return shapes;
}

// The invariants every track keeps: contiguous ascending blocks that end at
// the length, sizes matching their samples, none beyond the block limit.
void ExpectConsistent(SampleInfo* track)
{
    std::int32_t position = 0;
    std::int32_t count = 0;
    // position carries the end of the block before, so any gap or overlap makes firstSample differ
    // from it.
    for (BlockEntry* b : Nodes<BlockEntry>(track->blocks)) {
        EXPECT_EQ(b->firstSample, position);
        EXPECT_GT(b->endSample, b->firstSample);
        EXPECT_EQ(b->size, (b->endSample - b->firstSample) * track->bytesPerSample);
        EXPECT_EQ(b->firstByte, b->firstSample * track->bytesPerSample);
        EXPECT_EQ(b->endByte, b->endSample * track->bytesPerSample);
        EXPECT_LE(b->size, kBlockSizeLimit);
        // RAM blocks are resident and HD blocks are not, so this fails if a block's flag disagrees
        // with its track's storage.
        EXPECT_EQ(b->resident, track->storage == kStorageRam ? 1 : 0);
        position = b->endSample;
        ++count;
    }
    // For a track with no blocks the loop does not run, so this requires a length of 0.
    EXPECT_EQ(position, track->length);
    EXPECT_EQ(count, track->blockCount);
}

SampleParams TrackParams(std::int32_t length, std::int32_t bits, std::int32_t storage = kStorageRam)
{
    return {.length = length, .bits = bits, .storage = storage};
}

// Returns the file size in bytes, or -1 if stat fails, for example when the file does not exist.
std::int64_t FileSizeOf(const std::string& name)
{
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? info.st_size : -1;
}

// Fixture whose helpers build a RAM track, or an HD track whose block file name lies in the test's
// temporary directory.
class SampleMemoryTest : public EngineTest {
protected:
    TrackPtr Ram(std::int32_t length, std::int32_t bits = 16)
    {
        // No file name is given, because a RAM track needs none.
        return TrackPtr(CreateSample(TrackParams(length, bits), nullptr));
    }
    std::string HdName(const char* leaf = "REC.S0\xC2\xB0") const { return TempPath() + "/" + leaf; }
    TrackPtr Hd(std::int32_t length, std::int32_t bits = 16, BlockFileOpen open = BlockFileOpen::Create)
    {
        // Every Hd call uses the same default name. Tests that open it twice therefore reach the
        // same project file.
        return TrackPtr(CreateSample(TrackParams(length, bits, kStorageHd), HdName().c_str(), open));
    }
};

// Samples take 1, 2 or 4 bytes. From 25 bits up the width is 0, which marks an unsupported format.
TEST_F(SampleMemoryTest, BytesPerSampleAndValueRangeFollowTheBits)
{
    const std::vector<std::tuple<std::int32_t, std::int32_t>> widths = {{1, 1},  {8, 1},  {9, 2}, {16, 2},
                                                                        {17, 4}, {24, 4}, {25, 0}};
    for (auto [bits, width] : widths)
        EXPECT_EQ(BytesPerSample(bits), width) << bits;

    SampleInfo track{};
    // The range is the signed range of the bit count. For 12 bits that is -2^11..2^11-1, and for 1
    // bit it is -1..0.
    for (auto [bits, lo, hi] : {std::tuple{8, -128, 127}, {12, -2048, 2047}, {16, -32768, 32767}, {1, -1, 0}}) {
        SetFormat(&track, bits, BytesPerSample(bits));
        EXPECT_EQ(track.minValue, lo) << bits;
        EXPECT_EQ(track.maxValue, hi) << bits;
    }
}

// With a limit of 32768 bytes, a 16-bit block holds 16384 samples. For 40000 samples that gives
// 16384 + 16384 + 7232, and the last block has 7232 * 2 = 14464 bytes.
TEST_F(SampleMemoryTest, AllocationSplitsIntoBlocksOfTheLimit)
{
    TrackPtr track = Ram(40000);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->length, 40000);
    EXPECT_EQ(track->storage, kStorageRam);
    EXPECT_THAT(Shapes(track.get()), ElementsAre(BlockShape{32768, 0, 16384}, BlockShape{32768, 16384, 32768},
                                                 BlockShape{14464, 32768, 40000}));
    ExpectConsistent(track.get());
    EXPECT_EQ(ReadTrack(track.get(), 39990, 10), Samples(10, 0)) << "new samples are silence";

    // An 8-bit sample takes one byte, so each block holds 32768 samples and 70000 leaves 4464 in
    // the last block.
    TrackPtr bytes = Ram(70000, 8);
    EXPECT_THAT(Shapes(bytes.get()), ElementsAre(BlockShape{32768, 0, 32768}, BlockShape{32768, 32768, 65536},
                                                 BlockShape{4464, 65536, 70000}));
}

// A length of 0 allocates no block, yet bits, width and range are still set: 12 bits gives 2 bytes
// and a minimum of -2048.
TEST_F(SampleMemoryTest, EmptyTrackHasNoBlocksButItsFormat)
{
    TrackPtr track = Ram(0, 12);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->blockCount, 0);
    EXPECT_TRUE(track->blocks.IsEmpty());
    EXPECT_EQ(track->bits, 12);
    EXPECT_EQ(track->bytesPerSample, 2);
    EXPECT_EQ(track->minValue, -2048);
}

// 16384 is the end of the first block. The cut just frees the two blocks behind it, and the first
// block keeps its data buffer.
TEST_F(SampleMemoryTest, ShrinkOnABlockBorderFreesBlocksWithoutCopying)
{
    TrackPtr track = Ram(40000);
    const Samples data = Pattern(40000);
    WriteTrack(track.get(), data);
    std::uint8_t* firstData = static_cast<BlockEntry*>(track->blocks.head)->data;
    const std::int32_t blocksBefore = LiveGlobalBlocks();

    ASSERT_EQ(SetSampleSize(track.get(), 16384), 1);
    EXPECT_THAT(Shapes(track.get()), ElementsAre(BlockShape{32768, 0, 16384}));
    EXPECT_EQ(static_cast<BlockEntry*>(track->blocks.head)->data, firstData);
    // Both freed blocks go back, so the live count drops by exactly 2.
    EXPECT_EQ(LiveGlobalBlocks(), blocksBefore - 2);
    EXPECT_EQ(ReadTrack(track.get()), Samples(data.begin(), data.begin() + 16384));
}

// 16000 lies inside the first block, so that block is cut to 32000 bytes and the blocks behind it
// are freed.
TEST_F(SampleMemoryTest, ShrinkInsideABlockCutsIt)
{
    TrackPtr track = Ram(40000);
    const Samples data = Pattern(40000);
    WriteTrack(track.get(), data);
    ASSERT_EQ(SetSampleSize(track.get(), 16000), 1);
    EXPECT_THAT(Shapes(track.get()), ElementsAre(BlockShape{32000, 0, 16000}));
    EXPECT_EQ(ReadTrack(track.get()), Samples(data.begin(), data.begin() + 16000));
    // Shrinking to 0 removes every block and leaves an empty track.
    ASSERT_EQ(SetSampleSize(track.get(), 0), 1);
    EXPECT_EQ(track->blockCount, 0);
    EXPECT_EQ(track->length, 0);
}

// The short last block is not topped up. Full blocks are added behind it: 16000..32384, then the
// rest, 7616 samples or 15232 bytes.
TEST_F(SampleMemoryTest, GrowAppendsBehindAShorterLastBlockAndKeepsTheData)
{
    TrackPtr track = Ram(16000);
    const Samples data = Pattern(16000);
    WriteTrack(track.get(), data);
    ASSERT_EQ(SetSampleSize(track.get(), 40000), 1);
    EXPECT_THAT(Shapes(track.get()), ElementsAre(BlockShape{32000, 0, 16000}, BlockShape{32768, 16000, 32384},
                                                 BlockShape{15232, 32384, 40000}));
    ExpectConsistent(track.get());
    Samples expected = data;
    // The added samples read as silence behind the old data.
    expected.resize(40000, 0);
    EXPECT_EQ(ReadTrack(track.get()), expected);
}

// A negative size returns 0 and logs a message, and the track is left as it was.
TEST_F(SampleMemoryTest, NegativeSizeIsRefused)
{
    TrackPtr track = Ram(1000);
    EXPECT_EQ(SetSampleSize(track.get(), -1), 0);
    EXPECT_THAT(Messages(), ElementsAre("NewSize <0"));
    EXPECT_EQ(track->length, 1000);
    EXPECT_EQ(track->blockCount, 1);
}

// Each graphic level is 1/128 of the level above, rounded down. For 300000 that is 2343 and then
// 18, and for 127 it is 0 at both levels.
TEST_F(SampleMemoryTest, SetSampleSizeKeepsTheGraphicLevelsInStep)
{
    TrackPtr track = Ram(100000);
    track->graphic = CreateSample(TrackParams(100000 / 128, 16), nullptr);
    track->graphic->graphic = CreateSample(TrackParams(100000 / 128 / 128, 16), nullptr);
    // 16384 * 128 makes the first graphic level exactly one full block long.
    for (std::int32_t length : {300000, 5000, 127, 0, 16384 * 128}) {
        ASSERT_EQ(SetSampleSize(track.get(), length), 1);
        EXPECT_EQ(track->length, length);
        EXPECT_EQ(track->graphic->length, length / 128);
        EXPECT_EQ(track->graphic->graphic->length, length / 128 / 128);
        ExpectConsistent(track->graphic);
    }
}

// After the grow above, the blocks start at 0, 16000 and 32384. Dividing by 16384 would put 16000
// in block 0, but the lookup returns the block that actually holds it.
TEST_F(SampleMemoryTest, FindBlockEntryMapsByWalkingNotByDivision)
{
    TrackPtr track = Ram(16000);
    ASSERT_EQ(SetSampleSize(track.get(), 40000), 1);
    const std::vector<std::tuple<std::int32_t, std::int32_t>> cases = {{0, 0},         {15999, 0},     {16000, 16000},
                                                                       {32383, 16000}, {32384, 32384}, {39999, 32384}};
    for (auto [index, first] : cases) {
        BlockEntry* block = FindBlockEntry(track.get(), index);
        ASSERT_TRUE(block) << index;
        EXPECT_EQ(block->firstSample, first) << index;
    }
    // The length itself is one past the last sample, so no block holds it.
    EXPECT_EQ(FindBlockEntry(track.get(), 40000), nullptr);
}

// DropUse stops at 0 however often it is called, and both calls accept null without a crash or a
// count change.
TEST_F(SampleMemoryTest, UseCountsIgnoreNullAndNeverGoNegative)
{
    TrackPtr track = Ram(10);
    AddUse(track.get());
    AddUse(track.get());
    DropUse(track.get());
    EXPECT_EQ(track->useCount, 1);
    DropUse(track.get());
    DropUse(track.get());
    EXPECT_EQ(track->useCount, 0);
    AddUse(nullptr);
    DropUse(nullptr);
}

// Each entry holds one use of source. Freeing holder, and with it its objects, must give all three
// uses back.
TEST_F(SampleMemoryTest, FreeSampleReleasesTheObjectsAndTheirUses)
{
    TrackPtr source = Ram(100);
    TrackPtr holder = Ram(10);
    for (int i = 0; i < 3; ++i) {
        PlayListEntry* entry = CreatePlayListEntry();
        entry->sourceTrack = source.get();
        AddUse(source.get());
        AddTail(&holder->objects, entry);
        ++holder->objectCount;
    }
    EXPECT_EQ(source->useCount, 3);
    holder.reset();
    EXPECT_EQ(source->useCount, 0);
    // The three entries return to the free list, which then holds 50 again.
    EXPECT_EQ(gSystemLists->freePlayListEntryCount, 50);
}

TEST_F(SampleMemoryTest, BlockFileNamesFollowTheProject)
{
    // The leaf is the project name without its extension, with the letter S or H and the track
    // number in lower-case hex: 10 becomes a, 255 becomes ff.
    const std::vector<std::tuple<const char*, const char*, std::int32_t, std::string, std::string>> cases = {
        {"/home/u/Tonewright/HDP", "RECORD.HDP", 0, "/home/u/Tonewright/HDP/RECORD.S0\xC2\xB0",
         "/home/u/Tonewright/HDP/RECORD.H0\xC2\xB0"},
        {"/hdp/", "RECORD.HDP", 1, "/hdp/RECORD.S1\xC2\xB0", "/hdp/RECORD.H1\xC2\xB0"},
        {"/hdp", "/other/dir/TAKE.HDP", 10, "/hdp/TAKE.Sa\xC2\xB0", "/hdp/TAKE.Ha\xC2\xB0"},
        {"/hdp", "NOEXT", 255, "/hdp/NOEXT.Sff\xC2\xB0", "/hdp/NOEXT.Hff\xC2\xB0"},
        {"", "REC.HDP", 2, "REC.S2\xC2\xB0", "REC.H2\xC2\xB0"},
    };
    // The directory of the project name is ignored, a trailing slash adds no second slash, and an
    // empty directory yields a bare leaf.
    for (const auto& [dir, name, t, sample, graphic] : cases) {
        EXPECT_EQ(SampleFileName(dir, name, t), sample);
        EXPECT_EQ(GraphicFileName(dir, name, t), graphic);
    }
}

// --- allocation failures ---------------------------------------------------

TEST_F(SampleMemoryTest, FailedAllocationLeavesAnEmptyTrack)
{
    // 100000 samples need seven blocks. The forced failure comes part-way, and the blocks already
    // made must be freed again.
    TrackPtr track = Ram(0);
    FailAllocationAfter(AllocKind::Global, 3);
    EXPECT_EQ(AllocSampleMem(track.get(), 100000, 16, nullptr), 0);
    EXPECT_THAT(Messages(), ElementsAre("No global memory"));
    EXPECT_EQ(track->length, 0);
    EXPECT_EQ(track->blockCount, 0);
    EXPECT_TRUE(track->blocks.IsEmpty());
}

TEST_F(SampleMemoryTest, MissingBlockEntryPoolIsReported)
{
    // The first global allocation feeds the BlockEntry pool, so its failure shows up as three
    // nested messages.
    FailAllocationAfter(AllocKind::Global, 1); // the pool's memory
    EXPECT_EQ(Ram(1000), nullptr);
    EXPECT_THAT(Messages(), ElementsAre("No global memory in MyAllocGlobalPtr", "No memory for poolmemory",
                                        "No BlockEntry in AllocSampleMem"));
}

TEST_F(SampleMemoryTest, MissingTrackRecordIsReported)
{
    // Failing the first record allocation leaves CreateSample without its SampleInfo, and it
    // returns null.
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_EQ(Ram(1000), nullptr);
    EXPECT_THAT(Messages(), ElementsAre("No memory", "No SampleInfo in CreateSample"));
}

TEST_F(SampleMemoryTest, FailedGrowKeepsTheOldLengthAndData)
{
    // 20000 samples occupy two blocks. Growing to 100000 would add five more, and the failure
    // comes after the first few.
    TrackPtr track = Ram(20000);
    const Samples data = Pattern(20000);
    WriteTrack(track.get(), data);
    const auto before = Shapes(track.get());
    FailAllocationAfter(AllocKind::Global, 2);
    EXPECT_EQ(SetSampleSize(track.get(), 100000), 0);
    EXPECT_THAT(Messages(), ElementsAre("No global memory"));
    EXPECT_EQ(track->length, 20000);
    // The blocks added before the failure are removed, so the block list matches its state before
    // the call.
    EXPECT_EQ(Shapes(track.get()), before);
    EXPECT_EQ(ReadTrack(track.get()), data);
}

TEST_F(SampleMemoryTest, FailedShrinkKeepsTheSamplesBeforeTheCut)
{
    // Cutting at 20000 lands inside the second block, and that cut needs a global allocation,
    // which is the one that fails.
    TrackPtr track = Ram(40000);
    const Samples data = Pattern(40000);
    WriteTrack(track.get(), data);
    FailAllocationAfter(AllocKind::Global, 1);
    EXPECT_EQ(SetSampleSize(track.get(), 20000), 0);
    EXPECT_THAT(Messages(), ElementsAre("No global memory"));
    ExpectConsistent(track.get());
    // The cut may not have happened, so only a length of at least 20000 is required, with the
    // samples before it intact.
    ASSERT_GE(track->length, 20000);
    EXPECT_EQ(ReadTrack(track.get(), 0, 20000), Samples(data.begin(), data.begin() + 20000));
}

TEST_F(SampleMemoryTest, CreatingAndFreeingTracksReturnsAllMemory)
{
    // Each pass creates, grows, shrinks and points into one RAM and one HD track, then frees them
    // all as the pointers go out of scope.
    auto cycle = [&] {
        for (std::int32_t storage : {kStorageRam, kStorageHd}) {
            TrackPtr track(CreateSample(TrackParams(70000, 16, storage), HdName().c_str()));
            ASSERT_TRUE(track);
            ASSERT_EQ(SetSampleSize(track.get(), 90000), 1);
            ASSERT_EQ(SetSampleSize(track.get(), 1234), 1);
            PointerPtr p(CreateShortPointer(track.get(), 1000, kAccessWrite));
            ASSERT_TRUE(p);
        }
    };
    cycle(); // the block pool grows once
    const std::int32_t bytes = AllocatedBytes();
    const std::int32_t blocks = LiveGlobalBlocks();
    // Memory and live block counts measured after the first pass must not grow over twenty more
    // passes.
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_EQ(AllocatedBytes(), bytes);
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
    EXPECT_THAT(Messages(), IsEmpty());
}

// --- HD tracks ---------------------------------------------------------------

TEST_F(SampleMemoryTest, HdTrackLivesInItsBlockFile)
{
    TrackPtr track = Hd(40000);
    ASSERT_TRUE(track);
    ASSERT_TRUE(track->blockFile);
    // A new track's samples live in a working file; the named file is the
    // project's and is written only by a save.
    const std::string working = track->blockFile->name;
    EXPECT_TRUE(IsWorkFile(working)) << working;
    EXPECT_FALSE(std::filesystem::exists(HdName()));
    EXPECT_EQ(track->storage, kStorageHd);
    // 40000 16-bit samples give 80000 bytes. The working file is sized to the track before
    // anything is written.
    EXPECT_EQ(FileSizeOf(working), 80000);
    ExpectConsistent(track.get());
    // HD block records carry no buffer until a pointer pages them in.
    for (BlockEntry* b : Nodes<BlockEntry>(track->blocks))
        EXPECT_EQ(b->data, nullptr) << "an HD block has no memory of its own";

    ASSERT_EQ(SetSampleSize(track.get(), 100000), 1);
    // The file follows every resize at 2 bytes per sample: 100000 gives 200000 and 30001 gives
    // 60002.
    EXPECT_EQ(FileSizeOf(working), 200000);
    ExpectConsistent(track.get());
    ASSERT_EQ(SetSampleSize(track.get(), 30001), 1);
    EXPECT_EQ(FileSizeOf(working), 60002);
    ExpectConsistent(track.get());
    track.reset();
    EXPECT_FALSE(std::filesystem::exists(working)) << "a working file goes with its track";
}

// A track read from a project's file copies it into a working file on its
// first change: the project's file keeps its bytes.
TEST_F(SampleMemoryTest, HdTrackReadFromAFileWritesAWorkingCopy)
{
    // The samples are written as little-endian 16-bit values, the layout the track reads back.
    const Samples data = Pattern(50000);
    {
        std::ofstream out(HdName(), std::ios::binary);
        for (std::int32_t v : data) {
            const auto bits = static_cast<std::uint16_t>(v);
            out.put(static_cast<char>(bits & 0xFF)).put(static_cast<char>(bits >> 8));
        }
    }
    TrackPtr read = Hd(50000, 16, BlockFileOpen::Read);
    ASSERT_TRUE(read);
    EXPECT_EQ(ReadTrack(read.get()), data);
    // The first write into a track read from a file moves it onto a working copy.
    ASSERT_EQ(WriteTrack(read.get(), {1, 2, 3}, 20000), 3);
    Samples changed = data;
    std::copy_n(Samples{1, 2, 3}.begin(), 3, changed.begin() + 20000);
    EXPECT_EQ(ReadTrack(read.get()), changed);
    EXPECT_TRUE(read->blockFile->working);
    // Opening the named file again shows the original pattern, so the write above did not reach
    // it.
    TrackPtr again = Hd(50000, 16, BlockFileOpen::Read);
    ASSERT_TRUE(again);
    EXPECT_EQ(ReadTrack(again.get()), data) << "the project's file is never written";

    // Create on an existing name starts from silence and does not take that file's bytes.
    TrackPtr fresh = Hd(50000);
    EXPECT_EQ(ReadTrack(fresh.get(), 0, 100), Samples(100, 0)) << "Create starts from silence";
}

TEST_F(SampleMemoryTest, HdTrackInAMissingDirectoryIsNotCreated)
{
    // The directory does not exist, so no work area can be made next to the file.
    const std::string name = TempPath() + "/missing/REC.S0\xC2\xB0";
    EXPECT_EQ(CreateSample(TrackParams(1000, 16, kStorageHd), name.c_str()), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], HasSubstr("Cannot create work area"));
    // A whole number of pools in the free list shows that the block entry taken for the track was
    // given back.
    EXPECT_EQ(gSystemLists->freeBlockEntryCount % kRecordsPerPool, 0);
}

TEST_F(SampleMemoryTest, HdTrackWithATooLongNameIsNotCreated)
{
    // 1100 characters go past the name limit the block file accepts.
    const std::string name = TempPath() + "/" + std::string(1100, 'x');
    EXPECT_EQ(CreateSample(TrackParams(10, 16, kStorageHd), name.c_str()), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], HasSubstr("too long"));
}

// Puts a device that accepts no data under the track's file descriptor,
// as a full or failing disk would.
void BreakDisk(SampleInfo* track)
{
    // Writes to /dev/full fail with ENOSPC. dup2 makes the track's descriptor refer to it, and the
    // extra descriptor is then closed.
    const int full = ::open("/dev/full", O_RDWR);
    ASSERT_GE(full, 0);
    ASSERT_GE(::dup2(full, BlockFileDescriptor(track->blockFile)), 0);
    ::close(full);
}

TEST_F(SampleMemoryTest, HdWriteFailureIsReportedOnceAndKeepsTheRecords)
{
    // 70000 samples make five blocks. Writing all of them fails on every block, yet only one
    // message is logged.
    TrackPtr track = Hd(70000);
    const auto before = Shapes(track.get());
    BreakDisk(track.get());
    WriteTrack(track.get(), Pattern(70000));
    ASSERT_EQ(Messages().size(), 1u) << "one message for the whole failing walk";
    EXPECT_THAT(Messages()[0], HasSubstr("Cannot write HD block file " + std::string(track->blockFile->name)));
    EXPECT_EQ(Shapes(track.get()), before);
    for (BlockEntry* b : Nodes<BlockEntry>(track->blocks))
        EXPECT_EQ(b->data, nullptr);
}

TEST_F(SampleMemoryTest, HdGrowFailureKeepsTheOldLength)
{
    // The grow must extend the file, and the write fails on the broken descriptor, so the length
    // and blocks stay as they were.
    TrackPtr track = Hd(20000);
    const auto before = Shapes(track.get());
    BreakDisk(track.get());
    EXPECT_EQ(SetSampleSize(track.get(), 90000), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], HasSubstr("Cannot write HD block file"));
    EXPECT_EQ(track->length, 20000);
    EXPECT_EQ(Shapes(track.get()), before);
}

} // namespace
