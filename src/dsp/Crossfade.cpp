/*
 * Mixes clip material into a physical project with a linear fixed-point ramp, track by track.
 * CrossfadeTrack runs the per-sample mix over paired read and write pointers. CrossfadeWithClip
 * checks the clip, takes the undo copy and pairs project tracks with clip tracks in list order.
 * BuildLoop moves the project's current range to select the material and hands it to the copier
 * callback, then moves the range again for the crossfade and finally puts the range back.
 */
#include "dsp/Crossfade.h"

#include "core/PlayListEntry.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dsp/OperationFrame.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "project/RangeList.h"
#include "project/SampleRegion.h"

#include <algorithm>

namespace twr {

namespace {

constexpr std::uint32_t kFullWeight = 0x80000000u; // 2^31
constexpr const char* kLoopRangeName = "F1";

// The two weights always sum to 2^31, because each step moves the same amount from one to the
// other. The struct is passed by reference, so the ramp continues across page runs.
struct CrossfadeWeights {
    std::uint32_t destination = kFullWeight;
    std::uint32_t source = 0;
    std::uint32_t step;
};

// Only the top 16 bits of each weight are used, so each is at most 32768 and >> 15 removes the
// scale. With count 4 the step is 2^29: the first sample gets wd 32768 and ws 0 and keeps d, and
// the second gets wd 24576 and ws 8192, giving 0.75 d + 0.25 s.
template <class S>
void CrossfadeRun(std::span<const S> in, std::span<S> out, CrossfadeWeights& w)
{
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto wd = static_cast<std::int32_t>(w.destination >> 16);
        const auto ws = static_cast<std::int32_t>(w.source >> 16);
        out[i] = static_cast<S>((out[i] * wd + in[i] * ws) >> 15);
        w.destination -= w.step;
        w.source += w.step;
    }
}

SampleInfo* FirstTrackOf(Project* project)
{
    return static_cast<SampleInfo*>(FirstNode(&project->tracks));
}

// The refusals of "Crossfade", in their order; true when it may run.
bool CrossfadeAllowed(Project* project, Project* clip)
{
    if (!clip) {
        ShowMessage("No Clip !");
        return false;
    }
    if (clip == project) {
        ShowMessage("Cannot crossfade Clip with Clip");
        return false;
    }
    if (clip->length <= 0) {
        ShowMessage("Clip is empty !");
        return false;
    }
    // The fade occupies the clip's length of samples just before the range start, so that start
    // must be at least the clip length; a start of 1000 with a 1200-sample clip is refused.
    if (CurrentRegion(project).start - clip->length < 0) {
        ShowMessage("Clip to big!");
        return false;
    }
    SampleInfo* first = FirstTrackOf(project);
    SampleInfo* clipFirst = FirstTrackOf(clip);
    if (!first || !clipFirst || first->bits != clipFirst->bits) {
        ShowMessage("Project and Clip have different resolutions!");
        return false;
    }
    return true;
}

// The position of the stored cursor closest below s with
// max(s - length, 0) < position < s, or -1.
SampleIndex CursorBelow(Project* project, SampleIndex s, SampleCount length)
{
    // Both bounds are exclusive. For s 1000 and length 400, cursors at 700 and 900 qualify and 900
    // is returned, while cursors at 600 or 1000 do not.
    const SampleIndex low = std::max(s - length, 0);
    SampleIndex best = -1;
    for (PlayListEntry* cursor : Nodes<PlayListEntry>(project->cursors)) {
        const SampleIndex position = cursor->sourceStart;
        if (position > low && position < s)
            best = std::max(best, position);
    }
    return best;
}

} // namespace

void CrossfadeTrack(SampleInfo* source, SampleInfo* destination, SampleIndex position, SampleCount count)
{
    if (!source || !destination || count <= 0 || position < 0)
        return;
    // Fewer samples are processed when the source or the rest of the destination is shorter. The
    // step below is still based on count, so a shortened fade stops before the source reaches full
    // weight.
    const SampleCount fitting = std::min({count, source->length, destination->length - position});
    if (fitting <= 0)
        return;
    PointerPtr read = OpenTrackPointer(source, 0, kAccessRead);
    if (!read) {
        ShowMessage("No Source Pointer in Crossfade");
        return;
    }
    PointerPtr write = OpenTrackPointer(destination, position, kAccessWrite);
    if (!write || write->step != read->step) {
        ShowMessage("No Dest Pointer in Crossfade");
        return;
    }
    StartProgress(write.get(), position, position + fitting);
    CrossfadeWeights weights{.step = kFullWeight / static_cast<std::uint32_t>(count)};
    WithSampleType(destination->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        ForEachRunPair<S, S>(read.get(), write.get(), fitting, [&](std::span<S> in, std::span<S> out) {
            CrossfadeRun<S>(std::span<const S>(in), out, weights);
        });
    });
}

bool CrossfadeWithClip(Project* project, Project* clip)
{
    if (!IsPhysicalWithTracks(project) || !CrossfadeAllowed(project, clip))
        return false;
    const SampleCount length = clip->length;
    const SampleIndex a = CurrentRegion(project).start - length;
    if (!SaveUndo(project))
        return false;
    auto* clipTrack = static_cast<SampleInfo*>(FirstNode(&clip->tracks));
    // Tracks pair by position. When the clip has fewer tracks, the remaining project tracks are
    // left as they are; extra clip tracks are ignored.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (!clipTrack)
            break;
        CrossfadeTrack(clipTrack, track, a, length);
        clipTrack = static_cast<SampleInfo*>(NextNode(clipTrack));
    }
    BuildProjectGraphic(project, a, length);
    MarkSamplesEdited(project, std::max(a, 0), a + length);
    return true;
}

bool BuildLoop(Project* project, const ClipCopier& copyRangeToClip)
{
    if (!IsPhysicalWithTracks(project))
        return false;
    SampleRegion region;
    if (!RequireRange(project, region))
        return false;
    const MarkedRange before = project->currentRange;
    if (!StoreRange(project, kLoopRangeName))
        return false;
    const SampleIndex s = region.start;
    const SampleCount r = region.Count();
    // With no cursor in reach, the loop start falls half the range before s. For example, s 1000
    // and e 1400 give w 800, and a result below 0 becomes 0.
    SampleIndex w = CursorBelow(project, s, r);
    if (w < 0)
        w = std::max(s - r / 2, 0);

    SetRange(project, {w, s, before.upper, before.lower});
    Project* clip = copyRangeToClip ? copyRangeToClip(project) : nullptr;
    bool crossfaded = false;
    if (clip) {
        // Collapsing the range to the point e makes CrossfadeWithClip start at e minus the clip
        // length. With w 800 and s 1000, the 200 copied samples fade over [1200, 1400).
        SetRange(project, {region.end, region.end, before.upper, before.lower});
        crossfaded = CrossfadeWithClip(project, clip);
    }
    if (!RecallRange(project, kLoopRangeName))
        SetRange(project, before);
    return crossfaded;
}

} // namespace twr
