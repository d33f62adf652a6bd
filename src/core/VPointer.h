#pragma once

#include "core/MinList.h"

#include <cstdint>
#include <memory>

namespace twr {

struct SampleInfo;
struct BlockEntry;

// A page-wise cursor through one track's samples. step is 1 for a
// BytePointer (8-bit tracks) and 2 for a ShortPointer (9..16-bit tracks).
// Walkers touch samples only through current / pageStart / pageEnd and call
// NextPage / PrevPage at page borders.
struct VPointer : MinNode {
    SampleInfo* track;
    BlockEntry* block;       // current page
    std::int32_t step;       // bytes per sample
    std::uint8_t* current;   // address of the current sample
    std::uint8_t* pageStart; // first byte of the page
    std::uint8_t* pageEnd;   // first byte behind the page
    std::int32_t accessMode; // 1 = read only, 2 = read and write
    std::int32_t progressFirst;
    std::int32_t progressLast;
    std::int32_t progressOn; // 1 when this pointer drives the progress bar
    std::int32_t pageOffset; // byte offset of current while the page is given up (FreePage)
};

inline constexpr std::int32_t kAccessRead = 1;
inline constexpr std::int32_t kAccessWrite = 2;

// Creates a pointer on sample index of track (0 <= index < length), with its
// page made available. Null after a message.
[[nodiscard]] VPointer* CreateVPointer(SampleInfo* track, std::int32_t index, std::int32_t mode, std::int32_t step);
[[nodiscard]] VPointer* CreateBytePointer(SampleInfo* track, std::int32_t index, std::int32_t mode);
[[nodiscard]] VPointer* CreateShortPointer(SampleInfo* track, std::int32_t index, std::int32_t mode);
// Gives up the page (writing it back for mode 2 on HD tracks) and releases
// the pointer; null is ignored.
void FreeVPointer(VPointer* pointer);

// Owns an open pointer: gives it up when the owner goes.
struct PointerFree {
    void operator()(VPointer* pointer) const { FreeVPointer(pointer); }
};
using PointerPtr = std::unique_ptr<VPointer, PointerFree>;
// Makes the current block's samples available at pageStart..pageEnd (current
// keeps its offset in the page). A pointer that already holds its page keeps it.
[[nodiscard]] std::int32_t AllocPage(VPointer* pointer);
// Gives the page up (HD: written back for mode 2, the buffer released when no
// other pointer holds it); current is invalid until AllocPage.
void FreePage(VPointer* pointer);
// Move to the next / previous page. 0 at the track's end (the pointer stays
// on the last / first sample).
std::int32_t NextPage(VPointer* pointer);
std::int32_t PrevPage(VPointer* pointer);
void SkipBytes(VPointer* pointer, std::int32_t count);
void SkipShorts(VPointer* pointer, std::int32_t count);

} // namespace twr
