/*
 * Checks the counting allocator. MyAlloc refuses a negative size with a fatal-error message,
 * AllocatedBytes follows every allocation and release, and kMemClear zero-fills a record.
 * FailAllocationAfter makes a chosen record or global allocation fail with its message. Each test
 * reads the counter first and expects it back at that value once its blocks are freed.
 */
#include "core/Alloc.h"

#include "core/ShowMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>

using namespace twr;

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class AllocTest : public ::testing::Test {
protected:
    // A failure countdown that a test leaves unused (for example when an ASSERT ends the test
    // early) would otherwise fail allocations in later tests.
    void TearDown() override { ResetAllocationFailures(); }
    MessageCollector messages;
};

TEST_F(AllocTest, NegativeSizeIsRefusedWithAFatalErrorAndCountsNothing)
{
    const std::int32_t before = AllocatedBytes();
    EXPECT_EQ(MyAlloc(-1, kMemClear), nullptr);
    EXPECT_THAT(messages.Texts(), ElementsAre("\n Fatal Error: negative memory-allocation \n"));
    EXPECT_EQ(AllocatedBytes(), before);
}

TEST_F(AllocTest, CounterFollowsAllocationAndRelease)
{
    const std::int32_t before = AllocatedBytes();
    void* a = MyAlloc(100, kMemAny);
    void* b = MyAlloc(70000, kMemAny); // larger than 64 KB: the whole size is handed out
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(b, 1, 70000);
    // The counter grows by the full requested sizes: 100 + 70000 = 70100.
    EXPECT_EQ(AllocatedBytes(), before + 70100);
    // MyFree is given the same size that was allocated, so the counter drops back to its starting
    // value.
    MyFree(a, 100);
    MyFree(b, 70000);
    EXPECT_EQ(AllocatedBytes(), before);
    EXPECT_THAT(messages.Texts(), IsEmpty());
}

TEST_F(AllocTest, ClearFlagZeroFillsTheRecord)
{
    // Dirty a block of the same size first, so the fill is not just fresh memory.
    constexpr std::int32_t kSize = 256;
    auto* dirty = static_cast<unsigned char*>(MyAlloc(kSize, kMemAny));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, kSize);
    MyFree(dirty, kSize);

    auto* record = static_cast<unsigned char*>(MyAlloc(kSize, kMemAny | kMemClear));
    ASSERT_NE(record, nullptr);
    const std::span<unsigned char> bytes(record, kSize);
    EXPECT_TRUE(std::ranges::all_of(bytes, [](unsigned char b) { return b == 0; }));
    MyFree(record, kSize);
}

TEST_F(AllocTest, HeapFailureShowsNoMemoryAndCountsNothing)
{
    const std::int32_t before = AllocatedBytes();
    // With a count of 2, the first record allocation after this call succeeds and the second
    // returns null.
    FailAllocationAfter(AllocKind::Record, 2);
    void* first = MyAlloc(16, kMemAny);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(MyAlloc(16, kMemAny), nullptr);
    EXPECT_THAT(messages.Texts(), ElementsAre("No memory"));
    MyFree(first, 16);
    EXPECT_EQ(AllocatedBytes(), before);
}

TEST_F(AllocTest, GlobalBlockFailureShowsItsText)
{
    const std::int32_t live = LiveGlobalBlocks();
    // A count of 1 fails the very next global allocation. The call at the next allocation succeeds
    // again, so the injected failure happens only once.
    FailAllocationAfter(AllocKind::Global, 1);
    EXPECT_EQ(MyAllocGlobalPtr(2100), nullptr);
    EXPECT_THAT(messages.Texts(), ElementsAre("No global memory in MyAllocGlobalPtr"));

    void* block = MyAllocGlobalPtr(2100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LiveGlobalBlocks(), live + 1);
    MyFreeGlobalPtr(block);
    EXPECT_EQ(LiveGlobalBlocks(), live);
}

} // namespace
