/*
 * Fades and normalizes sample ranges with integer fixed-point gains, then repeats the work on each
 * graphic level reached through the graphic link, with positions divided by kGraphicReduction per
 * level. FadeRange and NormalizeRange are the entry points: each requires a marked range on a
 * physical project, takes the undo copy and applies the per-track routine to every track.
 * Normalizing first measures one peak over all tracks, then scales every track by the single gain
 * derived from it, so the tracks keep their relative levels.
 */
#include "dsp/Fade.h"

#include "core/AppSettings.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "dsp/OperationFrame.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/SampleRegion.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace twr {

namespace {

// One in Q14: a gain of 16384 leaves a sample unchanged.
constexpr std::int32_t kQ14 = 16384;
constexpr std::int32_t kNormScale = 32512; // 127 * 256

// The low 32 bits of a product, as the fixed-point arithmetic keeps them
// (an unsigned 32-bit multiply: the same bits, no overflow, and vector code).
inline std::int32_t Low32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The running gain of a fade: g in Q14 and the carried fraction.
struct FadeRamp {
    // gain is the current Q14 gain; step is the change per sample in 1/16384 of a Q14 unit, and
    // carry collects those fractions.
    std::int32_t gain;
    std::int32_t step;
    std::int32_t carry = 0;

    void Advance()
    {
        carry += step;
        // Whole units move into gain, and the remainder stays in carry. With step 5000, the fourth
        // call makes carry 20000, raises gain by 1 and keeps 3616; a carry of -20000 moves gain by
        // -2 and keeps 12768.
        if (carry >= kQ14 || carry < -kQ14) {
            const std::int32_t whole = carry >> 14;
            carry -= whole * kQ14;
            gain += whole;
        }
    }
};

template <class S>
void FadeRun(std::span<S> run, FadeRamp& ramp, std::int32_t low, std::int32_t high)
{
    for (S& x : run) {
        // The Q14 product is shifted back to sample scale before clamping. A gain of 8192 (50 %)
        // turns 100 into 50, while gains above 16384 can push results past the track's range.
        const std::int32_t y = Low32(x, ramp.gain) >> 14;
        x = ClampSample<S>(y, low, high);
        ramp.Advance();
    }
}

void FadeLevel(SampleInfo* level, SampleIndex start, SampleIndex end, std::int32_t startPercent,
               std::int32_t endPercent)
{
    const SampleCount n = end - start;
    // n spans the whole range, but fitting stops at the level's end. The ramp therefore keeps its
    // full slope, and a cut-off range ends partway through it.
    const SampleCount fitting = std::min(end, level->length) - start;
    if (n <= 0 || start < 0 || fitting <= 0)
        return;
    const std::int32_t gs = (startPercent * kQ14) / 100;
    const std::int32_t ge = (endPercent * kQ14) / 100;
    // Going from 100 % to 0 % over 8192 samples gives gs 16384, ge 0 and step -32768, so each
    // Advance lowers gain by 2 and leaves carry at 0.
    FadeRamp ramp{gs, static_cast<std::int32_t>((ge - gs) * static_cast<double>(kQ14) / n)};
    PointerPtr pointer = OpenTrackPointer(level, start, kAccessWrite);
    if (!pointer)
        return;
    StartProgress(pointer.get(), start, start + fitting);
    const std::int32_t low = level->minValue;
    const std::int32_t high = level->maxValue;
    WithSampleType(level->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        ForEachRun<S>(pointer.get(), fitting, [&](std::span<S> run) { FadeRun<S>(run, ramp, low, high); });
    });
}

template <class S>
std::int32_t RunPeak(std::span<const S> run)
{
    std::int32_t peak = 0;
    for (S x : run)
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(x)));
    return peak;
}

// The largest magnitude up to and including the first sample that reaches
// limit (the whole run when none does).
template <class S>
std::int32_t RunPeakUntil(std::span<const S> run, std::int32_t limit, bool& reached)
{
    std::int32_t peak = 0;
    for (S x : run) {
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(x)));
        if (peak >= limit) {
            // reached makes FindMax skip every later run.
            reached = true;
            break;
        }
    }
    return peak;
}

template <class S>
void NormRun(std::span<S> run, std::int32_t gain, std::int32_t shift, std::int32_t low, std::int32_t high)
{
    for (S& x : run)
        x = ClampSample<S>(Low32(x, gain) >> shift, low, high);
}

void NormLevel(SampleInfo* level, SampleIndex start, SampleCount count, std::int32_t gain)
{
    count = std::min(count, level->length - start);
    if (start < 0 || count <= 0)
        return;
    PointerPtr pointer = OpenTrackPointer(level, start, kAccessWrite);
    if (!pointer)
        return;
    StartProgress(pointer.get(), start, start + count);
    // The shift pairs with the gain formula in Norm: it is 7 for 16-bit tracks and 15 for 8-bit
    // tracks.
    const std::int32_t shift = std::max(23 - level->bits, 0);
    const std::int32_t low = level->minValue;
    const std::int32_t high = level->maxValue;
    WithSampleType(level->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        ForEachRun<S>(pointer.get(), count, [&](std::span<S> run) { NormRun<S>(run, gain, shift, low, high); });
    });
}

} // namespace

void FadeTrack(SampleInfo* track, SampleIndex start, SampleIndex end, std::int32_t startPercent,
               std::int32_t endPercent)
{
    // Each level gets the same percentages over a scaled-down range. Integer division truncates
    // both ends, so with 128 the range [200, 1000) becomes [1, 7) on the first level.
    for (SampleInfo* level = track; level; level = level->graphic) {
        FadeLevel(level, start, end, startPercent, endPercent);
        start /= kGraphicReduction;
        end /= kGraphicReduction;
    }
}

FadeParams FadeParamsFromSettings()
{
    return {gSettings.fadeStartFactor, gSettings.fadeEndFactor};
}

bool FadeRange(Project* project)
{
    return FadeRange(project, FadeParamsFromSettings());
}

bool FadeRange(Project* project, const FadeParams& params)
{
    SampleRegion region;
    if (!IsPhysicalWithTracks(project) || !RequireRange(project, region))
        return false;
    if (!SaveUndo(project))
        return false;
    const std::int32_t startPercent = params.startPercent;
    const std::int32_t endPercent = params.endPercent;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) {
        FadeTrack(track, region.start, region.end, startPercent, endPercent);
    });
    // FadeTrack already scaled every graphic level, so no graphic rebuild follows here.
    MarkSamplesEdited(project, region.start, region.end);
    return true;
}

std::int32_t FindMax(SampleInfo* track, SampleIndex start, SampleCount count)
{
    if (!track)
        return 0;
    // A count running past the track end is cut to what remains. A negative start, or nothing
    // left, returns 0 without opening a pointer.
    count = std::min(count, track->length - start);
    if (start < 0 || count <= 0)
        return 0;
    PointerPtr pointer = OpenTrackPointer(track, start, kAccessRead);
    if (!pointer)
        return 0;
    const std::int32_t limit = track->maxValue;
    std::int32_t peak = 0;
    bool reached = false;
    WithSampleType(track->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        ForEachRun<S>(pointer.get(), count, [&](std::span<S> run) {
            // Once the limit has been reached, each later run returns at once.
            if (reached)
                return;
            const std::span<const S> samples(run);
            // Most runs stay below full scale: measure them with the plain
            // loop and look for the stopping sample only in a run that gets there.
            const std::int32_t runPeak = RunPeak<S>(samples);
            peak = std::max(peak, runPeak < limit ? runPeak : RunPeakUntil<S>(samples, limit, reached));
        });
    });
    return peak;
}

void Norm(SampleInfo* track, SampleIndex start, SampleCount count, std::int32_t peak, std::int32_t percent)
{
    if (!track || peak <= 0)
        return;
    // With percent 100 and a 16-bit peak of 16384, the gain is 128 * 32512 / 16384 = 254, and
    // 16384 * 254 >> 7 = 32512. An 8-bit peak of 64 gives 65024, and 64 * 65024 >> 15 = 127.
    const std::int32_t gain = ((percent * 128) / 100) * kNormScale / peak;
    for (SampleInfo* level = track; level; level = level->graphic) {
        NormLevel(level, start, count, gain);
        start /= kGraphicReduction;
        count /= kGraphicReduction;
    }
}

NormalizeParams NormalizeParamsFromSettings()
{
    return {gSettings.normalizeFactor};
}

bool NormalizeRange(Project* project)
{
    return NormalizeRange(project, NormalizeParamsFromSettings());
}

bool NormalizeRange(Project* project, const NormalizeParams& params)
{
    SampleRegion region;
    if (!IsPhysicalWithTracks(project) || !RequireRange(project, region))
        return false;
    // The tracks are measured at the same time; the peak is taken in track
    // order up to the first track that reaches full scale, as a scan track
    // after track would stop there.
    std::vector<std::int32_t> peaks(static_cast<std::size_t>(project->trackCount));
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t t) {
        if (static_cast<std::size_t>(t) < peaks.size())
            peaks[static_cast<std::size_t>(t)] = FindMax(track, region.start, region.Count());
    });
    std::int32_t peak = 0;
    std::size_t t = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (t == peaks.size())
            break;
        peak = std::max(peak, peaks[t++]);
        // Each track's own maximum is the stop test, applied after that track's peak has been
        // included.
        if (peak >= track->maxValue)
            break;
    }
    if (peak == 0)
        return false;
    if (!SaveUndo(project))
        return false;
    const std::int32_t percent = params.percent;
    ForEachTrack(project,
                 [&](SampleInfo* track, std::int32_t) { Norm(track, region.start, region.Count(), peak, percent); });
    MarkSamplesEdited(project, region.start, region.end);
    return true;
}

} // namespace twr
