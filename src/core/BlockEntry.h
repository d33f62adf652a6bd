#pragma once

#include "core/MinList.h"

#include <cstdint>

namespace twr {

// One block of a track's samples: at most kBlockSizeLimit bytes. A RAM block
// owns a memory block (data); an HD block is the region firstByte..endByte of
// the track's sample file and has data only while a pointer pages it in.
// Records come from the BlockEntry pool (Pools.h).
struct BlockEntry : MinNode {
    std::uint8_t* data;         // first byte of the samples in memory, or null
    std::uint16_t memoryHandle; // 1 while a RAM block owns memory, else 0
    std::int32_t size;          // bytes of samples in this block
    std::int32_t firstSample;   // index of the first sample within the track
    std::int32_t endSample;     // index behind the last sample
    std::int64_t firstByte;     // firstSample * bytes per sample (64-bit: a track may hold more than 2 GiB)
    std::int64_t endByte;       // endSample * bytes per sample
    std::int32_t resident;      // 1 = samples in memory (RAM), 0 = in the block file (HD)
    std::int32_t reserved;
};

inline constexpr std::int32_t kBlockSizeLimit = 32768;

} // namespace twr
