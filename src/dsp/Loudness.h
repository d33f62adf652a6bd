#pragma once

#include "core/Types.h"

#include <optional>
#include <string>

namespace twr {

struct Project;

// Loudness after ITU-R BS.1770 / EBU R128, measured with libebur128, and
// normalizing a range to a loudness target under a true-peak ceiling.
// User-interface thread only.

inline constexpr double kDefaultLoudnessTarget = -23.0; // LUFS
inline constexpr double kDefaultTruePeakCeiling = -1.0; // dBTP

struct LoudnessFigures {
    double integrated = 0; // LUFS, gated
    double range = 0;      // LU (loudness range)
    double truePeak = 0;   // dBTP, the highest of all tracks
};

// Measures [start, end) of a physical project as playback plays it: one
// track as mono, two as stereo, more tracks mixed to stereo as playback
// mixes them; the true peak is that of the tracks themselves, which a gain
// must not clip. what names the stretch in the messages ("range",
// "project"). Nothing, after a message, for a stretch shorter than the
// 400 ms gating block, for silence, or when the samples cannot be read.
std::optional<LoudnessFigures> MeasureLoudness(Project* project, SampleIndex start, SampleIndex end, const char* what);

// What normalizing the current range to a target would do.
struct LoudnessPlan {
    LoudnessFigures measured;
    double gain = 0;        // dB that brings the range to the target
    double ceilingGain = 0; // the largest gain in dB that keeps the true peak at the ceiling
    bool PassesCeiling() const { return gain > ceilingGain; }
};

// Measures the current range for a target; nothing after a message ("No
// range marked !", too short, silent).
std::optional<LoudnessPlan> PlanLoudness(Project* project, double target, double ceiling);

// Says that the plan's gain would pass the ceiling and which gain keeps it.
std::string CeilingText(const LoudnessPlan& plan, double target, double ceiling);

// Multiplies the current range of every track (and its graphic levels) by
// the gain in dB, clamped to the tracks' range, after taking the undo copy;
// counts the change. False when there is nothing to change.
bool ApplyRangeGain(Project* project, double gainDb);

// Normalizes the current range to target LUFS with one gain on all tracks.
// Where that gain would bring the true peak above ceiling dBTP, shows
// CeilingText and changes nothing. True when samples changed.
bool LoudnessNormalizeRange(Project* project, double target, double ceiling);

} // namespace twr
