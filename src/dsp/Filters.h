#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct Project;
struct SampleInfo;

// PassSelect bits: which filters "Filter..." runs.
inline constexpr std::int32_t kLowPassActive = 1;
inline constexpr std::int32_t kBandPassActive = 2;
inline constexpr std::int32_t kHighPassActive = 4;

// Each filter works in place on samples [s, e) of one track (8- or 16-bit;
// other widths stay unchanged) in double precision, starting from zero
// state, and writes integers clamped to the track's value range. R is the
// sample rate in Hz.

// Two-pole resonator around centre Hz with the given bandwidth in Hz.
void BandPass(SampleInfo* track, SampleIndex s, SampleIndex e, std::int32_t centre, std::int32_t width,
              std::int32_t sampleRate);
// One-pole low-pass: -3 dB at frequency Hz, gain 1 at 0 Hz. A frequency of
// 0 or less passes nothing; half the rate or more passes everything.
void LowPass(SampleInfo* track, SampleIndex s, SampleIndex e, std::int32_t frequency, std::int32_t sampleRate);
// One-pole high-pass: -3 dB at frequency Hz, gain 1 at half the rate. A
// frequency of 0 or less passes everything; half the rate or more nothing.
void HighPass(SampleInfo* track, SampleIndex s, SampleIndex e, std::int32_t frequency, std::int32_t sampleRate);

// The filters of "Filter...": which run (PassSelect bits) and their
// frequencies in Hz (LowPassCenter, HighPassCenter, BandPassCenter,
// BandPassWidth).
struct FilterParams {
    std::int32_t selection = 0;
    std::int32_t lowPassFrequency = 0;
    std::int32_t highPassFrequency = 0;
    std::int32_t bandPassFrequency = 0;
    std::int32_t bandPassWidth = 0;
};

FilterParams FilterParamsFromSettings();

// "Filter...": on the current range of every track of a physical project,
// the band-pass, then the low-pass, then the high-pass, each when its bit of
// the selection is set; with the undo copy, the graphic data of the range and
// the change counted (also when no filter is selected). Refused for a
// virtual project and an empty range ("No range marked !"). True when the
// project changed. User-interface thread only.
bool Filter(Project* project, const FilterParams& params);

// Filter with the settings' filters.
bool Filter(Project* project);

} // namespace twr
