/*
 * Carries out the elementary sample operations on physical projects with integer arithmetic on 8-
 * and 16-bit tracks. Level operations either rewrite samples in place, one page run at a time,
 * through TransformLevel with a body chosen per sample type by WithSampleType, or walk their own
 * read and write pointers (ReverseLevel, HalveLevel, DoubleLevel). ForEachLevel repeats a level
 * operation down a track's chain of graphic levels. Every public operation keeps the same order:
 * check the project or range, SaveUndo, process the tracks, then update length, rate, range and
 * positions and mark the change.
 */
#include "dsp/SampleOps.h"

#include "core/MemoryLimits.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "dsp/OperationFrame.h"
#include "edit/AdjustPositions.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/SampleRegion.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace twr {

namespace {

// Runs body(level, position, count) on the track and then on each graphic
// level below it, with position and count divided by 128 per level.
template <class Body>
void ForEachLevel(SampleInfo* track, SampleIndex position, SampleCount count, Body&& body)
{
    // Each step divides position and count by kGraphicReduction for the next level: position 300
    // and count 1000 become 2 and 7. The count is clipped to the level's length, and a level with
    // nothing left in range is skipped while the walk continues to the next one.
    for (SampleInfo* level = track; level;
         level = level->graphic, position /= kGraphicReduction, count /= kGraphicReduction) {
        const SampleCount n = std::min(count, level->length - position);
        if (position >= 0 && n > 0)
            body(level, position, n);
    }
}

// Rewrites count samples of one level in place: body(std::span<S> run,
// minimum, maximum) per page run.
template <class Body>
void TransformLevel(SampleInfo* level, SampleIndex position, SampleCount count, Body&& body)
{
    // An unopenable pointer leaves this level unchanged; the caller goes on with the other levels
    // and tracks.
    PointerPtr pointer = OpenTrackPointer(level, position, kAccessWrite);
    if (!pointer)
        return;
    StartProgress(pointer.get(), position, position + count);
    // The track's value range, read once and passed to every run's body for clamping.
    const std::int32_t low = level->minValue;
    const std::int32_t high = level->maxValue;
    WithSampleType(level->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        ForEachRun<S>(pointer.get(), count, [&](std::span<S> run) { body(run, low, high); });
    });
}

template <class S>
void ShiftLeftClamped(std::span<S> run, std::int32_t low, std::int32_t high)
{
    for (S& x : run)
        x = ClampSample<S>(static_cast<std::int32_t>(x) * 2, low, high);
}

template <class S>
void ShiftRight(std::span<S> run, std::int32_t, std::int32_t)
{
    // Arithmetic shift of the widened value; the magnitude never grows, so no clamp is applied.
    for (S& x : run)
        x = static_cast<S>(static_cast<std::int32_t>(x) >> 1);
}

template <class S>
void Negate(std::span<S> run, std::int32_t low, std::int32_t high)
{
    // Negated in 32 bits, so -32768 gives 32768, which the clamp brings back into the track's
    // range.
    for (S& x : run)
        x = ClampSample<S>(-static_cast<std::int32_t>(x), low, high);
}

// Swaps count / 2 pairs from both ends of [position, position + count).
template <class S>
void ReverseLevel(SampleInfo* level, SampleIndex position, SampleCount count)
{
    // Zero or one sample has nothing to swap.
    if (count < 2)
        return;
    PointerPtr up = OpenTrackPointer(level, position, kAccessWrite);
    if (!up)
        return;
    PointerPtr down = OpenTrackPointer(level, position + count - 1, kAccessWrite);
    if (!down)
        return;
    // For count 5 there are 2 steps swapping 0 with 4 and 1 with 3; the middle sample is never
    // touched.
    StartProgress(up.get(), position, position + count / 2);
    SampleCount steps = count / 2;
    while (steps > 0) {
        // A stretch ends where the up pointer leaves its page or the down pointer passes below the
        // start of its page, so both sides can be indexed directly.
        const std::int32_t n = std::min({SamplesLeftInPage<S>(up.get()), SamplesDownToPageStart<S>(down.get()), steps});
        S* low = reinterpret_cast<S*>(up->current);
        S* high = reinterpret_cast<S*>(down->current);
        for (std::int32_t i = 0; i < n; ++i)
            std::swap(low[i], high[-i]);
        up->current += static_cast<std::ptrdiff_t>(n) * static_cast<std::ptrdiff_t>(sizeof(S));
        down->current -= static_cast<std::ptrdiff_t>(n) * static_cast<std::ptrdiff_t>(sizeof(S));
        steps -= n;
        // Stops before fetching pages when the swaps are done, so neither pointer is moved past
        // the middle.
        if (steps == 0)
            break;
        if (up->current >= up->pageEnd && !NextPage(up.get()))
            break;
        if (down->current < down->pageStart && !PrevPage(down.get()))
            break;
    }
}

// out[k] = (s[2k] + s[2k + 1]) / 2 for k < count / 2, written over the front.
template <class S>
void HalveLevel(SampleInfo* level, SampleCount count)
{
    const SampleCount pairs = count / 2;
    if (pairs <= 0)
        return;
    // Reader and writer start at 0; the writer at k never overtakes the reader at 2k + 2, so
    // writing over the front is fine.
    PointerPtr read = OpenTrackPointer(level, 0, kAccessRead);
    if (!read)
        return;
    PointerPtr write = OpenTrackPointer(level, 0, kAccessWrite);
    if (!write)
        return;
    StartProgress(write.get(), 0, pairs);
    for (SampleCount k = 0; k < pairs; ++k) {
        const std::int32_t first = At<S>(read.get());
        StepUp(read.get());
        const std::int32_t second = At<S>(read.get());
        StepUp(read.get());
        // Integer division truncates toward zero: -3 and -2 give -2. With an odd count the last
        // sample is dropped.
        At<S>(write.get()) = static_cast<S>((first + second) / 2);
        StepUp(write.get());
    }
}

// From the end toward the start: out[2i + 1] = s[i], out[2i] =
// (s[i] + s[i - 1]) / 2, with s[-1] read as s[0]. The level has room for
// 2 * count samples.
template <class S>
void DoubleLevel(SampleInfo* level, SampleCount count)
{
    if (count <= 0)
        return;
    // Works from the end because output 2i and 2i + 1 lie at or after input i, so writing never
    // overwrites an input sample still to be read.
    PointerPtr read = OpenTrackPointer(level, count - 1, kAccessRead);
    if (!read)
        return;
    PointerPtr write = OpenTrackPointer(level, 2 * count - 1, kAccessWrite);
    if (!write)
        return;
    // Progress counts down from 2 * count toward 0 as the writer moves backward.
    StartProgress(write.get(), 2 * count, 0);
    std::int32_t current = At<S>(read.get());
    // For 10, 20: i = 1 writes 20 to out[3] and 15 to out[2]; i = 0 reuses 10 as its predecessor
    // and writes 10 to out[1] and out[0].
    for (SampleCount i = count - 1; i >= 0; --i) {
        std::int32_t previous = current;
        if (i > 0) {
            StepDown(read.get());
            previous = At<S>(read.get());
        }
        At<S>(write.get()) = static_cast<S>(current);
        StepDown(write.get());
        At<S>(write.get()) = static_cast<S>((current + previous) / 2);
        // At sample 0 the writer is not stepped below the start of the level.
        if (i > 0)
            StepDown(write.get());
        current = previous;
    }
}

// A snapshot of the track list, so DoubleSampleData can walk it several times and undo growth
// track by track.
std::vector<SampleInfo*> Tracks(Project* project)
{
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        tracks.push_back(track);
    return tracks;
}

// The whole-project operations run on physical projects with samples.
bool HasSamples(const Project* project)
{
    return IsPhysicalWithTracks(project) && project->length > 0;
}

// RequireRange fills region; an empty range refuses the operation.
bool RangeOperationAllowed(Project* project, SampleRegion& region)
{
    return IsPhysicalWithTracks(project) && RequireRange(project, region);
}

void ScaleCurrentRange(Project* project, std::int64_t numerator, std::int64_t denominator)
{
    MarkedRange& range = project->currentRange;
    // Scaled in 64 bits before the cast back, so doubling a large start cannot overflow; halving
    // 101 ... 301 gives 50 ... 150.
    range.start = static_cast<std::int32_t>(range.start * numerator / denominator);
    range.end = static_cast<std::int32_t>(range.end * numerator / denominator);
}

} // namespace

bool SetZero(Project* project)
{
    SampleRegion region;
    if (!RangeOperationAllowed(project, region))
        return false;
    if (!SaveUndo(project))
        return false;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) { Clear(track, region.start, region.Count()); });
    MarkSamplesEdited(project, region.start, region.end);
    return true;
}

bool ChangeAmplitude(Project* project, AmplitudeChange change)
{
    if (!HasSamples(project))
        return false;
    if (!SaveUndo(project))
        return false;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) {
        ForEachLevel(track, 0, project->length, [change](SampleInfo* level, SampleIndex position, SampleCount n) {
            TransformLevel(level, position, n, [change](auto run, std::int32_t low, std::int32_t high) {
                using S = typename decltype(run)::element_type;
                if (change == AmplitudeChange::Double)
                    ShiftLeftClamped<S>(run, low, high);
                else
                    ShiftRight<S>(run, low, high);
            });
        });
    });
    MarkSamplesEdited(project, 0, project->length);
    return true;
}

bool InvertRange(Project* project)
{
    SampleRegion region;
    if (!RangeOperationAllowed(project, region))
        return false;
    if (!SaveUndo(project))
        return false;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) {
        // The count is clipped to the track's length; only the track itself is negated, none of
        // its graphic levels.
        TransformLevel(track, region.start, std::min(region.Count(), track->length - region.start),
                       [](auto run, std::int32_t low, std::int32_t high) {
                           Negate<typename decltype(run)::element_type>(run, low, high);
                       });
    });
    MarkSamplesEdited(project, region.start, region.end);
    return true;
}

bool BackwardRange(Project* project)
{
    SampleRegion region;
    if (!RangeOperationAllowed(project, region))
        return false;
    if (!SaveUndo(project))
        return false;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) {
        ForEachLevel(track, region.start, region.Count(), [](SampleInfo* level, SampleIndex position, SampleCount n) {
            WithSampleType(level->bytesPerSample, [&](auto tag) { ReverseLevel<decltype(tag)>(level, position, n); });
        });
    });
    MarkSamplesEdited(project, region.start, region.end);
    return true;
}

bool HalveSampleData(Project* project)
{
    if (!HasSamples(project))
        return false;
    // Lengths are taken before SaveUndo; an odd length loses its last sample.
    const SampleCount oldLength = project->length;
    const SampleCount newLength = oldLength / 2;
    if (!SaveUndo(project))
        return false;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // Every level is halved over its own clipped count before the track is cut to newLength.
        ForEachLevel(track, 0, oldLength, [](SampleInfo* level, SampleIndex, SampleCount n) {
            WithSampleType(level->bytesPerSample, [&](auto tag) { HalveLevel<decltype(tag)>(level, n); });
        });
        // Shrinking keeps the samples before the cut even when it fails.
        (void)SetSampleSize(track, newLength);
    }
    project->length = newLength;
    // Integer halving: an odd rate such as 44101 becomes 22050.
    project->sampleRate /= 2;
    ScaleCurrentRange(project, 1, 2);
    AdjustPositions(project, oldLength, 0, oldLength, AdjustType::Halved);
    MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    MarkSamplesChanged(project, kAllTracks, 0, kToProjectEnd);
    return true;
}

bool DoubleSampleData(Project* project)
{
    if (!HasSamples(project))
        return false;
    const SampleCount oldLength = project->length;
    // Keeps oldLength * 2 inside the 32-bit range.
    if (oldLength > INT32_MAX / 2)
        return false;
    const SampleCount newLength = oldLength * 2;
    const std::vector<SampleInfo*> tracks = Tracks(project);
    std::int64_t grownMemory = 0; // RAM tracks hold their new samples in memory
    for (const SampleInfo* track : tracks) {
        // HD tracks grow in their working files, so only RAM tracks add oldLength * bytesPerSample
        // each to the memory check.
        if (track->storage != kStorageHd)
            grownMemory += std::int64_t{oldLength} * track->bytesPerSample;
    }
    // The memory check comes before SaveUndo, so a refusal takes no undo copy.
    if (!RequireSampleMemory(grownMemory))
        return false;
    if (!SaveUndo(project))
        return false;
    for (SampleInfo* track : tracks) {
        // Every track is grown before any sample is moved, so on a failure shrinking all tracks
        // back to oldLength restores them with their samples still in place.
        if (!SetSampleSize(track, newLength)) {
            for (SampleInfo* grown : tracks)
                (void)SetSampleSize(grown, oldLength);
            return false;
        }
    }
    for (SampleInfo* track : tracks) {
        // Each level is doubled over its own clipped count of old samples.
        ForEachLevel(track, 0, oldLength, [](SampleInfo* level, SampleIndex, SampleCount n) {
            WithSampleType(level->bytesPerSample, [&](auto tag) { DoubleLevel<decltype(tag)>(level, n); });
        });
    }
    project->length = newLength;
    project->sampleRate *= 2;
    ScaleCurrentRange(project, 2, 1);
    AdjustPositions(project, oldLength, 0, newLength, AdjustType::Doubled);
    MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    MarkSamplesChanged(project, kAllTracks, 0, kToProjectEnd);
    return true;
}

} // namespace twr
