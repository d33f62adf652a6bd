#pragma once

// What a virtual project sounds like, computed frame by frame straight from
// the rules of playback (each object's samples, volume and linear fade ramps
// in 16.16 fixed point; an object ends where the next one starts; tracks 1
// and 2 left and right, with 4 or 8 tracks the even ones mixed left and the
// odd ones right), independently of the renderer, which works block by block.

#include "TestSupport.h"

#include "core/PlayListEntry.h"
#include "project/Project.h"

#include <vector>

using namespace twr;

namespace twrtest {

// Gain (32768 = unity) of a linear ramp from a to b over m frames, at frame k.
inline std::int64_t RampGainAt(std::int64_t a, std::int64_t b, std::int64_t m, std::int64_t k)
{
    return ((a << 16) + ((b - a) * 65536) / m * k) >> 16;
}

// One virtual track over [from, to).
inline std::vector<std::int32_t> ReferenceTrack(SampleInfo* track, SampleIndex from, SampleIndex to)
{
    std::vector<std::int32_t> out(static_cast<std::size_t>(to - from), 0);
    std::vector<PlayListEntry*> objects;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
        objects.push_back(object);
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const PlayListEntry& o = *objects[k];
        const SampleIndex audibleEnd = k + 1 < objects.size() ? std::min(o.end, objects[k + 1]->start) : o.end;
        const Samples source = ReadTrack(o.sourceTrack);
        const std::int32_t shift = 16 - o.sourceTrack->bits;
        const std::int64_t top = 16383LL * 2 * o.volume / 65535; // the ramps' full gain
        for (SampleIndex x = std::max(o.start, from); x < std::min(audibleEnd, to); ++x) {
            const std::size_t at = static_cast<std::size_t>(o.sourceStart + x - o.start);
            std::int64_t s = at < source.size() ? source[at] * (1 << shift) : 0;
            if (o.fadeIn > 0 && x < o.start + o.fadeIn)
                s = (s * RampGainAt(0, top, o.fadeIn, x - o.start)) >> 15;
            else if (o.fadeOut > 0 && x >= o.end - o.fadeOut)
                s = (s * RampGainAt(top, 0, o.fadeOut, x - (o.end - o.fadeOut))) >> 15;
            else if (o.volume != kVolumeUnity)
                s = (s * (o.volume / 2)) >> 15;
            out[static_cast<std::size_t>(x - from)] = static_cast<std::int32_t>(s);
        }
    }
    return out;
}

// The project over [from, to), interleaved as playback sends it.
inline std::vector<std::int32_t> ReferenceMix(Project* project, SampleIndex from, SampleIndex to)
{
    const std::int32_t tracks = project->trackCount;
    const std::int32_t channels = tracks == 1 ? 1 : 2;
    const auto frames = static_cast<std::size_t>(to - from);
    std::vector<std::int32_t> sum(frames * static_cast<std::size_t>(channels), 0);
    for (std::int32_t t = 0; t < tracks; ++t) {
        const std::vector<std::int32_t> one = ReferenceTrack(GetTrack(project, t), from, to);
        const auto c = static_cast<std::size_t>(t % channels);
        for (std::size_t i = 0; i < frames; ++i)
            sum[i * static_cast<std::size_t>(channels) + c] += one[i];
    }
    if (tracks > 2)
        for (std::int32_t& v : sum)
            v /= (tracks + 1) / 2;
    return sum;
}

// The first index where a render differs from the reference, or -1 when it
// matches (and has the same size).
template <class Values>
inline std::int64_t FirstMismatch(const Values& rendered, const std::vector<std::int32_t>& reference)
{
    if (rendered.size() != reference.size())
        return 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (static_cast<std::int32_t>(rendered[i]) != reference[i])
            return static_cast<std::int64_t>(i);
    return -1;
}

} // namespace twrtest
