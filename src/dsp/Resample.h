#pragma once

#include "core/SampleBufferAllocator.h"
#include "core/Types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace twr {

struct Project;

// The four algorithms of "Resample..." (ResaAlgorithmus).
enum class ResampleAlgorithm : std::int32_t {
    Resampling1 = 0,     // rate x f, same duration (resampled)
    Resampling2 = 1,     // same rate, duration x f, pitch moves with it
    TimeStretching1 = 2, // rate x f, same duration, pitch x f (stretched, pitch kept, then played faster)
    TimeStretching2 = 3, // same rate, duration x f, pitch kept
};

inline constexpr double kMinResampleFactor = 0.125;
inline constexpr double kMaxResampleFactor = 8.0;

// One track's samples as 16-bit values (8-bit tracks keep their values).
using TrackSamples = std::vector<std::int16_t, SampleBufferAllocator<std::int16_t>>;

// New length and rate of a project of length L at rate R for factor f.
struct ResampleShape {
    std::int64_t length;
    std::int64_t sampleRate;
};
ResampleShape ResampleFigures(SampleCount length, std::int32_t sampleRate, double factor, ResampleAlgorithm algorithm);

// The new samples of every track (tracks[k] holds the old samples of track
// k, all of equal length, scaled to the track's range by fullScale = 2^(bits-1))
// for newLength samples. Resampling runs libsoxr at its very high quality;
// time-stretching runs Rubber Band's finer engine, or, with a segment length
// above 0, repeats or drops whole segments of that many samples joined by
// short crossfades. All tracks are processed together with the same
// settings. Throws std::bad_alloc when memory runs out.
std::vector<TrackSamples> ComputeResampled(std::span<const TrackSamples> tracks,
                                           std::span<const std::int32_t> fullScale, SampleCount newLength,
                                           double factor, ResampleAlgorithm algorithm, SampleCount segment,
                                           std::int32_t sampleRate);

// The settings of "Resample...": ResaFaktor, ResaAlgorithmus (0 ... 3, taken
// into that range) and ResaDelta (the segment length of the segment stretch).
struct ResampleParams {
    double factor = 1.0;
    std::int32_t algorithm = 0;
    SampleCount segment = 0;
};

ResampleParams ResampleParamsFromSettings();

// "Resample...": changes every track of a physical project by the params'
// factor with their algorithm (and segment length), sets the new
// length and rate, scales every stored position and the current range by
// the factor, rebuilds the graphic data and counts the change, after taking
// the undo copy. A factor of 1.0 changes nothing. A factor outside 0.125 ...
// 8.0, a result too long for a project, or memory running out show a message
// and leave the project exactly as it was. True when the project changed.
// User-interface thread only.
bool Resample(Project* project, const ResampleParams& params);

// Resample with the settings' factor, algorithm and segment length.
bool Resample(Project* project);

} // namespace twr
