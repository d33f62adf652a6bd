/*
 * Creates, resizes and frees tracks whose samples live in a list of block records. Each record
 * covers a half-open sample range [firstSample, endSample) and the matching bytes. RAM tracks own
 * zeroed memory per block, while HD tracks keep records that describe regions of a block file
 * sized to match. Growing goes through AppendBlocks, and cutting through FindBlockEntry and
 * ReleaseBlocksBehind; a failed grow puts back the earlier length and blocks. A track's graphic
 * levels form a chain through its graphic pointer, resized and freed together with it.
 */
#include "core/SampleInfo.h"

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/BlockFile.h"
#include "core/BlockShare.h"
#include "core/Pools.h"
#include "core/ShowMessage.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <sys/stat.h>

namespace twr {

namespace {

// Block records keep byte positions in 32 bits, so no track may hold more bytes.
constexpr std::int64_t kMaxTrackBytes = std::numeric_limits<std::int32_t>::max();

bool ValidBits(std::int32_t bits)
{
    // BytesPerSample gives 0 above 24 bits, so the valid depths are 1..24.
    return bits >= 1 && BytesPerSample(bits) != 0;
}

// Gives a block's memory back: the RAM block itself, or an HD page buffer
// that is still held.
void ReleaseBlockMemory(BlockEntry* block)
{
    if (block->resident) {
        ReleaseBlockData(block); // the memory may still serve other tracks
        return;
    }
    if (block->data)
        MyFreeGlobalPtr(block->data);
    // Clearing the fields means a second release of the same record finds no data to free.
    block->data = nullptr;
    block->memoryHandle = 0;
    block->reserved = 0;
}

void ReleaseBlock(SampleInfo* track, BlockEntry* block)
{
    // The count drops with each record, since ReleaseBlocksBehind and FindBlockEntry use
    // blockCount as a bound.
    ReleaseBlockMemory(block);
    Remove(block);
    FreeBlockEntry(block);
    --track->blockCount;
}

// Releases the blocks behind `keep` (a block of the track or the list header).
void ReleaseBlocksBehind(SampleInfo* track, MinNode* keep)
{
    // Pops from the tail until keep is last; passing the list header as keep empties the list.
    while (track->blockCount > 0) {
        MinNode* last = LastNode(&track->blocks);
        if (!last || last == keep)
            break;
        ReleaseBlock(track, static_cast<BlockEntry*>(last));
    }
}

// Appends blocks of at most kBlockSizeLimit bytes until the track holds
// newLength samples: RAM blocks get zeroed memory, HD blocks only describe
// their region of the block file. On failure every block appended here is
// released again and the track is as before.
bool AppendBlocks(SampleInfo* track, std::int32_t newLength, const char* noEntryText)
{
    const std::int32_t width = track->bytesPerSample;
    // Checked in 64 bits before any block is added, so an oversized request changes nothing.
    if (static_cast<std::int64_t>(newLength) * width > kMaxTrackBytes) {
        ShowMessage("No global memory");
        return false;
    }
    // Remembers the tail before growing (the header for an empty list), so a failure can cut back
    // exactly to it.
    MinNode* oldLast = track->blockCount > 0 ? LastNode(&track->blocks) : track->blocks.HeadSentinel();
    const std::int32_t oldLength = track->length;
    // Only the missing samples get blocks; existing blocks are never widened.
    std::int32_t bytesLeft = width * (newLength - track->length);
    std::int32_t position = track->length;
    while (bytesLeft > 0) {
        BlockEntry* block = AllocBlockEntry();
        if (!block) {
            ShowMessage(noEntryText);
            ReleaseBlocksBehind(track, oldLast);
            track->length = oldLength;
            return false;
        }
        block->data = nullptr;
        block->memoryHandle = 0;
        block->size = 0;
        block->reserved = 0;
        block->resident = 0;
        // The record joins the list before memory is taken, so the rollback releases it along with
        // the others.
        AddTail(&track->blocks, block);
        ++track->blockCount;
        const std::int32_t chunk = std::min(bytesLeft, kBlockSizeLimit);
        if (track->storage != kStorageHd) {
            // New samples are silence, never the leftovers of freed memory.
            block->data = static_cast<std::uint8_t*>(AllocZeroedGlobalBlock(chunk));
            if (!block->data) {
                ShowMessage("No global memory");
                ReleaseBlocksBehind(track, oldLast);
                track->length = oldLength;
                return false;
            }
            block->memoryHandle = 1;
            block->resident = 1;
        }
        // Example: with width 2, a chunk of 1000 bytes at position 0 covers samples 0..499 and
        // bytes 0..999, so the next block starts at 500.
        const std::int32_t samples = chunk / width;
        block->size = chunk;
        block->firstSample = position;
        block->firstByte = std::int64_t{width} * position;
        position += samples;
        block->endSample = position;
        block->endByte = std::int64_t{width} * position;
        track->length += samples;
        bytesLeft -= chunk;
    }
    track->length = newLength;
    return true;
}

std::int64_t FileSize(const BlockFile* file)
{
    struct stat info {};
    // A failed fstat gives -1, which callers treat as a file too short.
    if (::fstat(BlockFileDescriptor(file), &info) != 0)
        return -1;
    return info.st_size;
}

// A file opened for reading is never grown: a short one is damaged. Returns
// true (the failure) after the message.
bool ShowShortBlockFile(const SampleInfo* track, std::int64_t bytes)
{
    ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", track->blockFile->name,
                 static_cast<long>(bytes), static_cast<long>(FileSize(track->blockFile)));
    // Returning true lets CreateSample's condition chain fail right after the message.
    return true;
}

std::string BlockFileName(const char* directory, const char* projectName, char letter, std::int32_t track)
{
    std::string out = directory ? directory : "";
    if (!out.empty() && out.back() != '/')
        out += '/';
    std::string_view name = projectName ? projectName : "";
    // Both slash kinds end the directory part of the project name, and the last dot starts an
    // extension that is dropped.
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    char suffix[16];
    // Example: directory "/data", project "songs/demo.twr", letter 'S' and track 26 give
    // "/data/demo.S1a" followed by the degree sign.
    std::snprintf(suffix, sizeof suffix, ".%c%x", letter, static_cast<unsigned>(track));
    out.append(name);
    out += suffix;
    out += "\xC2\xB0"; // the degree sign in UTF-8
    return out;
}

} // namespace

std::int32_t BytesPerSample(std::int32_t bits)
{
    // Example: 8 bits take 1 byte, 12 bits take 2, 20 bits take 4, and 25 or more give 0.
    if (bits < 9)
        return 1;
    if (bits <= 16)
        return 2;
    if (bits <= 24)
        return 4;
    return 0;
}

void SetFormat(SampleInfo* track, std::int32_t bits, std::int32_t bytesPerSample)
{
    track->bytesPerSample = bytesPerSample;
    track->bits = bits;
    // Clamping keeps the shift inside 0..30; 16 bits give -32768..32767.
    const std::int32_t shift = std::clamp(bits, 1, 31) - 1;
    track->minValue = static_cast<std::int32_t>(-(std::int64_t{1} << shift));
    track->maxValue = static_cast<std::int32_t>((std::int64_t{1} << shift) - 1);
}

SampleInfo* CreateSample(const SampleParams& params, const char* fileName, BlockFileOpen open)
{
    auto* track = static_cast<SampleInfo*>(MyAlloc(sizeof(SampleInfo), kMemAny | kMemClear));
    if (!track) {
        ShowMessage("No SampleInfo in CreateSample");
        return nullptr;
    }
    // The lists are set up before any check, so that FreeSample can walk them on every failure
    // path.
    NewList(&track->blocks);
    NewList(&track->pointers);
    NewList(&track->objects);
    if (!ValidBits(params.bits) || params.length < 0) {
        ShowMessageF("Cannot create a track of %d samples with %d bits", params.length, params.bits);
        FreeSample(track);
        return nullptr;
    }
    const bool hd = params.storage == kStorageHd || params.storage == kStorageHdNoGraphic;
    if (!hd) {
        // The RAM path takes its storage and format from AllocSampleMem.
        if (!AllocSampleMem(track, params.length, params.bits, fileName)) {
            FreeSample(track);
            return nullptr;
        }
        return track;
    }
    // HdNoGraphic tracks are stored as kStorageHd from here on.
    track->storage = kStorageHd;
    // The format must be set before the records and the byte count, since both use bytesPerSample.
    SetFormat(track, params.bits, BytesPerSample(params.bits));
    track->blockFile = OpenBlockFile(fileName, open);
    if (!track->blockFile) {
        FreeSample(track);
        return nullptr;
    }
    const std::int64_t bytes = std::int64_t{track->bytesPerSample} * params.length;
    // Records are built first. A file opened for reading must then already be long enough, while
    // the other modes grow it: Create always, the others only when it is short.
    if (!AppendBlocks(track, params.length, "No BlockEntry in SetSampleSizeAdd") ||
        (open == BlockFileOpen::Read && FileSize(track->blockFile) < bytes && ShowShortBlockFile(track, bytes)) ||
        (open != BlockFileOpen::Read && (open == BlockFileOpen::Create || FileSize(track->blockFile) < bytes) &&
         !ResizeBlockFile(track->blockFile, bytes))) {
        // A file made for this track goes again; an attached one stays.
        if (open == BlockFileOpen::Create)
            std::remove(track->blockFile->name);
        FreeSample(track);
        return nullptr;
    }
    return track;
}

std::int32_t AllocSampleMem(SampleInfo* track, std::int32_t length, std::int32_t bits, const char* /*fileName*/)
{
    // Any earlier blocks go first, so the track is rebuilt from length 0.
    if (track->blockCount > 0)
        FreeSampleMem(track);
    if (!ValidBits(bits)) {
        ShowMessageF("Cannot create a track of %d bits", bits);
        return 0;
    }
    track->storage = kStorageRam;
    track->length = 0;
    SetFormat(track, bits, BytesPerSample(bits));
    // An empty track is still valid, with its format set and no blocks.
    if (length <= 0)
        return 1;
    if (!AppendBlocks(track, length, "No BlockEntry in AllocSampleMem")) {
        // AppendBlocks has already rolled back; this clears anything left, so the track ends
        // empty.
        FreeSampleMem(track);
        return 0;
    }
    return 1;
}

void FreeSampleMem(SampleInfo* track)
{
    if (!track)
        return;
    for (BlockEntry* block : Nodes<BlockEntry>(track->blocks)) {
        // Each block's memory is released before FreeBlockEntryList frees the records themselves.
        ReleaseBlockMemory(block);
        block->size = 0;
    }
    track->blockCount = 0;
    track->length = 0;
    FreeBlockEntryList(&track->blocks);
}

std::int32_t SetSampleSizeAdd(SampleInfo* track, std::int32_t newLength)
{
    // Shrinking and growing hand over to each other, so either entry point accepts any target.
    if (newLength < track->length)
        return SetSampleSizeSub(track, newLength);
    if (newLength == track->length)
        return 1;
    // Growing an HD track needs its file to stay in step with the records.
    if (track->storage == kStorageHd && !track->blockFile) {
        ShowMessage("Cannot write HD block file");
        return 0;
    }
    const MinNode* oldLast = track->blockCount > 0 ? LastNode(&track->blocks) : track->blocks.HeadSentinel();
    const std::int32_t oldLength = track->length;
    if (!AppendBlocks(track, newLength, "No BlockEntry in SetSampleSizeAdd"))
        return 0;
    // The file grows after the records; if it cannot, the new records are dropped and the old
    // length comes back.
    if (track->storage == kStorageHd &&
        !ResizeBlockFile(track->blockFile, std::int64_t{track->bytesPerSample} * newLength)) {
        ReleaseBlocksBehind(track, const_cast<MinNode*>(oldLast));
        track->length = oldLength;
        return 0;
    }
    return 1;
}

std::int32_t SetSampleSizeSub(SampleInfo* track, std::int32_t newLength)
{
    if (newLength < 0) {
        ShowMessage("NewSize <0");
        return 0;
    }
    // Only a real shrink goes on, so newLength is below the track length when FindBlockEntry looks
    // it up.
    if (newLength >= track->length)
        return newLength == track->length ? 1 : SetSampleSizeAdd(track, newLength);
    // Because end samples are exclusive, a cut at a block boundary finds the block that starts
    // there.
    BlockEntry* block = FindBlockEntry(track, newLength);
    if (!block) {
        ShowMessage("No Findblockentry in SetSampleSizeSub");
        return 0;
    }
    const std::int32_t width = track->bytesPerSample;
    MinNode* keep = block;
    // Example: with blocks [0,1000) and [1000,2000), a cut at 1000 keeps the first block whole and
    // drops the second. A cut at 1500 trims the second to 500 samples, which is 1000 bytes at
    // width 2.
    if (newLength == block->firstSample) {
        keep = block->pred; // the list header when the cut is at 0
    }
    else {
        const std::int32_t newSize = width * (newLength - block->firstSample);
        if (block->resident && !BlockMemoryShared(block)) {
            // A fresh, smaller block gives the rest of the old one back to the
            // system. Memory that other tracks still show stays whole: the
            // block just shows less of it.
            auto* memory = static_cast<std::uint8_t*>(AllocGlobalBlock(newSize));
            if (!memory) {
                ShowMessage("No global memory");
                return 0;
            }
            std::memcpy(memory, block->data, static_cast<std::size_t>(newSize));
            ReleaseBlockData(block);
            block->data = memory;
            block->memoryHandle = 1;
        }
        block->size = newSize;
        block->endSample = newLength;
        block->endByte = std::int64_t{width} * newLength;
    }
    // The blocks behind the kept one are released in either case.
    ReleaseBlocksBehind(track, keep);
    track->length = newLength;
    if (track->storage == kStorageHd && track->blockFile) {
        // The records are already right; a file that stays longer only wastes
        // space, so a failure here is reported but not fatal.
        (void)ResizeBlockFile(track->blockFile, std::int64_t{width} * newLength);
    }
    return 1;
}

std::int32_t SetSampleSize(SampleInfo* track, std::int32_t newLength)
{
    if (newLength < 0) {
        ShowMessage("NewSize <0");
        return 0;
    }
    std::int32_t result = 1;
    // An equal length leaves result at 1 with no change.
    if (newLength < track->length)
        result = SetSampleSizeSub(track, newLength);
    else if (newLength > track->length)
        result = SetSampleSizeAdd(track, newLength);
    // The graphic levels follow only a track that really changed, so that they
    // always describe it.
    if (result && track->graphic)
        (void)SetSampleSize(track->graphic, newLength / kGraphicReduction);
    // The result reports only this track: a graphic level that fails to resize does not change it,
    // and each level resizes the next through the same recursion.
    return result;
}

BlockEntry* FindBlockEntry(SampleInfo* track, std::int32_t index)
{
    if (!track)
        return nullptr;
    MinNode* node = track->blocks.head;
    // Bounded by both blockCount and the list's real nodes, so a count out of step with the list
    // cannot run past the header.
    for (std::int32_t i = 0; i < track->blockCount && IsRealNode(node); ++i, node = node->succ) {
        auto* block = static_cast<BlockEntry*>(node);
        if (block->endSample > index)
            return block;
    }
    // Null for a null track or an index at or past the last block's end.
    return nullptr;
}

void FreeSample(SampleInfo* track)
{
    if (!track)
        return;
    // Pointers must be closed first; the assert checks this only in builds without NDEBUG.
    assert(track->pointerCount == 0 && "a track is freed while pointers are open on it");
    // Playlist entries go first, then block memory and records, then the block file, and the
    // record itself last.
    FreePlayListEntryList(&track->objects);
    track->objectCount = 0;
    FreeSampleMem(track);
    CloseBlockFile(track->blockFile);
    track->blockFile = nullptr;
    MyFree(track, sizeof(SampleInfo));
}

void FreeTrack(SampleInfo* track)
{
    if (!track)
        return;
    SampleInfo* level = track->graphic;
    while (level) {
        // The next level is read before this one is freed, since freeing releases the record that
        // holds it.
        SampleInfo* next = level->graphic;
        FreeSample(level);
        level = next;
    }
    track->graphic = nullptr;
    // The track itself goes last, its graphic pointer already cleared.
    FreeSample(track);
}

void AddUse(SampleInfo* track)
{
    if (track)
        ++track->useCount;
}

void DropUse(SampleInfo* track)
{
    // Never drops below zero, so an extra DropUse is ignored.
    if (track && track->useCount > 0)
        --track->useCount;
}

std::string SampleFileName(const char* directory, const char* projectName, std::int32_t track)
{
    // Sample and graphic files differ only in the letter: 'S' here, 'H' for graphic levels.
    return BlockFileName(directory, projectName, 'S', track);
}

std::string GraphicFileName(const char* directory, const char* projectName, std::int32_t track)
{
    return BlockFileName(directory, projectName, 'H', track);
}

} // namespace twr
