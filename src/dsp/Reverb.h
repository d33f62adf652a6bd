#pragma once

#include "core/Types.h"

#include <array>
#include <cstdint>

namespace twr {

struct Project;
struct SampleInfo;

// Five early reflections: delay in samples after the source sample and gain
// in 1/65536 (already scaled by HallAnteil).
struct ReverbTap {
    SampleCount delay;
    std::int32_t gain;
};
using ReverbTaps = std::array<ReverbTap, 5>;

// The reflection table for a sample rate and the settings HallRaum (ms of
// the first reflection), HallDecay (spread of the later ones) and
// HallAnteil (per cent of all gains).
ReverbTaps ComputeReverbTaps(std::int32_t sampleRate, std::int32_t room, std::int32_t decay, std::int32_t amount);

// Adds the reflections to [s, e) of one 16-bit track in place (other widths
// and ranges of ten samples or fewer stay unchanged). Each reflection is
// added to the sample it lands on and clamped to the track's value range; it
// is read again later, so each tap also repeats earlier reflections. False
// after "Project is shorter than the delay" when a tap lies past the track.
bool ReverbTrack(SampleInfo* track, SampleIndex s, SampleIndex e, const ReverbTaps& taps);

// The settings of "Reverb...": HallRaum, HallDecay and HallAnteil.
struct ReverbParams {
    std::int32_t room = 0;
    std::int32_t decay = 0;
    std::int32_t amount = 0;
};

ReverbParams ReverbParamsFromSettings();

// "Reverb...": the reflections on the current range of every track of a
// physical project, with the undo copy, the graphic data of the range and
// the change counted. Refused for a virtual project and an empty range
// ("No range marked !"). True when the project changed. User-interface
// thread only.
bool Reverb(Project* project, const ReverbParams& params);

// Reverb with the settings' reflections.
bool Reverb(Project* project);

} // namespace twr
