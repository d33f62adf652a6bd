/*
 * Reads and writes a track's samples one block-sized page at a time through a VPointer cursor.
 * CreateVPointer links the pointer into the track's list, finds the block holding the wanted
 * sample, pages it in with PageIn, and sets current inside it. NextPage, PrevPage and Skip move
 * the cursor across block borders. Each move takes the new page before releasing the old one.
 * FreePage and AllocPage release and restore a page while keeping the cursor's offset.
 * FreeVPointer releases the page and the record, and ends the progress bar when the pointer drove
 * it.
 */
#include "core/VPointer.h"

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/BlockFile.h"
#include "core/BlockShare.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"

#include <span>

namespace twr {

// HD blocks are paged through a buffer that all pointers on the block share:
// block->data points at it while any pointer holds the page and
// block->reserved counts those pointers. Sharing keeps two pointers on one
// block (a move within a track) seeing each other's writes, exactly as on a
// RAM track. A write pointer writes the page back when it gives it up.

namespace {

// Byte position of the block in the track's block file, widened to 64 bits before multiplying: a
// block starting at sample 1000 on a 2-byte track lies at byte 2000.
std::int64_t FileOffset(const SampleInfo* track, const BlockEntry* block)
{
    return std::int64_t{block->firstSample} * track->bytesPerSample;
}

// Makes block->data usable for this pointer; false after a message or a failed read, with any
// buffer it allocated released again.
bool PageIn(VPointer* pointer, BlockEntry* block)
{
    if (block->resident) {
        // A writer never changes memory that another track still shows.
        return pointer->accessMode != kAccessWrite || MakeBlockPrivate(pointer->track, block);
    }
    // Another pointer already holds this HD page, so its buffer is shared and one more holder is
    // counted.
    if (block->data) {
        ++block->reserved;
        return true;
    }
    SampleInfo* track = pointer->track;
    auto* buffer = static_cast<std::uint8_t*>(AllocGlobalBlock(block->size));
    if (!buffer) {
        ShowMessage("No memory for HD page");
        return false;
    }
    // The first holder reads the whole block, block->size bytes, from the block file at
    // FileOffset.
    if (!ReadBlockFile(track->blockFile, FileOffset(track, block),
                       std::span(buffer, static_cast<std::size_t>(block->size)))) {
        MyFreeGlobalPtr(buffer);
        return false;
    }
    block->data = buffer;
    block->reserved = 1;
    return true;
}

// Releases the page: each writer that lets go writes the whole buffer back, even while other
// pointers still hold it, and the write result is ignored.
void PageOut(VPointer* pointer, BlockEntry* block)
{
    if (!block || block->resident || !block->data)
        return;
    SampleInfo* track = pointer->track;
    if (pointer->accessMode == kAccessWrite)
        (void)WriteBlockFile(track->blockFile, FileOffset(track, block),
                             std::span<const std::uint8_t>(block->data, static_cast<std::size_t>(block->size)));
    // Only the last holder frees the buffer; reserved is set back to zero so the next PageIn reads
    // the block afresh.
    if (--block->reserved <= 0) {
        MyFreeGlobalPtr(block->data);
        block->data = nullptr;
        block->reserved = 0;
    }
}

// Must follow a successful PageIn, since an HD block no pointer holds has null data.
void StandOn(VPointer* pointer, BlockEntry* block)
{
    pointer->block = block;
    pointer->pageStart = block->data;
    pointer->pageEnd = block->data + block->size;
}

BlockEntry* NextBlock(BlockEntry* block)
{
    return static_cast<BlockEntry*>(NextNode(block));
}

BlockEntry* PreviousBlock(BlockEntry* block)
{
    return static_cast<BlockEntry*>(PrevNode(block));
}

// Walks count samples forward. With 100 samples left on the page and count 250, it crosses two
// borders, taking 100 from each page, and lands 50 samples into the third page.
void Skip(VPointer* pointer, std::int32_t count)
{
    while (count > 0) {
        const auto left = static_cast<std::int32_t>((pointer->pageEnd - pointer->current) / pointer->step);
        if (count < left) {
            pointer->current += static_cast<std::ptrdiff_t>(count) * pointer->step;
            return;
        }
        pointer->current = pointer->pageEnd;
        // A failed NextPage has already stepped current back from pageEnd onto the track's last
        // sample, so the skip stops there.
        if (!NextPage(pointer))
            return;
        count -= left;
    }
}

} // namespace

VPointer* CreateVPointer(SampleInfo* track, std::int32_t index, std::int32_t mode, std::int32_t step)
{
    if (!track || index < 0 || index >= track->length) {
        ShowMessage("Adress-error in CreateVPointer");
        return nullptr;
    }
    auto* pointer = AllocRecord<VPointer>();
    if (!pointer) {
        ShowMessage("No memory for BytePointer !");
        return nullptr;
    }
    pointer->track = track;
    // The pointer is linked and counted before any check that can fail, so the FreeVPointer calls
    // on the failure paths can unlink it and undo the count.
    AddTail(&track->pointers, pointer);
    ++track->pointerCount;
    BlockEntry* block = FindBlockEntry(track, index);
    if (!block) {
        ShowMessage("No BlockEntry for adress in CreateVPointer");
        FreeVPointer(pointer);
        return nullptr;
    }
    pointer->accessMode = mode;
    pointer->step = step;
    pointer->progressOn = 0;
    if (!PageIn(pointer, block)) {
        FreeVPointer(pointer);
        return nullptr;
    }
    StandOn(pointer, block);
    // Byte offset inside the page: with step 2, index 1500 and a block starting at sample 1000,
    // current is pageStart + 1000.
    pointer->current = pointer->pageStart + static_cast<std::ptrdiff_t>(step) * (index - block->firstSample);
    return pointer;
}

VPointer* CreateBytePointer(SampleInfo* track, std::int32_t index, std::int32_t mode)
{
    if (!track || track->bytesPerSample != 1) {
        ShowMessage("Cannot allocate BytePointer for other sample");
        return nullptr;
    }
    return CreateVPointer(track, index, mode, 1);
}

VPointer* CreateShortPointer(SampleInfo* track, std::int32_t index, std::int32_t mode)
{
    if (!track || track->bytesPerSample != 2) {
        ShowMessage("Cannot allocate ShortPointer for other sample");
        return nullptr;
    }
    return CreateVPointer(track, index, mode, 2);
}

void FreeVPointer(VPointer* pointer)
{
    if (!pointer)
        return;
    if (pointer->pageStart)
        FreePage(pointer);
    Remove(pointer);
    --pointer->track->pointerCount;
    // Read before FreeRecord releases the record.
    const bool droveProgress = pointer->progressOn != 0;
    FreeRecord(pointer);
    if (droveProgress)
        EndProgress();
}

std::int32_t AllocPage(VPointer* pointer)
{
    if (!pointer) {
        ShowMessage("No BP in AllocPage");
        return 0;
    }
    if (!pointer->block)
        return 0;
    if (pointer->pageStart)
        return 1;
    if (!PageIn(pointer, pointer->block))
        return 0;
    StandOn(pointer, pointer->block);
    // pageOffset was saved by FreePage, so the pointer resumes on the same sample it left.
    pointer->current = pointer->pageStart + pointer->pageOffset;
    return 1;
}

void FreePage(VPointer* pointer)
{
    if (!pointer) {
        ShowMessage("No BP in FreePage");
        return;
    }
    if (!pointer->pageStart)
        return;
    // Saved so that a later AllocPage puts current back at the same place in the page.
    pointer->pageOffset = static_cast<std::int32_t>(pointer->current - pointer->pageStart);
    PageOut(pointer, pointer->block);
    pointer->pageStart = nullptr;
    pointer->pageEnd = nullptr;
    pointer->current = nullptr;
}

std::int32_t NextPage(VPointer* pointer)
{
    if (!pointer) {
        ShowMessage("No BP in NextPage");
        return 0;
    }
    BlockEntry* next = NextBlock(pointer->block);
    // The new page is taken before the old one is given up, so a failed read
    // leaves the pointer on its last sample as at the end of the track.
    if (!next || !PageIn(pointer, next)) {
        // Walkers call this with current at pageEnd, so one step back is the last sample of the
        // page they keep.
        pointer->current -= pointer->step;
        return 0;
    }
    PageOut(pointer, pointer->block);
    StandOn(pointer, next);
    if (pointer->progressOn)
        DrawPointerProgress(pointer, next->firstSample, next->endSample);
    pointer->current = pointer->pageStart;
    return 1;
}

std::int32_t PrevPage(VPointer* pointer)
{
    if (!pointer) {
        ShowMessage("No BP in PrevPage");
        return 0;
    }
    BlockEntry* previous = PreviousBlock(pointer->block);
    if (!previous || !PageIn(pointer, previous)) {
        // Mirror of NextPage: current was one step before pageStart, so one step forward is the
        // first sample of the page kept.
        pointer->current += pointer->step;
        return 0;
    }
    PageOut(pointer, pointer->block);
    StandOn(pointer, previous);
    if (pointer->progressOn)
        DrawPointerProgress(pointer, previous->firstSample, previous->endSample);
    // The previous page is entered on its last sample, the one just before the sample that was
    // left.
    pointer->current = pointer->pageEnd - pointer->step;
    return 1;
}

void SkipBytes(VPointer* pointer, std::int32_t count)
{
    if (pointer)
        Skip(pointer, count);
}

void SkipShorts(VPointer* pointer, std::int32_t count)
{
    // Skip counts in samples using the pointer's step, so this is the same walk as SkipBytes.
    if (pointer)
        Skip(pointer, count);
}

} // namespace twr
