#pragma once

#include <cstdint>
#include <iterator>

namespace twr {

// Node of an intrusive doubly linked list. Every listed record starts with one
// (records derive from MinNode), so a record pointer and its node pointer are
// the same address.
struct MinNode {
    MinNode* succ;
    MinNode* pred;
};

// List header with two overlapping sentinel nodes: the head sentinel is
// {head, tail} and the tail sentinel is {tail, tailPred}. tail is always null.
// An empty list has head == &tail and tailPred == the header itself.
struct MinList {
    MinNode* head;
    MinNode* tail;
    MinNode* tailPred;

    MinNode* HeadSentinel() { return reinterpret_cast<MinNode*>(&head); }
    MinNode* TailSentinel() { return reinterpret_cast<MinNode*>(&tail); }
    bool IsEmpty() const { return tailPred == reinterpret_cast<const MinNode*>(&head); }
};

void NewList(MinList* list);
void AddHead(MinList* list, MinNode* node);
void AddTail(MinList* list, MinNode* node);
// Unlinks the node from whatever list holds it.
void Remove(MinNode* node);
// Unlink and return the first / last node; null on an empty list.
MinNode* RemHead(MinList* list);
MinNode* RemTail(MinList* list);
// Puts node behind `after`; a null `after` or the header itself makes it the first node.
void Insert(MinList* list, MinNode* node, MinNode* after);

// True when node is a real node (not the tail sentinel).
inline bool IsRealNode(const MinNode* node)
{
    return node && node->succ;
}
// True when node is the last real node of its list.
inline bool IsLastNode(const MinNode* node)
{
    return node->succ && !node->succ->succ;
}

inline MinNode* FirstNode(MinList* list)
{
    return IsRealNode(list->head) ? list->head : nullptr;
}
inline MinNode* LastNode(MinList* list)
{
    return list->IsEmpty() ? nullptr : list->tailPred;
}
// The node behind / before `node`, or null at the end.
inline MinNode* NextNode(MinNode* node)
{
    return IsRealNode(node->succ) ? node->succ : nullptr;
}
inline MinNode* PrevNode(MinNode* node)
{
    return (node->pred && node->pred->pred) ? node->pred : nullptr;
}

// Range over the records of a list, hiding the sentinels:
//   for (BlockEntry* b : Nodes<BlockEntry>(track->blocks)) ...
// The iterator fetches the successor before the body runs, so the body may
// unlink (and free) the current node.
template <class T>
class Nodes {
public:
    explicit Nodes(MinList& list) : m_list(&list) {}

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        Iterator() = default;
        explicit Iterator(MinNode* node) : m_node(node), m_next(node && node->succ ? node->succ : nullptr) {}
        T* operator*() const { return static_cast<T*>(m_node); }
        Iterator& operator++()
        {
            m_node = m_next;
            m_next = (m_node && m_node->succ) ? m_node->succ : nullptr;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return Normal() == other.Normal(); }

    private:
        const MinNode* Normal() const { return (m_node && m_node->succ) ? m_node : nullptr; }
        MinNode* m_node = nullptr;
        MinNode* m_next = nullptr;
    };

    Iterator begin() const { return Iterator(m_list->head); }
    Iterator end() const { return Iterator(); }

private:
    MinList* m_list;
};

// Number of real nodes, counted by walking (the stored counts are the
// authority; this is for checks).
std::int32_t CountNodes(const MinList& list);
// True when every node's pred points at the node before it (the head
// sentinel for the first), the walk ends in the tail sentinel and tailPred
// is the last node: the links of the list agree in both directions.
bool ListLinksIntact(const MinList& list);

} // namespace twr
