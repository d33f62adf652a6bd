/*
 * Tests an intrusive doubly linked list whose header also serves as the sentinel node at each end.
 * Head and tail form the front sentinel, and tail and tailPred form the back one, with tail null
 * in an intact list. The fixture owns five Item records carrying the values 0 to 4. It reads the
 * list both ways, forward through the Nodes range and backward through LastNode and PrevNode, so
 * every check covers both the succ and the pred links. Cases cover the empty header, removal at
 * the ends and in the middle, Insert at each position, removal during a walk and the link checker.
 */
#include "core/MinList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace twr;

namespace {

// The links live in the MinNode base, so the list stores the Item itself and a static_cast from
// MinNode* recovers it.
struct Item : MinNode {
    int value;
};

class MinListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewList(&list);
        // Each value equals its index, so an expected sequence reads as positions in items.
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            items[static_cast<std::size_t>(i)].value = i;
    }

    std::vector<int> Forward()
    {
        std::vector<int> values;
        for (Item* item : Nodes<Item>(list))
            values.push_back(item->value);
        return values;
    }

    std::vector<int> Backward()
    {
        std::vector<int> values;
        // The walk ends when PrevNode gives null, which happens past the first node, whose pred is
        // the header.
        for (MinNode* node = LastNode(&list); node; node = PrevNode(node))
            values.push_back(static_cast<Item*>(node)->value);
        return values;
    }

    MinList list{};
    std::array<Item, 5> items{};
};

TEST_F(MinListTest, EmptyListHeaderPointsAtItsOwnSentinels)
{
    // Read as nodes, &list is a front sentinel whose succ is head, and &list.tail is a back
    // sentinel whose succ is tail and whose pred is tailPred. An empty list is therefore the two
    // sentinels pointing at each other.
    EXPECT_EQ(list.head, reinterpret_cast<MinNode*>(&list.tail));
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.tailPred, reinterpret_cast<MinNode*>(&list));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(FirstNode(&list), nullptr);
    EXPECT_EQ(CountNodes(list), 0);
}

TEST_F(MinListTest, RemHeadAndRemTailOnAnEmptyListReturnNullAndChangeNothing)
{
    MinList before;
    // A byte copy of the header lets the test show that failed removals, and a full add-and-remove
    // cycle, leave every field exactly as NewList set it.
    std::memcpy(&before, &list, sizeof list);
    EXPECT_EQ(RemHead(&list), nullptr);
    EXPECT_EQ(RemTail(&list), nullptr);
    EXPECT_EQ(std::memcmp(&before, &list, sizeof list), 0);

    // Emptied by removal, the list is the same as a new one.
    AddTail(&list, &items[0]);
    EXPECT_EQ(RemTail(&list), &items[0]);
    EXPECT_EQ(RemHead(&list), nullptr);
    EXPECT_EQ(std::memcmp(&before, &list, sizeof list), 0);
}

TEST_F(MinListTest, NodesLinkToTheHeaderAtBothEnds)
{
    AddTail(&list, &items[1]);
    AddTail(&list, &items[2]);
    AddHead(&list, &items[0]);

    EXPECT_THAT(Forward(), testing::ElementsAre(0, 1, 2));
    EXPECT_THAT(Backward(), testing::ElementsAre(2, 1, 0));
    // The first node's pred and the last node's succ point into the header rather than being null.
    EXPECT_EQ(items[0].pred, reinterpret_cast<MinNode*>(&list));
    EXPECT_EQ(items[2].succ, reinterpret_cast<MinNode*>(&list.tail));
    EXPECT_EQ(list.tailPred, &items[2]);
    EXPECT_TRUE(IsLastNode(&items[2]));
    EXPECT_FALSE(IsLastNode(&items[1]));
    EXPECT_EQ(CountNodes(list), 3);
}

TEST_F(MinListTest, RemHeadAndRemTailTakeTheEnds)
{
    for (Item& item : items)
        AddTail(&list, &item);
    EXPECT_EQ(RemHead(&list), &items[0]);
    EXPECT_EQ(RemTail(&list), &items[4]);
    // Remove needs only the node, since its own pred and succ reach both neighbours, whether those
    // are nodes or the header.
    Remove(&items[2]);
    EXPECT_THAT(Forward(), testing::ElementsAre(1, 3));
    EXPECT_THAT(Backward(), testing::ElementsAre(3, 1));
}

struct InsertCase {
    const char* name;
    int after; // index into the list 0, 1, 2; -1 null; -2 the header itself
    std::vector<int> expected;
};

class MinListInsertTest : public MinListTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(MinListInsertTest, PutsTheNodeBehindAfter)
{
    for (int i = 0; i < 3; ++i)
        AddTail(&list, &items[static_cast<std::size_t>(i)]);
    const InsertCase& c = GetParam();
    // Both -1 and -2 make the new node first, because Insert treats a null after like the header
    // itself.
    MinNode* after = c.after == -1   ? nullptr
                     : c.after == -2 ? reinterpret_cast<MinNode*>(&list)
                                     : &items[static_cast<std::size_t>(c.after)];
    Insert(&list, &items[4], after);
    EXPECT_EQ(Forward(), c.expected);
    // The reversed expectation checks that Insert set the pred links as well as the succ links.
    std::vector<int> reversed(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(Backward(), reversed);
}

// The name generator labels each instance after its case, so a failure shows which position broke.
INSTANTIATE_TEST_SUITE_P(Positions, MinListInsertTest,
                         testing::Values(InsertCase{"NullAfterMakesItFirst", -1, {4, 0, 1, 2}},
                                         InsertCase{"HeaderAsAfterMakesItFirst", -2, {4, 0, 1, 2}},
                                         InsertCase{"BehindFirst", 0, {0, 4, 1, 2}},
                                         InsertCase{"BehindLastMakesItLast", 2, {0, 1, 2, 4}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MinListTest, InsertIntoAnEmptyListBehindTheHeader)
{
    // Inserting behind the header into an empty list must also move tailPred, because the new node
    // is then last as well as first.
    Insert(&list, &items[3], reinterpret_cast<MinNode*>(&list));
    EXPECT_THAT(Forward(), testing::ElementsAre(3));
    EXPECT_EQ(list.tailPred, &items[3]);
}

TEST_F(MinListTest, WalkMayRemoveTheCurrentNode)
{
    for (Item& item : items)
        AddTail(&list, &item);
    // Removing 0, 2 and 4 mid-walk must leave 1 and 3, so the Nodes range keeps advancing after
    // the current node is unlinked.
    for (Item* item : Nodes<Item>(list)) {
        if (item->value % 2 == 0)
            Remove(item);
    }
    EXPECT_THAT(Forward(), testing::ElementsAre(1, 3));
}

TEST_F(MinListTest, LinkCheckFindsEveryBrokenLink)
{
    EXPECT_TRUE(ListLinksIntact(list));
    // Each case breaks one link of a three-node list.
    const struct {
        const char* name;
        void (*breakLink)(MinList& list, std::array<Item, 5>& items);
    } cases[] = {
        {"pred of a middle node", [](MinList&, std::array<Item, 5>& items) { items[1].pred = &items[2]; }},
        {"pred of the first node", [](MinList&, std::array<Item, 5>& items) { items[0].pred = nullptr; }},
        {"tailPred", [](MinList& list, std::array<Item, 5>& items) { list.tailPred = &items[1]; }},
        {"succ skips a node", [](MinList&, std::array<Item, 5>& items) { items[0].succ = &items[2]; }},
        {"succ runs off the list", [](MinList&, std::array<Item, 5>& items) { items[2].succ = nullptr; }},
        {"tail is not null", [](MinList& list, std::array<Item, 5>& items) { list.tail = &items[4]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left a broken list, so the header is reset and the same three items
        // are relinked. The ASSERT stops the loop if the rebuild itself is not intact.
        NewList(&list);
        for (std::size_t i = 0; i < 3; ++i)
            AddTail(&list, &items[i]);
        ASSERT_TRUE(ListLinksIntact(list));
        c.breakLink(list, items);
        EXPECT_FALSE(ListLinksIntact(list));
    }
}

} // namespace
