/*
 * Converts stored samples in 1-, 2- or 4-byte containers to 16-bit values. It also pulls them page
 * by page from a track reader into a caller's buffer.
 */
#include "core/Sample16.h"

#include "core/SampleInfo.h"
#include "core/TrackReader.h"

#include <cstring>

namespace twr {

void ConvertToSample16(const std::uint8_t* bytes, std::int32_t width, std::int32_t bits, std::span<std::int16_t> out)
{
    if (width == 1) {
        // Example: with 8 bits the shift is 8, so the byte 0xFF (-1) becomes -256.
        const int shift = 16 - bits;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(bytes[i]) * (1 << shift));
    }
    else if (width == 2) {
        std::memcpy(out.data(), bytes, out.size() * 2);
        if (bits < 16) {
            const int shift = 16 - bits;
            for (std::int16_t& s : out)
                s = static_cast<std::int16_t>(s * (1 << shift));
        }
    }
    else {
        for (std::size_t i = 0; i < out.size(); ++i) {
            std::int32_t v = 0;
            std::memcpy(&v, bytes + i * 4, 4);
            // A 24-bit value shifts down by 8; containers of 16 bits or fewer keep their value.
            out[i] = static_cast<std::int16_t>(v >> (bits > 16 ? bits - 16 : 0));
        }
    }
}

bool ReadSamples16(TrackReader& reader, const SampleInfo& track, std::span<std::int16_t> out)
{
    const auto width = static_cast<std::size_t>(track.bytesPerSample);
    std::size_t at = 0;
    while (at < out.size()) {
        const std::span<const std::uint8_t> bytes = reader.Next((out.size() - at) * width);
        if (bytes.empty())
            return false;
        // A page may be shorter than asked; only its whole samples are converted, and out stays
        // partly filled when false comes back.
        const std::size_t n = bytes.size() / width;
        ConvertToSample16(bytes.data(), track.bytesPerSample, track.bits, out.subspan(at, n));
        at += n;
    }
    return true;
}

} // namespace twr
