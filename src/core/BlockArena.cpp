#include "core/BlockArena.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <set>

namespace twr {

namespace {

constexpr std::size_t kChunkSize = std::size_t{2} << 20;
constexpr std::size_t kBlockBytes = kArenaBlockSize;
// Block 0 of a chunk holds its header; the rest are handed out.
constexpr std::int32_t kBlocksPerChunk = static_cast<std::int32_t>(kChunkSize / kBlockBytes) - 1;

struct FreeBlock {
    FreeBlock* next;
};

// Header of a chunk, at its start.
struct Chunk {
    Chunk* prevPartial; // chunks with a free block, doubly linked
    Chunk* nextPartial;
    FreeBlock* freeBlocks;  // freed blocks (contents undefined)
    std::int32_t freshNext; // blocks from here on were never handed out (zero)
    std::int32_t freeCount; // freed + fresh blocks
};

Chunk* gPartial = nullptr;
std::set<std::uintptr_t> gChunks; // chunk addresses, to recognise arena blocks

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEnabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kEnabled = false;
#else
constexpr bool kEnabled = true;
#endif
#else
constexpr bool kEnabled = true;
#endif

std::uint8_t* BlockAt(Chunk* chunk, std::int32_t index)
{
    return reinterpret_cast<std::uint8_t*>(chunk) + static_cast<std::size_t>(index + 1) * kBlockBytes;
}

void LinkPartial(Chunk* chunk)
{
    chunk->prevPartial = nullptr;
    chunk->nextPartial = gPartial;
    if (gPartial)
        gPartial->prevPartial = chunk;
    gPartial = chunk;
}

void UnlinkPartial(Chunk* chunk)
{
    if (chunk->prevPartial)
        chunk->prevPartial->nextPartial = chunk->nextPartial;
    else
        gPartial = chunk->nextPartial;
    if (chunk->nextPartial)
        chunk->nextPartial->prevPartial = chunk->prevPartial;
    chunk->prevPartial = chunk->nextPartial = nullptr;
}

// Maps a chunk aligned to its size (so huge pages can back it whole).
Chunk* MapChunk()
{
    void* raw = mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kChunkSize - 1) & ~(kChunkSize - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + 2 * kChunkSize;
    // The addresses are derived from the mapping's pointer, not made from integers.
    std::byte* memory = static_cast<std::byte*>(raw) + (aligned - start);
    if (end > aligned + kChunkSize)
        munmap(memory + kChunkSize, end - (aligned + kChunkSize));
#ifdef MADV_HUGEPAGE
    madvise(memory, kChunkSize, MADV_HUGEPAGE);
#endif
    auto* chunk = reinterpret_cast<Chunk*>(memory);
    chunk->freeBlocks = nullptr;
    chunk->freshNext = 0;
    chunk->freeCount = kBlocksPerChunk;
    gChunks.insert(aligned);
    LinkPartial(chunk);
    return chunk;
}

void UnmapChunk(Chunk* chunk)
{
    UnlinkPartial(chunk);
    gChunks.erase(reinterpret_cast<std::uintptr_t>(chunk));
    munmap(chunk, kChunkSize);
}

} // namespace

bool ArenaEnabled()
{
    return kEnabled;
}

void* ArenaAllocBlock(BlockContents contents)
{
    Chunk* chunk = gPartial ? gPartial : MapChunk();
    if (!chunk)
        return nullptr;
    std::uint8_t* block = nullptr;
    if (chunk->freeBlocks) {
        block = reinterpret_cast<std::uint8_t*>(chunk->freeBlocks);
        chunk->freeBlocks = chunk->freeBlocks->next;
        if (contents == BlockContents::Zero)
            std::memset(block, 0, kBlockBytes);
    }
    else {
        // Never handed out: still the kernel's zero pages.
        block = BlockAt(chunk, chunk->freshNext++);
    }
    if (--chunk->freeCount == 0)
        UnlinkPartial(chunk);
    return block;
}

bool ArenaFreeBlock(void* pointer)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    const std::uintptr_t base = address & ~(kChunkSize - 1);
    if (gChunks.empty() || address == base || !gChunks.contains(base))
        return false;
    auto* chunk = reinterpret_cast<Chunk*>(static_cast<std::byte*>(pointer) - (address - base));
    auto* block = static_cast<FreeBlock*>(pointer);
    block->next = chunk->freeBlocks;
    chunk->freeBlocks = block;
    if (chunk->freeCount++ == 0)
        LinkPartial(chunk);
    if (chunk->freeCount == kBlocksPerChunk)
        UnmapChunk(chunk);
    return true;
}

} // namespace twr
