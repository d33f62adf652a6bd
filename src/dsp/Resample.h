#pragma once

#include "core/Types.h"

#include <cstdint>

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

// New length and rate of a project of length L at rate R for factor f.
struct ResampleShape {
    std::int64_t length;
    std::int64_t sampleRate;
};
ResampleShape ResampleFigures(SampleCount length, std::int32_t sampleRate, double factor, ResampleAlgorithm algorithm);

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
// the undo copy. Resampling runs libsoxr at its very high quality;
// time-stretching runs Rubber Band's finer engine, or, with a segment length
// above 0, repeats or drops whole segments of that many samples joined by
// short crossfades. All tracks are processed together with the same
// settings. The old samples are read and the new ones written a piece at a
// time into new tracks (working files for HD projects) that take the old
// ones' place at the end, so the memory an HD project needs does not grow
// with its length. A factor of 1.0 changes nothing. A factor outside 0.125 ...
// 8.0, a result too long for a project, a RAM result that does not fit into
// the memory the process may still take ("No global memory"), or a failure
// on the way show a message and leave the project exactly as it was. True
// when the project changed.
// User-interface thread only.
bool Resample(Project* project, const ResampleParams& params);

// Resample with the settings' factor, algorithm and segment length.
bool Resample(Project* project);

} // namespace twr
