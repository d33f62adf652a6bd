/*
 * Applies recursive filters in double precision to the marked range of every track of a physical
 * project, writing the results back in place. Per track, Filter runs the band-pass, low-pass and
 * high-pass selected in the params' bits, in that order, so each one filters the output of the one
 * before. Every pass starts from zeroed history. Afterwards the graphic data of the range is
 * rebuilt and the edit is counted.
 */
#include "dsp/Filters.h"

#include "core/AppSettings.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "dsp/OperationFrame.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/SampleRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace twr {

namespace {

constexpr double kPi = 3.141592654;
// Outputs smaller than this are stored as exact zero, so a decaying recursion settles at zero
// instead of lingering in ever smaller values.
constexpr double kDenormal = 1e-200;

// Clamped and truncated toward zero; anything that is not a number writes 0.
std::int32_t ToSample(double y, std::int32_t low, std::int32_t high)
{
    if (!std::isfinite(y))
        return std::isnan(y) ? 0 : (y > 0 ? high : low);
    return static_cast<std::int32_t>(std::clamp(y, static_cast<double>(low), static_cast<double>(high)));
}

// Two-pole recursion y = g*x - b1*y1 - b2*y2, where b2 comes from the width and b1 from the centre
// frequency.
struct BandPassState {
    double g = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;

    double Step(double x)
    {
        double y = g * x - b1 * y1 - b2 * y2;
        if (std::fabs(y) < kDenormal)
            y = 0.0;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// First-order sections from the bilinear transform: pole p, input gain b,
// and the sign of the previous input (+1 low-pass, -1 high-pass). p is
// chosen so that the response is 1/sqrt(2) at the set frequency.
struct OnePoleState {
    double b = 0.0;
    double p = 0.0;
    double sign = 1.0;
    double x1 = 0.0;
    double y1 = 0.0;

    double Step(double x)
    {
        // A sign of +1 adds the previous input (low-pass), -1 subtracts it (high-pass), and 0
        // drops it.
        double y = b * (x + sign * x1) + p * y1;
        if (std::fabs(y) < kDenormal)
            y = 0.0;
        x1 = x;
        y1 = y;
        return y;
    }
};

enum class OnePoleKind { LowPass, HighPass };

OnePoleState MakeOnePole(OnePoleKind kind, std::int32_t frequency, std::int32_t sampleRate)
{
    OnePoleState state;
    const bool low = kind == OnePoleKind::LowPass;
    state.sign = low ? 1.0 : -1.0;
    const double nyquist = sampleRate / 2.0;
    if (sampleRate <= 0 || frequency <= 0) {
        state.b = low ? 0.0 : 1.0; // low-pass: nothing passes; high-pass: x - x1 + y1 = x
        state.p = low ? 0.0 : 1.0;
        return state;
    }
    // sign 0 removes x1, so the low-pass becomes y = x, and the high-pass, with b and p both 0,
    // outputs 0.
    if (frequency >= nyquist) {
        state.b = low ? 1.0 : 0.0; // low-pass: identity below; high-pass: nothing passes
        state.sign = 0.0;
        return state;
    }
    const double w = 2.0 * kPi * frequency / sampleRate;
    // At a rate of 44100 and 11025 Hz, w is pi/2, p is 0 and b is 0.5. The low-pass is then y =
    // 0.5 * (x + x1) and the high-pass y = 0.5 * (x - x1).
    state.p = std::cos(w) / (1.0 + std::sin(w));
    state.b = low ? (1.0 - state.p) / 2.0 : (1.0 + state.p) / 2.0;
    return state;
}

BandPassState MakeBandPass(std::int32_t centre, std::int32_t width, std::int32_t sampleRate)
{
    BandPassState state;
    // With no usable rate, every coefficient stays 0 and the band-pass writes zeros.
    if (sampleRate <= 0)
        return state;
    const double r = sampleRate;
    const double w = std::max(width, 0);
    // A width of 0 (negative widths are clamped to 0) gives b2 = exp(0) = 1; the wider the band,
    // the smaller b2.
    state.b2 = std::exp(w / r * -2.0 * kPi);
    state.b1 = state.b2 / (state.b2 + 1.0) * std::cos(centre / r * 2.0 * kPi) * -4.0;
    const double g2 = (1.0 - state.b2) * ((state.b2 + 1.0) * (state.b2 + 1.0) - state.b1 * state.b1) / (state.b2 + 1.0);
    // A non-positive g2 makes the input gain 0. With b2 = 1, g2 is 0, so a zero-width band only
    // echoes its history, which starts at zero.
    state.g = g2 > 0.0 ? std::sqrt(g2) : 0.0;
    return state;
}

template <class S, class State>
void FilterRuns(VPointer* pointer, std::int32_t count, State& state, std::int32_t low, std::int32_t high)
{
    // state is shared by reference across the runs of one range, so the recursion continues over
    // page borders.
    WalkRuns<S>(pointer, count, [&](std::span<S> run) {
        for (S& sample : run)
            sample = static_cast<S>(ToSample(state.Step(static_cast<double>(sample)), low, high));
    });
}

template <class State>
void RunFilter(SampleInfo* track, SampleIndex s, SampleIndex e, State state, const char* noPointer)
{
    // The state arrives by value, so each call starts from the zeroed history set up by the Make
    // functions. Tracks that are not 8- or 16-bit are left untouched.
    if (!track || e <= s || (track->bytesPerSample != 1 && track->bytesPerSample != 2))
        return;
    VPointer* pointer = CreateVPointer(track, s, kAccessWrite, track->bytesPerSample);
    if (!pointer) {
        ShowMessage(noPointer);
        return;
    }
    StartProgress(pointer, s, e);
    if (track->bytesPerSample == 1)
        FilterRuns<std::int8_t>(pointer, e - s, state, track->minValue, track->maxValue);
    else
        FilterRuns<std::int16_t>(pointer, e - s, state, track->minValue, track->maxValue);
    FreeVPointer(pointer);
}

} // namespace

void BandPass(SampleInfo* track, SampleIndex s, SampleIndex e, std::int32_t centre, std::int32_t width,
              std::int32_t sampleRate)
{
    RunFilter(track, s, e, MakeBandPass(centre, width, sampleRate), "No Pointer in BandPass");
}

void LowPass(SampleInfo* track, SampleIndex s, SampleIndex e, std::int32_t frequency, std::int32_t sampleRate)
{
    RunFilter(track, s, e, MakeOnePole(OnePoleKind::LowPass, frequency, sampleRate), "No Pointer in LowPass");
}

void HighPass(SampleInfo* track, SampleIndex s, SampleIndex e, std::int32_t frequency, std::int32_t sampleRate)
{
    RunFilter(track, s, e, MakeOnePole(OnePoleKind::HighPass, frequency, sampleRate), "No Pointer in HighPass");
}

FilterParams FilterParamsFromSettings()
{
    return {gSettings.filterSelection, gSettings.lowPassFrequency, gSettings.highPassFrequency,
            gSettings.bandPassFrequency, gSettings.bandPassWidth};
}

bool Filter(Project* project)
{
    return Filter(project, FilterParamsFromSettings());
}

bool Filter(Project* project, const FilterParams& params)
{
    if (!RequirePhysical(project))
        return false;
    SampleRegion region;
    if (!RequireRange(project, region))
        return false;
    const SampleIndex s = region.start;
    const SampleIndex e = region.end;
    if (!SaveUndo(project))
        return false;
    const std::int32_t select = params.selection;
    const std::int32_t rate = project->sampleRate;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) {
        if (select & kBandPassActive)
            BandPass(track, s, e, params.bandPassFrequency, params.bandPassWidth, rate);
        if (select & kLowPassActive)
            LowPass(track, s, e, params.lowPassFrequency, rate);
        if (select & kHighPassActive)
            HighPass(track, s, e, params.highPassFrequency, rate);
    });
    // The filters changed only the full-resolution samples, so the graphic data of [s, e) is
    // rebuilt from them.
    BuildGraphicOfTracks(project, s, e - s);
    MarkSamplesEdited(project, s, e);
    return true;
}

} // namespace twr
