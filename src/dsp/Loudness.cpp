/*
 * Measures the loudness of a stretch of a physical project with libebur128 and scales the current
 * range by one gain to reach a target. MeasureLoudness sets up one state for what playback plays
 * and, above two tracks, a second per-track state used only for true peaks. Feed reads every track
 * in pieces as 16-bit samples, interleaves them as floats and adds them to the states.
 * PlanLoudness turns the figures into the gain to the target and the largest gain under the
 * ceiling; LoudnessNormalizeRange refuses when the first is larger, else ApplyRangeGain scales
 * every track and each of its graphic levels after the undo copy.
 */
#include "dsp/Loudness.h"

#include "core/MinList.h"
#include "core/PlaybackMix.h"
#include "core/Sample16.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackReader.h"
#include "dsp/OperationFrame.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/SampleRegion.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace twr {

namespace {

// Frames read per track and per piece; all buffers in Feed have this size, so memory does not grow
// with the length of the stretch.
constexpr std::size_t kFramesPerPiece = 16384;
// One gating block; integrated loudness needs at least one full block, so MeasureLoudness refuses
// anything shorter.
constexpr double kGatingBlockSeconds = 0.4;
constexpr std::int64_t kGainOne = 1 << 16; // gains in 16.16 fixed point

struct StateDelete {
    // ebur128_destroy takes the address of the pointer; here that is a local copy, which it sets
    // to null.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using StatePtr = std::unique_ptr<ebur128_state, StateDelete>;

// Null when ebur128_init fails; MeasureLoudness checks for it.
StatePtr MakeState(std::size_t channels, std::int32_t rate, int mode)
{
    return StatePtr(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), mode));
}

// Channel c of frame i goes to out[i * n + c], scaled so -32768 becomes -1.0 and 32767 just under
// 1.0; out is resized, not reallocated, across pieces.
void Interleave(std::span<const std::vector<std::int16_t>> channels, std::size_t count, std::vector<float>& out)
{
    const std::size_t n = channels.size();
    out.resize(count * n);
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t i = 0; i < count; ++i)
            out[i * n + c] = static_cast<float>(channels[c][i]) / 32768.0F;
}

// Feeds [start, end) of every track to the states: heard gets what playback
// plays (mixed to stereo above two tracks), peaks the tracks themselves
// (null when heard measures the tracks already).
bool Feed(Project* project, SampleIndex start, SampleIndex end, ebur128_state* heard, ebur128_state* peaks)
{
    // The reader is stored before its check, so a failed reader is freed with the others; that
    // failure returns false without a message.
    std::vector<std::unique_ptr<TrackReader>> readers;
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        readers.push_back(std::make_unique<TrackReader>(track, start));
        tracks.push_back(track);
        if (!readers.back()->Ok())
            return false;
    }
    std::vector<std::vector<std::int16_t>> samples(tracks.size(), std::vector<std::int16_t>(kFramesPerPiece));
    std::vector<std::vector<std::int16_t>> mix(2, std::vector<std::int16_t>(kFramesPerPiece));
    std::vector<std::int32_t> sums(kFramesPerPiece);
    std::vector<float> frames;
    std::int64_t left = end - start;
    while (left > 0) {
        // The last piece may be shorter: 40000 frames are read as 16384, 16384 and 7232.
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(left, kFramesPerPiece));
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            if (!ReadSamples16(*readers[t], *tracks[t], std::span<std::int16_t>(samples[t].data(), count))) {
                ShowMessage("The samples cannot be read: the loudness is not measured");
                return false;
            }
        }
        Interleave(samples, count, frames);
        // With a peak state the tracks themselves go there and heard gets the stereo mix below;
        // without one heard gets the tracks directly.
        ebur128_add_frames_float(peaks ? peaks : heard, frames.data(), count);
        if (peaks) {
            MixTracksToStereo(samples, count, sums, mix[0], mix[1]);
            Interleave(mix, count, frames);
            ebur128_add_frames_float(heard, frames.data(), count);
        }
        left -= static_cast<std::int64_t>(count);
    }
    return true;
}

// Takes the highest linear true peak over the channels, skipping any whose query fails, and
// converts it to decibels: 0.5 gives about -6.02 dB, and 0 gives negative infinity.
double TruePeakDb(ebur128_state* state, std::size_t channels)
{
    double peak = 0;
    for (std::size_t c = 0; c < channels; ++c) {
        double value = 0;
        if (ebur128_true_peak(state, static_cast<unsigned>(c), &value) == EBUR128_SUCCESS)
            peak = std::max(peak, value);
    }
    return peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
}

template <class S>
void GainRun(std::span<S> run, std::int64_t gain, std::int32_t low, std::int32_t high)
{
    for (S& x : run) {
        // Adding half before the shift rounds to nearest: 1000 with gain 32768 (one half) gives
        // 32800768 >> 16 = 500.
        const std::int64_t y = (static_cast<std::int64_t>(x) * gain + kGainOne / 2) >> 16;
        x = static_cast<S>(std::clamp<std::int64_t>(y, low, high));
    }
}

void GainLevel(SampleInfo* level, SampleIndex start, SampleCount count, std::int64_t gain)
{
    // The count is cut to what the level holds; a negative start, an empty count or a pointer that
    // cannot open leaves the level unchanged.
    count = std::min(count, level->length - start);
    if (start < 0 || count <= 0)
        return;
    PointerPtr pointer = OpenTrackPointer(level, start, kAccessWrite);
    if (!pointer)
        return;
    const std::int32_t low = level->minValue;
    const std::int32_t high = level->maxValue;
    // Picks the sample type S from the level's bytes per sample and gains each contiguous run.
    WithSampleType(level->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        ForEachRun<S>(pointer.get(), count, [&](std::span<S> run) { GainRun<S>(run, gain, low, high); });
    });
}

} // namespace

std::optional<LoudnessFigures> MeasureLoudness(Project* project, SampleIndex start, SampleIndex end, const char* what)
{
    if (!IsPhysicalWithTracks(project)) {
        (void)RequirePhysical(project);
        return std::nullopt;
    }
    if (project->sampleRate <= 0) {
        ShowMessageF("Invalid sample rate %d: the loudness cannot be measured", project->sampleRate);
        return std::nullopt;
    }
    // At 48000 Hz the stretch needs at least 19200 frames.
    if (static_cast<double>(end - start) < kGatingBlockSeconds * project->sampleRate) {
        ShowMessageF("The %s is shorter than 400 ms: its loudness cannot be measured", what);
        return std::nullopt;
    }
    const auto tracks = static_cast<std::size_t>(project->trackCount);
    const bool mixed = tracks > 2;
    // Above two tracks heard measures the two-channel mix with no true peak, and peaks measures
    // each track for true peak only; with one or two tracks heard does both.
    const int heardMode = EBUR128_MODE_I | EBUR128_MODE_LRA | (mixed ? 0 : EBUR128_MODE_TRUE_PEAK);
    StatePtr heard = MakeState(mixed ? 2 : tracks, project->sampleRate, heardMode);
    StatePtr peaks = mixed ? MakeState(tracks, project->sampleRate, EBUR128_MODE_TRUE_PEAK) : nullptr;
    if (!heard || (mixed && !peaks)) {
        ShowMessage("The loudness meter cannot start: not enough memory");
        return std::nullopt;
    }
    if (!Feed(project, start, end, heard.get(), peaks.get()))
        return std::nullopt;
    LoudnessFigures figures;
    // Silence has no gated loudness: the call fails or gives a non-finite value, and the stretch
    // is refused.
    if (ebur128_loudness_global(heard.get(), &figures.integrated) != EBUR128_SUCCESS ||
        !std::isfinite(figures.integrated)) {
        ShowMessageF("The %s is silent: it has no loudness to measure", what);
        return std::nullopt;
    }
    // A loudness range that cannot be computed is reported as 0 rather than refusing the
    // measurement.
    if (ebur128_loudness_range(heard.get(), &figures.range) != EBUR128_SUCCESS || !std::isfinite(figures.range))
        figures.range = 0;
    figures.truePeak = mixed ? TruePeakDb(peaks.get(), tracks) : TruePeakDb(heard.get(), tracks);
    return figures;
}

std::optional<LoudnessPlan> PlanLoudness(Project* project, double target, double ceiling)
{
    if (!IsPhysicalWithTracks(project)) {
        (void)RequirePhysical(project);
        return std::nullopt;
    }
    SampleRegion region;
    if (!RequireRange(project, region))
        return std::nullopt;
    const auto figures = MeasureLoudness(project, region.start, region.end, "range");
    if (!figures)
        return std::nullopt;
    LoudnessPlan plan;
    plan.measured = *figures;
    // Target -23 and integrated -30 give +7 dB; ceiling -1 and true peak -5 give a ceiling gain of
    // +4 dB, so the plan passes the ceiling.
    plan.gain = target - figures->integrated;
    plan.ceilingGain = ceiling - figures->truePeak;
    return plan;
}

std::string CeilingText(const LoudnessPlan& plan, double target, double ceiling)
{
    // snprintf truncates anything beyond the 400 bytes.
    char text[400];
    std::snprintf(text, sizeof text,
                  "Normalizing to %.1f LUFS needs a gain of %+.1f dB, which brings the true peak to %+.1f dBTP, "
                  "above the ceiling of %.1f dBTP.\nThe gain that keeps the ceiling is %+.1f dB (%.1f LUFS).",
                  target, plan.gain, plan.measured.truePeak + plan.gain, ceiling, plan.ceilingGain,
                  plan.measured.integrated + plan.ceilingGain);
    return text;
}

bool ApplyRangeGain(Project* project, double gainDb)
{
    if (!IsPhysicalWithTracks(project))
        return false;
    const SampleRegion region = CurrentRegion(project);
    // Decibels to 16.16 linear: +6 dB is 10^0.3 ≈ 1.995, times 65536 rounds to 130762. A gain so
    // small that it rounds to exactly 65536 changes nothing and returns false before the undo
    // copy.
    const auto gain = static_cast<std::int64_t>(std::llround(std::pow(10.0, gainDb / 20.0) * kGainOne));
    if (region.Count() <= 0 || gain == kGainOne)
        return false;
    if (!SaveUndo(project))
        return false;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        SampleIndex start = region.start;
        SampleCount count = region.Count();
        // Each graphic level covers the range reduced by kGraphicReduction; start and count are
        // divided again, with integer division, for every deeper level.
        for (SampleInfo* level = track; level; level = level->graphic) {
            GainLevel(level, start, count, gain);
            start /= kGraphicReduction;
            count /= kGraphicReduction;
        }
    }
    MarkSamplesEdited(project, region.start, region.end);
    return true;
}

bool LoudnessNormalizeRange(Project* project, double target, double ceiling)
{
    const auto plan = PlanLoudness(project, target, ceiling);
    if (!plan)
        return false;
    // True when the gain to the target is larger than the gain that keeps the ceiling; nothing is
    // changed then.
    if (plan->PassesCeiling()) {
        ShowMessage(CeilingText(*plan, target, ceiling));
        return false;
    }
    return ApplyRangeGain(project, plan->gain);
}

} // namespace twr
