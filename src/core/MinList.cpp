/*
 * Links and unlinks intrusive list nodes by rewiring pointers only; nothing here allocates or
 * frees, so the nodes stay owned by the caller. Because both sentinels live in the header, every
 * real node has a non-null succ and pred. Remove therefore needs neither the list nor special
 * cases at the ends. A null succ identifies the tail sentinel. The two check helpers only walk
 * forward and never touch stored counts.
 */
#include "core/MinList.h"

namespace twr {

void NewList(MinList* list)
{
    // This is exactly the empty state that IsEmpty tests.
    list->head = list->TailSentinel();
    list->tail = nullptr;
    list->tailPred = list->HeadSentinel();
}

void AddHead(MinList* list, MinNode* node)
{
    MinNode* first = list->head;
    node->succ = first;
    node->pred = list->HeadSentinel();
    // On an empty list, first is the tail sentinel, whose pred field is tailPred. So this line
    // also makes node the last node.
    first->pred = node;
    list->head = node;
}

void AddTail(MinList* list, MinNode* node)
{
    MinNode* last = list->tailPred;
    node->succ = list->TailSentinel();
    node->pred = last;
    // On an empty list, last is the head sentinel, whose succ field is head. So this line also
    // makes node the first node.
    last->succ = node;
    list->tailPred = node;
}

void Remove(MinNode* node)
{
    // The node's own succ and pred are left unchanged.
    node->pred->succ = node->succ;
    node->succ->pred = node->pred;
}

MinNode* RemHead(MinList* list)
{
    MinNode* first = list->head;
    // On an empty list, head is the tail sentinel, whose succ (tail) is null.
    if (!first->succ)
        return nullptr;
    Remove(first);
    return first;
}

MinNode* RemTail(MinList* list)
{
    if (list->IsEmpty())
        return nullptr;
    MinNode* last = list->tailPred;
    Remove(last);
    return last;
}

void Insert(MinList* list, MinNode* node, MinNode* after)
{
    // The header's address is also the head sentinel's, since head is its first member, so both
    // forms are accepted.
    if (!after || after == list->HeadSentinel() || after == reinterpret_cast<MinNode*>(list)) {
        AddHead(list, node);
        return;
    }
    node->succ = after->succ;
    node->pred = after;
    after->succ->pred = node;
    after->succ = node;
}

bool ListLinksIntact(const MinList& list)
{
    // The shared tail field of the two sentinels must stay null.
    if (list.tail != nullptr)
        return false;
    const auto* headSentinel = reinterpret_cast<const MinNode*>(&list.head);
    const auto* tailSentinel = reinterpret_cast<const MinNode*>(&list.tail);
    const MinNode* before = headSentinel;
    for (const MinNode* node = list.head; node != tailSentinel; node = node->succ) {
        // A null node means the forward chain broke before it reached the tail sentinel.
        if (!node || node->pred != before)
            return false;
        before = node;
    }
    return list.tailPred == before;
}

std::int32_t CountNodes(const MinList& list)
{
    std::int32_t n = 0;
    // Stops at the tail sentinel, whose succ is null. An empty list counts 0.
    for (const MinNode* node = list.head; node && node->succ; node = node->succ)
        ++n;
    return n;
}

} // namespace twr
