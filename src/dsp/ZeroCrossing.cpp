/*
 * Finds zero crossings on a track and moves a border of the project's current range to one.
 * NextZeroCrossing and PreviousZeroCrossing take the sample next to p as the reference. They scan
 * with a read pointer, one sample per step, until a sample has the opposite sign.
 * MoveToZeroCrossing always searches the first track, then orders and clamps the two borders and
 * hands them to SetRange.
 */
#include "dsp/ZeroCrossing.h"

#include "core/SampleInfo.h"
#include "edit/SampleRuns.h"
#include "project/Project.h"

#include <algorithm>
#include <utility>

namespace twr {

namespace {

constexpr SampleIndex kLowestPreviousBorder = 2;

bool Opposite(std::int32_t reference, std::int32_t sample)
{
    if (reference > 0)
        return sample < 0;
    if (reference < 0)
        return sample > 0;
    return sample != 0;
}

std::int32_t SampleAt(VPointer* pointer)
{
    return pointer->step == 1 ? std::int32_t{At<std::int8_t>(pointer)} : std::int32_t{At<std::int16_t>(pointer)};
}

// Scans upward from the sample after `from` up to `last`; the index of the
// first sample opposite to the reference, or -1.
SampleIndex ScanUp(SampleInfo* track, SampleIndex from, SampleIndex last, std::int32_t reference)
{
    if (from > last)
        return -1;
    PointerPtr pointer = OpenTrackPointer(track, from, kAccessRead);
    if (!pointer)
        return -1;
    for (SampleIndex q = from; q <= last; ++q) {
        if (Opposite(reference, SampleAt(pointer.get())))
            return q;
        // The pointer moves only while q is below last, so it never steps past the scanned range.
        if (q < last)
            StepUp(pointer.get());
    }
    return -1;
}

SampleIndex ScanDown(SampleInfo* track, SampleIndex from, SampleIndex lowest, std::int32_t reference)
{
    if (from < lowest)
        return -1;
    PointerPtr pointer = OpenTrackPointer(track, from, kAccessRead);
    if (!pointer)
        return -1;
    for (SampleIndex q = from; q >= lowest; --q) {
        if (Opposite(reference, SampleAt(pointer.get())))
            return q;
        // The pointer moves only while q is above lowest, so it never steps below the scanned
        // range.
        if (q > lowest)
            StepDown(pointer.get());
    }
    return -1;
}

std::int32_t ReadOne(SampleInfo* track, SampleIndex index)
{
    PointerPtr pointer = OpenTrackPointer(track, index, kAccessRead);
    return pointer ? SampleAt(pointer.get()) : 0;
}

} // namespace

SampleIndex NextZeroCrossing(SampleInfo* track, SampleIndex p)
{
    const SampleIndex last = track->length - 1;
    // A p at or past the last sample, or negative, returns last without scanning.
    if (p < 0 || p >= last)
        return last;
    // For samples 5, 3, -2 from p = 0, the reference is 5; index 1 (3) is not opposite and index 2
    // (-2) is, so the result is 2.
    const SampleIndex q = ScanUp(track, p + 1, last, ReadOne(track, p));
    return q >= 0 ? q : last;
}

SampleIndex PreviousZeroCrossing(SampleInfo* track, SampleIndex p)
{
    if (p - 1 < 0 || p - 1 >= track->length)
        return kLowestPreviousBorder;
    // With s[9] = 4, s[8] = 2 and s[7] = -1 and p = 10, the scan finds q = 7 and returns 8. That
    // is the first sample of the run that shares the sign of s[p - 1]. For p = 2 the scan starts
    // at 0, below the lowest index, so the result is kLowestPreviousBorder.
    const SampleIndex q = ScanDown(track, p - 2, kLowestPreviousBorder, ReadOne(track, p - 1));
    return q >= 0 ? q + 1 : kLowestPreviousBorder;
}

RangeChange MoveToZeroCrossing(Project* project, ZeroCrossingMove move)
{
    if (!project || project->IsVirtual() || project->length <= 0)
        return {};
    auto* first = static_cast<SampleInfo*>(FirstNode(&project->tracks));
    // An empty first track returns the unchanged range as both parts of the change.
    if (!first || first->length <= 0)
        return {project->currentRange, project->currentRange};
    MarkedRange range = project->currentRange;
    SampleIndex left = std::min(range.start, range.end);
    SampleIndex right = std::max(range.start, range.end);
    switch (move) {
    case ZeroCrossingMove::StartToNext:
        left = NextZeroCrossing(first, left);
        break;
    case ZeroCrossingMove::EndToNext:
        right = NextZeroCrossing(first, right);
        break;
    case ZeroCrossingMove::StartToPrevious:
        left = PreviousZeroCrossing(first, left);
        break;
    case ZeroCrossingMove::EndToPrevious:
        right = PreviousZeroCrossing(first, right);
        break;
    }
    if (left > right)
        std::swap(left, right);
    // The borders are clamped to [0, project length] after the swap, so a result of last or
    // kLowestPreviousBorder always stays inside the project.
    range.start = std::clamp(left, 0, project->length);
    range.end = std::clamp(right, 0, project->length);
    return SetRange(project, range);
}

} // namespace twr
