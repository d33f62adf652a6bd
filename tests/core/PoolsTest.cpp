/*
 * Tests the record pools behind AllocBlockEntry and CreatePlayListEntry. Each pool is one global
 * block holding kRecordsPerPool records, a new pool opens when the free list runs dry, and freed
 * records go back on a free list kept in gSystemLists. The fixture creates the system lists before
 * each test and destroys them after. It then compares AllocatedBytes and LiveGlobalBlocks with
 * their earlier values, so every test must free each record it took. FailAllocationAfter injects
 * failures to check that a failed pool build shows its messages and keeps nothing.
 */
#include "core/Pools.h"

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace twr;

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class PoolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before CreateSystemLists, so the lists' own record and pools count as leaks unless
        // DestroySystemLists releases them.
        m_bytes = AllocatedBytes();
        m_blocks = LiveGlobalBlocks();
        ASSERT_TRUE(CreateSystemLists());
    }
    void TearDown() override
    {
        // Clears any failure a test left armed before the lists are torn down and the counters
        // compared.
        ResetAllocationFailures();
        DestroySystemLists();
        EXPECT_EQ(AllocatedBytes(), m_bytes) << "records leaked";
        EXPECT_EQ(LiveGlobalBlocks(), m_blocks) << "pool blocks leaked";
    }

    // Steps index nodes along a pool list and returns null when the list is shorter.
    static PoolInfo* Pool(MinList& pools, int index)
    {
        MinNode* node = FirstNode(&pools);
        for (int i = 0; i < index && node; ++i)
            node = NextNode(node);
        return static_cast<PoolInfo*>(node);
    }

    // Valid only between SetUp and TearDown, while gSystemLists points at live lists.
    SystemLists& lists() { return *gSystemLists; }
    MessageCollector messages;

private:
    std::int32_t m_bytes = 0;
    std::int32_t m_blocks = 0;
};

TEST_F(PoolsTest, FiftyOneBlockEntriesNeedTwoPoolsAndTheLastOpensTheSecond)
{
    std::vector<BlockEntry*> entries;
    // The counts below fix kRecordsPerPool at 50. Two pools hold 100 records, 51 are taken and 49
    // stay free, and the 51st record is the first one of the second pool.
    for (int i = 0; i < 51; ++i)
        entries.push_back(AllocBlockEntry());

    EXPECT_EQ(lists().blockPoolCount, 2);
    EXPECT_EQ(CountNodes(lists().blockPools), 2);
    PoolInfo* first = Pool(lists().blockPools, 0);
    PoolInfo* second = Pool(lists().blockPools, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->memoryEnd - first->memory, static_cast<std::ptrdiff_t>(sizeof(BlockEntry) * kRecordsPerPool));
    // A fresh pool hands out its records in address order.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(entries[static_cast<std::size_t>(i)]),
                  first->memory + i * sizeof(BlockEntry));
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(entries[50]), second->memory);
    EXPECT_EQ(lists().freeBlockEntryCount, 49);

    // Freeing puts all 100 records on the free list but keeps both pools until DestroySystemLists
    // in TearDown releases them.
    for (BlockEntry* entry : entries)
        FreeBlockEntry(entry);
    EXPECT_EQ(lists().freeBlockEntryCount, 100);
    EXPECT_EQ(CountNodes(lists().freeBlockEntries), 100);
    EXPECT_THAT(messages.Texts(), IsEmpty());
}

TEST_F(PoolsTest, TheLastRecordFreedIsTheFirstHandedOut)
{
    BlockEntry* a = AllocBlockEntry();
    BlockEntry* b = AllocBlockEntry();
    FreeBlockEntry(a);
    FreeBlockEntry(b);
    // The free list is last in, first out: b was freed last, so it comes back first, then a.
    EXPECT_EQ(AllocBlockEntry(), b);
    EXPECT_EQ(AllocBlockEntry(), a);
    FreeBlockEntry(a);
    FreeBlockEntry(b);

    PlayListEntry* p = CreatePlayListEntry();
    PlayListEntry* q = CreatePlayListEntry();
    FreePlayListEntry(q);
    FreePlayListEntry(p);
    EXPECT_EQ(CreatePlayListEntry(), p);
    // Because q's record is reused, the play list entries never needed a second pool.
    EXPECT_EQ(lists().playListPoolCount, 1);
    FreePlayListEntry(p);
}

TEST_F(PoolsTest, FreeingNullOnlyShowsAMessage)
{
    // A null record only shows a message naming the function and leaves every free list empty.
    FreeBlockEntry(nullptr);
    FreePlayListEntry(nullptr);
    EXPECT_THAT(messages.Texts(),
                ElementsAre("FreeBlockEntry.c: No BlockEntry", "FreePlayListEntry.c: No PlayListEntry"));
    EXPECT_EQ(lists().freeBlockEntryCount, 0);
    EXPECT_EQ(lists().freePlayListEntryCount, 0);
    EXPECT_TRUE(lists().freeBlockEntries.IsEmpty());
}

TEST_F(PoolsTest, CreatePlayListEntrySetsItsInitialValuesOverOldContents)
{
    PlayListEntry* used = CreatePlayListEntry();
    ASSERT_NE(used, nullptr);
    // Fills everything after the MinNode links with 0x5A while sparing the links the free list
    // uses. The checks below then show that CreatePlayListEntry sets each field itself rather than
    // relying on zeroed memory.
    std::memset(reinterpret_cast<char*>(used) + sizeof(MinNode), 0x5A, sizeof(PlayListEntry) - sizeof(MinNode));
    FreePlayListEntry(used);

    PlayListEntry* entry = CreatePlayListEntry();
    ASSERT_EQ(entry, used);
    // Bounds start at -30000 and 30000, volume at 65535 and the background colour at 0x00FFFFFF.
    // The other checked fields start at zero or null.
    EXPECT_EQ(entry->lowerBound, -30000);
    EXPECT_EQ(entry->upperBound, 30000);
    EXPECT_EQ(entry->colour, 0u);
    EXPECT_EQ(entry->backgroundColour, 0x00FFFFFFu);
    EXPECT_EQ(entry->flags, 0u);
    EXPECT_EQ(entry->group, 0);
    EXPECT_EQ(entry->previousGroup, 0);
    EXPECT_EQ(entry->fadeIn, 0);
    EXPECT_EQ(entry->fadeOut, 0);
    EXPECT_EQ(entry->volume, 65535);
    // A stored range or cursor must not carry a stale source into FreePlayListEntryList.
    EXPECT_EQ(entry->sourceTrack, nullptr);
    EXPECT_EQ(entry->sourceProject, nullptr);
    FreePlayListEntry(entry);
}

TEST_F(PoolsTest, FreeingAListReturnsEveryEntryAndDropsTheTrackUses)
{
    SampleInfo track{};
    track.useCount = 2;
    MinList objects;
    NewList(&objects);
    for (int i = 0; i < 3; ++i) {
        PlayListEntry* entry = CreatePlayListEntry();
        ASSERT_NE(entry, nullptr);
        // useCount is set by hand to 2, matching the two entries pointing at track.
        // FreePlayListEntryList must drop one use per entry that has a source, and skip the null
        // one.
        entry->sourceTrack = i < 2 ? &track : nullptr; // the third is a stored range
        AddTail(&objects, entry);
    }
    FreePlayListEntryList(&objects);
    EXPECT_TRUE(objects.IsEmpty());
    EXPECT_EQ(track.useCount, 0);
    // All 50 records of the single pool are free again once the three are back.
    EXPECT_EQ(lists().freePlayListEntryCount, kRecordsPerPool);

    MinList blocks;
    NewList(&blocks);
    for (int i = 0; i < 3; ++i)
        AddTail(&blocks, AllocBlockEntry());
    FreeBlockEntryList(&blocks);
    EXPECT_TRUE(blocks.IsEmpty());
    EXPECT_EQ(lists().freeBlockEntryCount, kRecordsPerPool);
}

struct PoolFailureCase {
    const char* name;
    // playList picks which allocator to call, failing is the allocation kind made to fail, and
    // messages is the exact text sequence expected, trailing spaces included.
    bool playList;
    AllocKind failing;
    std::vector<std::string> messages;
};

class PoolFailureTest : public PoolsTest, public ::testing::WithParamInterface<PoolFailureCase> {};

TEST_P(PoolFailureTest, ShowsWhatFailedAndKeepsNoHalfPool)
{
    const PoolFailureCase& c = GetParam();
    const std::int32_t bytes = AllocatedBytes();
    // Arms a failure of the case's kind, which the cases use to fail either the pool's info record
    // or its memory block.
    FailAllocationAfter(c.failing, 1);
    if (c.playList)
        EXPECT_EQ(CreatePlayListEntry(), nullptr);
    else
        EXPECT_EQ(AllocBlockEntry(), nullptr);
    EXPECT_EQ(messages.Texts(), c.messages);
    // Unchanged bytes, no pools and empty free lists mean nothing allocated before the failure was
    // kept.
    EXPECT_EQ(AllocatedBytes(), bytes);
    EXPECT_EQ(lists().blockPoolCount + lists().playListPoolCount, 0);
    EXPECT_TRUE(lists().freeBlockEntries.IsEmpty());
    EXPECT_TRUE(lists().freePlayListEntries.IsEmpty());

    // The next request succeeds once memory is back.
    messages.Clear();
    if (c.playList) {
        PlayListEntry* entry = CreatePlayListEntry();
        EXPECT_NE(entry, nullptr);
        FreePlayListEntry(entry);
    }
    else {
        BlockEntry* entry = AllocBlockEntry();
        EXPECT_NE(entry, nullptr);
        FreeBlockEntry(entry);
    }
    EXPECT_THAT(messages.Texts(), IsEmpty());
}

// Each expected list starts with the allocator's own message, then the pool builder's. Play list
// failures add a third message from CreatePlayListEntry.
INSTANTIATE_TEST_SUITE_P(
    Pools, PoolFailureTest,
    testing::Values(PoolFailureCase{"BlockInfo", false, AllocKind::Record, {"No memory", "No memory for poolinfo"}},
                    PoolFailureCase{"BlockMemory",
                                    false,
                                    AllocKind::Global,
                                    {"No global memory in MyAllocGlobalPtr", "No memory for poolmemory"}},
                    PoolFailureCase{
                        "PlayListInfo",
                        true,
                        AllocKind::Record,
                        {"No memory", "No memory for PLPoolInfo ", "No Createplpool in CreatePlayListEntry"}},
                    PoolFailureCase{"PlayListMemory",
                                    true,
                                    AllocKind::Global,
                                    {"No global memory in MyAllocGlobalPtr", "No memory for PLPoolMemory ",
                                     "No Createplpool in CreatePlayListEntry"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Runs outside the fixture, so it creates and destroys the lists itself. A second
// CreateSystemLists must reuse the existing record and keep the one pool with its handed-out
// entry.
TEST(SystemListsTest, ASecondCreateKeepsTheRecordAndItsPools)
{
    ASSERT_TRUE(CreateSystemLists());
    SystemLists* first = gSystemLists;
    BlockEntry* entry = AllocBlockEntry();
    ASSERT_TRUE(CreateSystemLists());
    EXPECT_EQ(gSystemLists, first);
    EXPECT_EQ(gSystemLists->blockPoolCount, 1);
    FreeBlockEntry(entry);
    DestroySystemLists();
    // The entry is freed before DestroySystemLists, and the global pointer is null afterwards.
    EXPECT_EQ(gSystemLists, nullptr);
}

} // namespace
