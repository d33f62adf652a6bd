/*
 * Swaps the sample data of two tracks by moving block nodes through a temporary list, then
 * swapping their counts, lengths and block files.
 */
#include "core/TrackExchange.h"

#include "core/MinList.h"
#include "core/SampleInfo.h"

#include <cassert>
#include <utility>

namespace twr {

namespace {

// Moves every node of from behind the nodes of to.
void MoveNodes(MinList* from, MinList* to)
{
    while (MinNode* node = RemHead(from))
        AddTail(to, node);
}

} // namespace

void ExchangeTrackSamples(SampleInfo* a, SampleInfo* b)
{
    assert(a->bytesPerSample == b->bytesPerSample && a->storage == b->storage);
    assert(a->pointerCount == 0 && b->pointerCount == 0);
    MinList held;
    NewList(&held);
    // Three moves through held, like a swap through a temporary; AddTail keeps each list's block
    // order.
    MoveNodes(&a->blocks, &held);
    MoveNodes(&b->blocks, &a->blocks);
    MoveNodes(&held, &b->blocks);
    std::swap(a->blockCount, b->blockCount);
    std::swap(a->length, b->length);
    std::swap(a->blockFile, b->blockFile);
}

} // namespace twr
