#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace twr {

// How playback mixes a project of more than two tracks into stereo: the
// even tracks (0, 2, ...) go left and the odd ones right, and each side is
// divided by the number of tracks it could hold, (tracks + 1) / 2, so that a
// full-scale sum cannot clip. Exports that need stereo mix the same way.

// The side (0 left, 1 right) a track is mixed into.
constexpr std::int32_t MixSide(std::int32_t track)
{
    return track % 2;
}

// Adds one track's samples to its side's sums.
void AddToMix(std::span<const std::int16_t> track, std::span<std::int32_t> sums);

// One side's sums divided by the tracks per side of a project of `tracks`
// tracks.
void FinishMix(std::span<const std::int32_t> sums, std::int32_t tracks, std::span<std::int16_t> out);

// Mixes the first count samples of all tracks (tracks[t] is track t) into
// the sides, each of at least count samples; sums is scratch of at least
// count values.
void MixTracksToStereo(std::span<const std::vector<std::int16_t>> tracks, std::size_t count,
                       std::span<std::int32_t> sums, std::span<std::int16_t> left, std::span<std::int16_t> right);

} // namespace twr
