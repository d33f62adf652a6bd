#pragma once

#include <cstdint>
#include <span>

namespace twr {

class TrackReader;
struct SampleInfo;

// Stored samples as 16-bit values, the way playback hears them: narrower
// samples shifted up to full scale (8-bit containers hold signed bytes),
// 32-bit containers shifted down to their top 16 bits. bytes holds
// out.size() samples of width bytes each in host order.
void ConvertToSample16(const std::uint8_t* bytes, std::int32_t width, std::int32_t bits, std::span<std::int16_t> out);

// Fills out with the next samples of the track as 16-bit values, page by
// page from its reader. False when the track ends first.
[[nodiscard]] bool ReadSamples16(TrackReader& reader, const SampleInfo& track, std::span<std::int16_t> out);

} // namespace twr
