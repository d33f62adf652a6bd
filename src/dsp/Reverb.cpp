/*
 * Adds five delayed and weighted copies of a range of each 16-bit track onto the same range, in
 * place. ComputeReverbTaps turns the room, decay and amount settings into delays and gains. Reverb
 * checks the project and range, takes the undo copy and runs ReverbTrack on every track.
 * ReverbTrack opens one write pointer per tap plus one reader and hands them to ReverbRuns, which
 * walks stretches that end at a page border, so each inner loop runs over plain memory. Because
 * the taps write into samples that are read later, reflections are themselves reflected again.
 */
#include "dsp/Reverb.h"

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
#include <cstdint>
#include <limits>

namespace twr {

namespace {

constexpr std::int32_t kTailSamples = 10; // the last samples of a range only feed reflections
// Gains of taps 0 to 4 in 1/65536 before scaling; ComputeReverbTaps multiplies each by amount /
// 100, so an amount of 50 gives 15000 for tap 0. The signs alternate from tap to tap.
constexpr std::array<std::int32_t, 5> kBaseGains = {30000, -25000, 16000, -9000, 7000};
// Factors for taps 1 to 4 only: delay = d0 * decay * spread, truncated. With d0 = 4410 and decay
// 10, tap 1 lands 4410 * 10 * 0.015 = 661.5, that is 661 samples after the source.
constexpr std::array<double, 4> kSpread = {0.015, 0.019, 0.024, 0.033};

// One pointer per tap plus the reader, all on the same track; a stretch ends
// at the nearest page border of any of them and where a tap stops writing.
struct TapWalk {
    VPointer* reader = nullptr;
    std::array<VPointer*, 5> writers{};
    // Frees the reader and all five writers when ReverbTrack returns, on every path, including
    // slots still null after a failed open.
    ~TapWalk()
    {
        for (VPointer* w : writers)
            FreeVPointer(w);
        FreeVPointer(reader);
    }
};

// True when the pointer has bytes left in its page, otherwise moves it to the next page; false
// only when there is no next page.
bool AtPage(VPointer* p)
{
    return p->current < p->pageEnd || NextPage(p);
}

// Whole 16-bit samples left between the pointer and the end of its page.
std::int32_t RoomIn(const VPointer* p)
{
    return static_cast<std::int32_t>((p->pageEnd - p->current) / static_cast<std::ptrdiff_t>(sizeof(std::int16_t)));
}

// Sample i of the range is added to the sample delay + i of every tap. A stretch is cut at the
// nearest page end of the reader and of every active writer, so all of them can be addressed as
// plain arrays for n samples. A page that cannot be fetched ends the walk early with the samples
// done so far kept.
void ReverbRuns(TapWalk& walk, const ReverbTaps& taps, std::int32_t count, std::int32_t low, std::int32_t high)
{
    std::int32_t i = 0;
    while (i < count) {
        if (!AtPage(walk.reader))
            return;
        std::int32_t n = std::min(RoomIn(walk.reader), count - i);
        std::array<std::int16_t*, 5> out{};
        std::array<std::int32_t, 5> gains{};
        std::int32_t active = 0;
        for (std::size_t k = 0; k < taps.size(); ++k) {
            // Samples this tap still writes: it stops once its write position s + delay + i
            // reaches s + count. With count 1000 and delay 600 the tap writes only while i < 400;
            // a delay of count or more never writes.
            const std::int32_t remaining = count - taps[k].delay - i;
            if (remaining <= 0)
                continue;
            if (!AtPage(walk.writers[k]))
                return;
            n = std::min({n, remaining, RoomIn(walk.writers[k])});
            out[static_cast<std::size_t>(active)] = reinterpret_cast<std::int16_t*>(walk.writers[k]->current);
            gains[static_cast<std::size_t>(active)] = taps[k].gain;
            ++active;
        }
        const auto* in = reinterpret_cast<const std::int16_t*>(walk.reader->current);
        // The taps may write into the stretch being read: keep sample order.
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t x = in[j];
            for (std::int32_t k = 0; k < active; ++k) {
                std::int16_t& y = out[static_cast<std::size_t>(k)][j];
                // The product is shifted in 64 bits and clamped to the track's range: x = 1000
                // with gain 15000 adds 15000000 >> 16 = 228.
                y = static_cast<std::int16_t>(std::clamp<std::int64_t>(
                    y + ((std::int64_t{x} * gains[static_cast<std::size_t>(k)]) >> 16), low, high));
            }
        }
        const auto bytes = static_cast<std::size_t>(n) * sizeof(std::int16_t);
        walk.reader->current += bytes;
        // Uses i before it is advanced, so exactly the writers picked as active above are moved on
        // by this stretch.
        for (std::size_t k = 0; k < taps.size(); ++k) {
            if (count - taps[k].delay - i > 0)
                walk.writers[k]->current += bytes;
        }
        i += n;
    }
}

// Computed in 64 bits so s + delay cannot overflow for delays near the 32-bit limit.
bool TapsFit(const ReverbTaps& taps, SampleIndex s, SampleCount length)
{
    return std::all_of(taps.begin(), taps.end(),
                       [&](const ReverbTap& tap) { return std::int64_t{s} + tap.delay < length; });
}

} // namespace

ReverbTaps ComputeReverbTaps(std::int32_t sampleRate, std::int32_t room, std::int32_t decay, std::int32_t amount)
{
    // First delay in samples from milliseconds: 44100 Hz and room 100 give 4410. Computed in 64
    // bits and clamped to [0, INT32_MAX].
    const auto d0 = static_cast<SampleCount>(
        std::clamp<std::int64_t>(std::int64_t{sampleRate} * room / 1000, 0, std::numeric_limits<std::int32_t>::max()));
    ReverbTaps taps{};
    taps[0].delay = d0;
    for (std::size_t k = 1; k < taps.size(); ++k) {
        const double d = static_cast<double>(d0) * decay * kSpread[k - 1];
        // Clamped as a double before the cast, so a huge or negative product still gives a delay
        // in [0, INT32_MAX].
        taps[k].delay = static_cast<SampleCount>(std::clamp(d, 0.0, 2147483647.0));
    }
    // Each gain is scaled in 64 bits and clamped to the 32-bit range, so large amounts cannot
    // wrap.
    for (std::size_t k = 0; k < taps.size(); ++k)
        taps[k].gain = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{kBaseGains[k]} * amount / 100,
                                                                          std::numeric_limits<std::int32_t>::min(),
                                                                          std::numeric_limits<std::int32_t>::max()));
    return taps;
}

bool ReverbTrack(SampleInfo* track, SampleIndex s, SampleIndex e, const ReverbTaps& taps)
{
    // A null track and tracks of any other width count as done and stay unchanged.
    if (!track || track->bytesPerSample != 2)
        return true;
    if (!TapsFit(taps, s, track->length)) {
        ShowMessage("Project is shorter than the delay");
        return false;
    }
    // The last kTailSamples samples of the range are not read as sources.
    const std::int32_t count = e - s - kTailSamples;
    if (count <= 0)
        return true;
    TapWalk walk;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        // Each writer starts at s plus its tap's delay; TapsFit above keeps that start inside the
        // track.
        walk.writers[k] = CreateShortPointer(track, s + taps[k].delay, kAccessWrite);
        if (!walk.writers[k]) {
            ShowMessage("No Pointer in BandPass");
            return true;
        }
    }
    walk.reader = CreateShortPointer(track, s, kAccessRead);
    if (!walk.reader) {
        ShowMessage("No Pointer in BandPass");
        return true;
    }
    // Progress follows the reader over the count source samples.
    StartProgress(walk.reader, s, s + count);
    ReverbRuns(walk, taps, count, track->minValue, track->maxValue);
    return true;
}

ReverbParams ReverbParamsFromSettings()
{
    return {gSettings.reverbRoom, gSettings.reverbDecay, gSettings.reverbAmount};
}

bool Reverb(Project* project)
{
    return Reverb(project, ReverbParamsFromSettings());
}

bool Reverb(Project* project, const ReverbParams& params)
{
    if (!RequirePhysical(project))
        return false;
    SampleRegion region;
    if (!RequireRange(project, region))
        return false;
    const SampleIndex s = region.start;
    const SampleIndex e = region.end;
    const ReverbTaps taps = ComputeReverbTaps(project->sampleRate, params.room, params.decay, params.amount);
    const SampleInfo* first = GetTrack(project, 0);
    // Checked once against the first track before SaveUndo, so a delay too long for the project is
    // refused without taking an undo copy or changing anything.
    if (first && first->bytesPerSample == 2 && !TapsFit(taps, s, first->length)) {
        ShowMessage("Project is shorter than the delay");
        return false;
    }
    if (!SaveUndo(project))
        return false;
    // The per-track result is discarded; a track failing its own check stays as it was while the
    // others are processed.
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) { (void)ReverbTrack(track, s, e, taps); });
    BuildGraphicOfTracks(project, s, e - s);
    // The taps write behind the range by up to their longest delay.
    SampleIndex reach = e;
    for (const auto& tap : taps)
        reach = std::max(reach, e + tap.delay);
    MarkSamplesEdited(project, s, std::min(reach, project->length));
    return true;
}

} // namespace twr
