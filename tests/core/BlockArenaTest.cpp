#include "core/BlockArena.h"
#include "core/Alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

using namespace twr;

namespace {

bool AllZero(const void* block, std::size_t bytes)
{
    const auto* p = static_cast<const std::uint8_t*>(block);
    return std::all_of(p, p + bytes, [](std::uint8_t b) { return b == 0; });
}

// More blocks than one chunk holds, so chunks are made, filled, emptied and
// given back; zeroed blocks must be zero whether fresh or reused.
TEST(BlockArena, ZeroedBlocksAreZeroWhetherFreshOrReusedAndAllGoBack)
{
    const std::int32_t liveBefore = LiveGlobalBlocks();
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) {
        void* block = AllocZeroedGlobalBlock(kArenaBlockSize);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AllZero(block, kArenaBlockSize)) << i;
        std::memset(block, 0xA5, kArenaBlockSize);
        blocks.push_back(block);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(LiveGlobalBlocks(), liveBefore + 200);

    // Every other block back, then taken again: the dirty memory comes back
    // cleared when zero is asked for.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        MyFreeGlobalPtr(blocks[i]);
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i] = AllocZeroedGlobalBlock(kArenaBlockSize);
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_TRUE(AllZero(blocks[i], kArenaBlockSize)) << i;
    }
    for (void* block : blocks)
        MyFreeGlobalPtr(block);
    EXPECT_EQ(LiveGlobalBlocks(), liveBefore);
}

TEST(BlockArena, OtherSizesAndForeignPointersStayOnTheHeap)
{
    const std::int32_t liveBefore = LiveGlobalBlocks();
    void* small = AllocZeroedGlobalBlock(1000);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(AllZero(small, 1000));
    EXPECT_FALSE(ArenaFreeBlock(small));
    MyFreeGlobalPtr(small);
    int onStack = 0;
    EXPECT_FALSE(ArenaFreeBlock(&onStack));
    EXPECT_EQ(LiveGlobalBlocks(), liveBefore);
}

TEST(BlockArena, InjectedFailureReachesArenaBlocksToo)
{
    FailAllocationAfter(AllocKind::Global, 1);
    EXPECT_EQ(AllocGlobalBlock(kArenaBlockSize), nullptr);
    ResetAllocationFailures();
}

} // namespace
