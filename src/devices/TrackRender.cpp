/*
 * Turns a track into 16-bit samples for a window of positions. A physical track is read directly
 * by ReadTrack16. A virtual track is assembled by RenderVirtualTrack, which reads each object's
 * source through ReadTrack16 and then shapes it with ShapeObject. Shaping scales the stretch
 * between the fades by the object's volume in ApplyVolume, and multiplies each fade by a linear
 * fixed-point ramp through ApplyRamp and Ramp. Every path fills the whole output span, writing
 * zeros wherever no data is read.
 */
#include "devices/TrackRender.h"

#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/Sample16.h"
#include "core/SampleInfo.h"
#include "core/TrackReader.h"
#include "project/Project.h"

#include <algorithm>

namespace twr {

namespace {

// Peak gain of the fade ramps, before RampGain scales it by the object's volume.
constexpr std::int32_t kGainUnity = 16383;

// Multiplies samples by a gain that moves linearly from a to b (gains where
// 32768 is unity) over m frames, in 16.16 fixed point; only the frames from
// `skip` to `skip + out.size()` of the ramp are touched.
void Ramp(std::span<std::int16_t> out, std::int64_t a, std::int64_t b, std::int64_t m, std::int64_t skip)
{
    if (m <= 0)
        return;
    // The per-frame gain change in 16.16. For a=0 and b=32768 over m=4 frames, the gain's integer
    // part runs 0, 8192, 16384, 24576.
    const std::int64_t step = ((b - a) * 65536) / m;
    // Starting skip steps in lets a window that begins partway through a fade pick up the ramp
    // where it stands.
    std::int64_t gain = (a << 16) + step * skip;
    for (std::int16_t& s : out) {
        s = static_cast<std::int16_t>((s * (gain >> 16)) >> 15);
        gain += step;
    }
}

// Folds the object's volume into a ramp gain as g × 2 × volume / 65535, computed in unsigned
// 64-bit arithmetic.
std::int64_t RampGain(std::int64_t g, std::int32_t volume)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(g) * 2u * static_cast<std::uint32_t>(volume) / 65535u);
}

// Applies a ramp defined over [rampFrom, rampTo) with gains g0..g1 to the
// written part [lo, hi) (virtual positions) of a window starting at position.
void ApplyRamp(std::span<std::int16_t> window, SampleIndex position, std::int64_t rampFrom, std::int64_t rampTo,
               std::int64_t g0, std::int64_t g1, std::int32_t volume, std::int64_t lo, std::int64_t hi)
{
    // Clipping the ramp to the written part [lo, hi) keeps a fade from touching window samples
    // that belong to silence or to another object.
    const std::int64_t from = std::max(rampFrom, lo);
    const std::int64_t to = std::min(rampTo, hi);
    if (to <= from)
        return;
    // The ramp length stays the full fade length and the skip is the distance from the fade's
    // start, so a clipped piece keeps the slope of the whole fade.
    Ramp(window.subspan(static_cast<std::size_t>(from - position), static_cast<std::size_t>(to - from)),
         RampGain(g0, volume), RampGain(g1, volume), rampTo - rampFrom, from - rampFrom);
}

void ApplyVolume(std::span<std::int16_t> window, SampleIndex position, std::int64_t from, std::int64_t to,
                 std::int32_t volume)
{
    if (to <= from)
        return;
    // Halving and then shifting by 15 multiplies by volume / 65536. A volume of 65535 gives factor
    // 32767 and leaves samples almost unchanged.
    const std::int32_t factor = volume / 2;
    for (std::int16_t& s :
         window.subspan(static_cast<std::size_t>(from - position), static_cast<std::size_t>(to - from)))
        s = static_cast<std::int16_t>((s * factor) >> 15);
}

// Fades and volume of one object whose samples stand at [lo, hi) of the window.
void ShapeObject(const PlayListEntry* o, std::span<std::int16_t> window, SampleIndex position, std::int64_t lo,
                 std::int64_t hi)
{
    const std::int64_t p = position;
    const auto c = static_cast<std::int64_t>(window.size());
    // Plain volume covers only the stretch between the fades, because the fade ramps already carry
    // the volume through RampGain.
    if (o->volume != kVolumeUnity)
        ApplyVolume(window, position, std::max<std::int64_t>({o->start + o->fadeIn, p, lo}),
                    std::min<std::int64_t>({o->end - o->fadeOut, hi, p + c}), o->volume);
    const std::int64_t fi = o->fadeIn;
    // Skipped when the fade-in lies wholly before or after the window.
    if (fi != 0 && o->start < p + c && o->start + fi > p) {
        // The ramp over the whole fade; only the part inside the window and
        // the object's samples is applied.
        ApplyRamp(window, position, o->start, o->start + fi, 0, kGainUnity, o->volume, lo, hi);
    }
    const std::int64_t fo = o->fadeOut;
    if (fo != 0 && o->end - fo < p + c && o->end > p)
        ApplyRamp(window, position, o->end - fo, o->end, kGainUnity, 0, o->volume, lo, hi);
}

} // namespace

bool ReadTrack16(SampleInfo* track, SampleIndex from, std::span<std::int16_t> out)
{
    // Zeroing first makes every position outside the track silence, as well as anything not
    // reached before an early return.
    std::fill(out.begin(), out.end(), std::int16_t{0});
    if (!track || out.empty())
        return true;
    // Clips the request to the track's samples [0, length). Reading 30 samples from -10 of a
    // 15-sample track reads samples 0..15 into out[10..25).
    const std::int64_t first = std::max<std::int64_t>(from, 0);
    const std::int64_t last =
        std::min<std::int64_t>(std::int64_t{from} + static_cast<std::int64_t>(out.size()), track->length);
    if (last <= first)
        return true;
    // The reader opens at the first sample and reads forward. Next gives up to the requested bytes
    // per call, and an empty span is treated as a read failure.
    TrackReader reader(track, static_cast<std::int32_t>(first));
    if (!reader.Ok())
        return false;
    auto at = static_cast<std::size_t>(first - from);
    auto left = static_cast<std::size_t>(last - first);
    const auto width = static_cast<std::size_t>(track->bytesPerSample);
    while (left > 0) {
        const std::span<const std::uint8_t> bytes = reader.Next(left * width);
        if (bytes.empty())
            return false;
        // Only whole samples are counted, and each chunk is converted straight into its place in
        // out.
        const std::size_t n = bytes.size() / width;
        ConvertToSample16(bytes.data(), track->bytesPerSample, track->bits, out.subspan(at, n));
        at += n;
        left -= n;
    }
    return true;
}

bool RenderVirtualTrack(SampleInfo* track, SampleIndex position, std::span<std::int16_t> out)
{
    const std::int64_t p = position;
    const auto count = static_cast<std::int64_t>(out.size());
    std::int64_t w = 0; // frames of the window written so far
    // Objects are taken in list order. w moves to each object's written end, so the gap before the
    // next object is zeroed before its samples go in.
    for (PlayListEntry* o : Nodes<PlayListEntry>(track->objects)) {
        // An object is heard only until the next object in the list starts, even when its own end
        // lies later.
        std::int64_t audibleEnd = o->end;
        if (MinNode* next = NextNode(o))
            audibleEnd = std::min<std::int64_t>(audibleEnd, static_cast<PlayListEntry*>(next)->start);
        if (o->start > p + count || audibleEnd < p)
            continue;
        const std::int64_t from = std::max<std::int64_t>(o->start, p);
        const std::int64_t to = std::min(audibleEnd, p + count);
        if (to - from < 0)
            continue;
        if (from - p > w)
            std::fill(out.begin() + w, out.begin() + (from - p), std::int16_t{0});
        auto part = out.subspan(static_cast<std::size_t>(from - p), static_cast<std::size_t>(to - from));
        // Source position is sourceStart plus the distance into the object. With start 1000,
        // sourceStart 200 and a window from 1500, the source is read from 700.
        if (!ReadTrack16(o->sourceTrack, static_cast<SampleIndex>(o->sourceStart + from - o->start), part))
            return false;
        // Shaping gets the whole window plus the written range, since fade positions are virtual
        // positions measured against the window's start.
        ShapeObject(o, out, position, from, to);
        w = to - p;
    }
    // Silence after the last object that reached into the window.
    if (w < count)
        std::fill(out.begin() + w, out.end(), std::int16_t{0});
    return true;
}

bool RenderTrack(Project* project, SampleInfo* track, SampleIndex position, std::span<std::int16_t> out)
{
    if (project->IsVirtual())
        return RenderVirtualTrack(track, position, out);
    return ReadTrack16(track, position, out);
}

std::int32_t PlaybackChannels(const Project* project)
{
    return project->trackCount == 1 ? 1 : 2;
}

} // namespace twr
