#pragma once

#include <cstdint>

namespace twr {

// Sample blocks of exactly kArenaBlockSize bytes, carved from 2 MB chunks of
// anonymous memory that the kernel may back with huge pages. A long track
// then costs a few hundred page faults instead of one per 4 KB page, and
// blocks that were never handed out are known to be zero, so a new silent
// track needs no fill. Chunks go back to the system when their last block is
// freed. User-interface thread only (like every sample block).

inline constexpr std::int32_t kArenaBlockSize = 32768;

enum class BlockContents { Any, Zero };

// A block of kArenaBlockSize bytes, or null when no chunk can be mapped.
[[nodiscard]] void* ArenaAllocBlock(BlockContents contents);
// Returns the block to its chunk and true; false when pointer is no arena
// block (then nothing happens).
bool ArenaFreeBlock(void* pointer);
// False where the arena is not used (sanitizer builds keep plain heap blocks
// so that every block is checked on its own).
bool ArenaEnabled();

} // namespace twr
