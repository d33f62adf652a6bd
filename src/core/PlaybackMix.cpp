/*
 * Sums 16-bit tracks into 32-bit scratch one side at a time, then scales each side back to 16 bits
 * by the tracks per side.
 */
#include "core/PlaybackMix.h"

#include <algorithm>

namespace twr {

void AddToMix(std::span<const std::int16_t> track, std::span<std::int32_t> sums)
{
    // Only as many samples as the shorter span holds are added.
    const std::size_t n = std::min(track.size(), sums.size());
    for (std::size_t i = 0; i < n; ++i)
        sums[i] += track[i];
}

void FinishMix(std::span<const std::int32_t> sums, std::int32_t tracks, std::span<std::int16_t> out)
{
    // Examples: 5 tracks give 3 per side and 4 give 2. The max with 1 keeps the division defined
    // for 0 tracks. With k tracks on a side, the sum is at most k×32767 and is divided by at least
    // k, so it fits int16.
    const std::int32_t perSide = std::max((tracks + 1) / 2, 1);
    const std::size_t n = std::min(sums.size(), out.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::int16_t>(sums[i] / perSide);
}

void MixTracksToStereo(std::span<const std::vector<std::int16_t>> tracks, std::size_t count,
                       std::span<std::int32_t> sums, std::span<std::int16_t> left, std::span<std::int16_t> right)
{
    const auto trackCount = static_cast<std::int32_t>(tracks.size());
    for (std::int32_t side = 0; side < 2; ++side) {
        // One sums buffer serves both sides, so it is cleared before each side.
        std::fill_n(sums.begin(), count, 0);
        // Starting at side and stepping by 2 sends tracks 0, 2, 4 to the left and 1, 3 to the
        // right. Each track is read for count samples.
        for (std::int32_t t = side; t < trackCount; t += 2)
            AddToMix(std::span<const std::int16_t>(tracks[static_cast<std::size_t>(t)].data(), count),
                     sums.first(count));
        FinishMix(sums.first(count), trackCount, (side == 0 ? left : right).first(count));
    }
}

} // namespace twr
