#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct Project;
struct SampleInfo;

// Linear gain ramps and normalizing in Q14 / fixed-point integer arithmetic
// (no floating point per sample). User-interface thread only.

// Fades [start, end) of one track from startPercent to endPercent (each
// 0..400) and then its graphic levels with start and end divided by 128.
// Gains are Q14 (16384 = 100 %); the gain moves in whole Q14 units with the
// fraction carried, and each result is clamped to the track's range.
void FadeTrack(SampleInfo* track, SampleIndex start, SampleIndex end, std::int32_t startPercent,
               std::int32_t endPercent);

// The gains of "Fade In/Out..." in per cent (settings FadeStartFaktor and
// FadeEndFaktor).
struct FadeParams {
    std::int32_t startPercent = 100;
    std::int32_t endPercent = 100;
};

// The fade of the settings as they stand.
FadeParams FadeParamsFromSettings();

// "Fade In/Out...": FadeTrack on every track over the current range with
// the params' gains. "No range marked !" for an empty range. Takes the undo
// copy first and counts the change. True when it ran.
bool FadeRange(Project* project, const FadeParams& params);

// FadeRange with the settings' gains.
bool FadeRange(Project* project);

// The largest magnitude of count samples from start (-minimum counts as
// maximum + 1); the scan stops as soon as it reaches the track's maximum
// value. 0 for count 0.
std::int32_t FindMax(SampleInfo* track, SampleIndex start, SampleCount count);

// Scales [start, start + count) of one track (and its graphic levels, with
// positions divided by 128) so that the peak becomes percent of full scale:
// G = ((percent * 128) / 100) * 32512 / peak, y = (x * G) >> (23 - bits),
// clamped. peak > 0.
void Norm(SampleInfo* track, SampleIndex start, SampleCount count, std::int32_t peak, std::int32_t percent);

// The target peak of "Normalize..." in per cent of full scale (NormFaktor).
struct NormalizeParams {
    std::int32_t percent = 100;
};

NormalizeParams NormalizeParamsFromSettings();

// "Normalize...": the peak over all tracks of the current range, then Norm on
// every track with the params' percentage. "No range marked !" for an empty
// range; an all-zero range changes nothing and takes no undo copy. True when
// samples were scaled.
bool NormalizeRange(Project* project, const NormalizeParams& params);

// NormalizeRange with the settings' percentage.
bool NormalizeRange(Project* project);

} // namespace twr
