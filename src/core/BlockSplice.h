#pragma once

#include "core/MinList.h"

#include <cstdint>

namespace twr {

struct SampleInfo;

// Editing a RAM track by rearranging its blocks instead of moving its bytes:
// a deletion unlinks blocks, an insertion links blocks in (new silent ones,
// or ones that share the memory of another track, BlockShare.h), and a copy
// between tracks shares memory. Only the partial blocks at the borders of a
// range are ever copied. Blocks need not be full, so the list is renumbered
// behind every change. None of this touches graphic levels. Only for RAM
// tracks without open pointers (CanSplice). User-interface thread only.

// A run of blocks not (yet) in any track, built by one of the Make… calls.
struct BlockChain {
    MinList blocks;
    std::int32_t count = 0; // records
    std::int32_t samples = 0;
    BlockChain();
    ~BlockChain(); // releases what was not linked into a track
    BlockChain(const BlockChain&) = delete;
    BlockChain& operator=(const BlockChain&) = delete;
};

// True for a RAM track on which no pointer is open.
bool CanSplice(const SampleInfo* track);
// Makes sure a block border lies at index (0 <= index <= length); the
// samples do not change. False after a message when memory runs out.
bool SplitBlockAt(SampleInfo* track, std::int32_t index);
// A chain showing the memory of source [position, position + count) (the
// source gets borders there). False after a message.
bool MakeSharedChain(SampleInfo* source, std::int32_t position, std::int32_t count, BlockChain& chain);
// A chain of count silent samples of the track's width.
bool MakeSilentChain(std::int32_t width, std::int32_t count, BlockChain& chain);
// Links the chain in at index, which must be a block border; the track grows
// by the chain's samples. Cannot fail.
void LinkChain(SampleInfo* track, std::int32_t index, BlockChain& chain);
// Removes the samples [a, b), which must begin and end on block borders.
// Cannot fail.
void UnlinkRange(SampleInfo* track, std::int32_t a, std::int32_t b);
// Joins the blocks on both sides of index into one when they fit, so that
// repeated edits do not leave ever smaller blocks. Nothing when memory runs out.
void JoinBlocksAt(SampleInfo* track, std::int32_t index);
// Replaces destination [destinationPosition, + count) by blocks sharing the
// memory of source [sourcePosition, + count); the count is cut to both
// tracks. Source and destination must differ and have one width. False
// (nothing changed) when memory runs out; no message, the caller copies.
bool ShareSamples(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition,
                  std::int32_t destinationPosition, std::int32_t count);

} // namespace twr
