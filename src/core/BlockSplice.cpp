/*
 * Edits RAM tracks by rearranging block records, not bytes. SplitBlockAt puts a border at a sample
 * index. MakeSharedChain and MakeSilentChain build detached chains of records, and LinkChain and
 * UnlinkRange splice them in or cut ranges out. JoinBlocksAt then merges small neighbours. After
 * each list change, Renumber recomputes every block's sample and byte positions and the track
 * length, because blocks need not be full. ShareSamples runs the whole sequence, and a BlockChain
 * owns its records until they are linked.
 */
#include "core/BlockSplice.h"

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/BlockShare.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"

#include <algorithm>
#include <cstring>

namespace twr {

namespace {

BlockEntry* NewRecord(const char* noEntryText)
{
    BlockEntry* block = AllocBlockEntry();
    if (!block) {
        ShowMessage(noEntryText);
        return nullptr;
    }
    // Zeroes every field behind the MinNode links, so a fresh record holds no memory, size or
    // positions.
    std::memset(static_cast<void*>(&block->data), 0, sizeof(BlockEntry) - sizeof(MinNode));
    return block;
}

void ReleaseRecord(BlockEntry* block)
{
    // The memory use is dropped before the record leaves the list and goes back to the pool.
    ReleaseBlockData(block);
    Remove(block);
    FreeBlockEntry(block);
}

// Gives every block from `from` (a block or the list header) on its sample
// and byte positions again.
void Renumber(SampleInfo* track, MinNode* from)
{
    const std::int32_t width = track->bytesPerSample;
    // Counting starts from the predecessor's endSample, or from 0 when renumbering starts at the
    // list header.
    std::int32_t position = 0;
    MinNode* node = from;
    if (node == track->blocks.HeadSentinel())
        node = track->blocks.head;
    else if (auto* before = static_cast<BlockEntry*>(PrevNode(node)))
        position = before->endSample;
    for (; IsRealNode(node); node = node->succ) {
        auto* block = static_cast<BlockEntry*>(node);
        block->firstSample = position;
        block->firstByte = static_cast<std::int64_t>(position) * width;
        // With width 2 and blocks of 6 and 4 bytes, the blocks get samples 0..3 and 3..5, and the
        // track length becomes 5.
        position += block->size / width;
        block->endSample = position;
        block->endByte = static_cast<std::int64_t>(position) * width;
    }
    track->length = position;
}

// The block ending at index (a border), or the list header for index 0.
MinNode* BlockBefore(SampleInfo* track, std::int32_t index)
{
    // Index 0 and below map to the header, so callers can insert in front of the first block.
    if (index <= 0)
        return track->blocks.HeadSentinel();
    if (BlockEntry* block = FindBlockEntry(track, index - 1))
        return block;
    // Past the blocks: behind the last one, or at the head of an empty list.
    MinNode* last = LastNode(&track->blocks);
    return last ? last : track->blocks.HeadSentinel();
}

} // namespace

BlockChain::BlockChain()
{
    NewList(&blocks);
}

BlockChain::~BlockChain()
{
    while (MinNode* node = FirstNode(&blocks))
        ReleaseRecord(static_cast<BlockEntry*>(node));
}

bool CanSplice(const SampleInfo* track)
{
    return track && track->storage == kStorageRam && track->pointerCount == 0 && track->bytesPerSample > 0;
}

bool SplitBlockAt(SampleInfo* track, std::int32_t index)
{
    // The ends of a track are borders already (no walk to find that out).
    if (index <= 0 || index >= track->length)
        return true;
    BlockEntry* block = FindBlockEntry(track, index);
    // An index that already starts a block is a border; nothing is split.
    if (!block || block->firstSample == index || index <= 0)
        return true;
    const std::int32_t width = track->bytesPerSample;
    // For a block at firstSample 100, index 130 and width 4, the head keeps 120 bytes and a tail
    // of 280 bytes is copied out.
    const std::int32_t headBytes = (index - block->firstSample) * width;
    const std::int32_t tailBytes = block->size - headBytes;
    BlockEntry* tail = NewRecord("No BlockEntry in SetSampleSizeAdd");
    if (!tail)
        return false;
    tail->data = static_cast<std::uint8_t*>(AllocGlobalBlock(tailBytes));
    if (!tail->data) {
        // The new record is not linked yet and holds no memory, so it goes straight back to the
        // pool.
        FreeBlockEntry(tail);
        ShowMessage("No global memory");
        return false;
    }
    std::memcpy(tail->data, block->data + headBytes, static_cast<std::size_t>(tailBytes));
    tail->memoryHandle = 1;
    tail->resident = 1;
    tail->size = tailBytes;
    // The head keeps its memory and shows only its first part; memory shared
    // with other tracks is not written.
    block->size = headBytes;
    Insert(&track->blocks, tail, block);
    ++track->blockCount;
    // Renumbering from the head block gives the tail its positions and keeps the track length
    // unchanged.
    Renumber(track, block);
    return true;
}

bool MakeSharedChain(SampleInfo* source, std::int32_t position, std::int32_t count, BlockChain& chain)
{
    if (count <= 0)
        return true;
    // Borders at both ends let whole source blocks cover the range, so no bytes are copied here.
    if (!SplitBlockAt(source, position) || !SplitBlockAt(source, position + count))
        return false;
    const std::int32_t end = position + count;
    // If a record runs out midway, the chain keeps the records made so far, and its destructor
    // releases them.
    for (BlockEntry* block = FindBlockEntry(source, position); block && block->firstSample < end;
         block = static_cast<BlockEntry*>(NextNode(block))) {
        BlockEntry* copy = NewRecord("No BlockEntry in SetSampleSizeAdd");
        if (!copy)
            return false;
        // Each copy adds one use to the source block's memory, so neither side frees it while the
        // other still shows it.
        ShareBlockMemory(block, copy);
        AddTail(&chain.blocks, copy);
        ++chain.count;
        chain.samples += block->endSample - block->firstSample;
    }
    return true;
}

bool MakeSilentChain(std::int32_t width, std::int32_t count, BlockChain& chain)
{
    // The product is taken in 64 bits so that a large count times width does not overflow.
    std::int64_t bytesLeft = std::int64_t{count} * width;
    while (bytesLeft > 0) {
        // Each block holds at most kBlockSizeLimit zeroed bytes; the last block takes the
        // remainder.
        const auto chunk = static_cast<std::int32_t>(std::min<std::int64_t>(bytesLeft, kBlockSizeLimit));
        BlockEntry* block = NewRecord("No BlockEntry in SetSampleSizeAdd");
        if (!block)
            return false;
        block->data = static_cast<std::uint8_t*>(AllocZeroedGlobalBlock(chunk));
        if (!block->data) {
            FreeBlockEntry(block);
            ShowMessage("No global memory");
            return false;
        }
        block->memoryHandle = 1;
        block->resident = 1;
        block->size = chunk;
        AddTail(&chain.blocks, block);
        ++chain.count;
        chain.samples += chunk / width;
        bytesLeft -= chunk;
    }
    return true;
}

void LinkChain(SampleInfo* track, std::int32_t index, BlockChain& chain)
{
    if (chain.count == 0)
        return;
    MinNode* after = BlockBefore(track, index);
    // The whole chain goes in at once, between `after` and its successor.
    MinNode* first = chain.blocks.head;
    MinNode* last = chain.blocks.tailPred;
    // The successor may be the tail sentinel, so the chain can also go behind the last block.
    MinNode* behind = after->succ;
    first->pred = after;
    last->succ = behind;
    behind->pred = last;
    after->succ = first;
    // The emptied chain makes its destructor release nothing that now belongs to the track.
    NewList(&chain.blocks);
    track->blockCount += chain.count;
    chain.count = 0;
    chain.samples = 0;
    Renumber(track, first);
}

void UnlinkRange(SampleInfo* track, std::int32_t a, std::int32_t b)
{
    if (b <= a)
        return;
    MinNode* before = BlockBefore(track, a);
    MinNode* node = before == track->blocks.HeadSentinel() ? track->blocks.head : before->succ;
    // Removal stops at the first block starting at b, so b must lie on a border or too much is
    // removed.
    while (IsRealNode(node) && static_cast<BlockEntry*>(node)->firstSample < b) {
        MinNode* next = node->succ;
        ReleaseRecord(static_cast<BlockEntry*>(node));
        --track->blockCount;
        node = next;
    }
    // Renumbering from the block before a pulls every later block back by the removed samples.
    Renumber(track, before);
}

void JoinBlocksAt(SampleInfo* track, std::int32_t index)
{
    if (index <= 0 || index >= track->length)
        return;
    BlockEntry* right = FindBlockEntry(track, index);
    if (!right || right->firstSample != index)
        return;
    auto* left = static_cast<BlockEntry*>(PrevNode(right));
    // A merge that would exceed kBlockSizeLimit is skipped and the border stays.
    if (!left || left->size + right->size > kBlockSizeLimit)
        return;
    auto* memory = static_cast<std::uint8_t*>(AllocGlobalBlock(left->size + right->size));
    // Without memory the border simply stays; the samples are correct either way.
    if (!memory)
        return;
    std::memcpy(memory, left->data, static_cast<std::size_t>(left->size));
    std::memcpy(memory + left->size, right->data, static_cast<std::size_t>(right->size));
    const std::int32_t size = left->size + right->size;
    // The left block's own use of its old memory is dropped before it takes the merged copy; the
    // right block's use goes with its record.
    ReleaseBlockData(left);
    left->data = memory;
    left->memoryHandle = 1;
    left->size = size;
    ReleaseRecord(right);
    --track->blockCount;
    Renumber(track, left);
}

bool ShareSamples(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition,
                  std::int32_t destinationPosition, std::int32_t count)
{
    // The count is cut to both tracks: with source length 1000, sourcePosition 900 and count 500,
    // only 100 samples are shared.
    count = std::min({count, source->length - sourcePosition, destination->length - destinationPosition});
    if (source == destination || count <= 0 || sourcePosition < 0 || destinationPosition < 0 ||
        source->bytesPerSample != destination->bytesPerSample)
        return false;
    // Splitting fails only for lack of memory and changes no sample, so a
    // failure leaves both tracks as they were; the caller then copies.
    MessageCollector quiet;
    // The chain is declared after the collector, so on failure its records are released while
    // messages are still held back.
    BlockChain chain;
    if (!MakeSharedChain(source, sourcePosition, count, chain) || !SplitBlockAt(destination, destinationPosition) ||
        !SplitBlockAt(destination, destinationPosition + count))
        return false;
    // The destination range is cut out before the chain goes in at the same index, and both
    // borders are then joined where they fit.
    UnlinkRange(destination, destinationPosition, destinationPosition + count);
    LinkChain(destination, destinationPosition, chain);
    JoinBlocksAt(destination, destinationPosition);
    JoinBlocksAt(destination, destinationPosition + count);
    return true;
}

} // namespace twr
