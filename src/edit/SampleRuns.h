#pragma once

// Page-wise walks over a track's samples for the operations that compute new
// sample values. A walk hands its callback one run at a time: a span of
// samples that lies inside one page of every pointer involved, so the
// callback's loop is a plain loop over memory that the compiler can
// vectorise; pages change only between runs (NextPage / PrevPage).

#include "core/SampleInfo.h"
#include "core/VPointer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

namespace twr {

// A pointer of the track's own width (BytePointer or ShortPointer) at index;
// null after the pointer's message (wrong width, bad index, no memory).
inline PointerPtr OpenTrackPointer(SampleInfo* track, std::int32_t index, std::int32_t mode)
{
    if (track && track->bytesPerSample == 1)
        return PointerPtr(CreateBytePointer(track, index, mode));
    return PointerPtr(CreateShortPointer(track, index, mode));
}

// Calls body(sample type tag) with std::int8_t for 1-byte tracks and
// std::int16_t for 2-byte tracks; other widths do nothing.
template <class F>
void WithSampleType(std::int32_t bytesPerSample, F&& body)
{
    if (bytesPerSample == 1)
        body(std::int8_t{});
    else if (bytesPerSample == 2)
        body(std::int16_t{});
}

template <class S>
std::int32_t SamplesLeftInPage(const VPointer* pointer)
{
    return static_cast<std::int32_t>((pointer->pageEnd - pointer->current) / static_cast<std::ptrdiff_t>(sizeof(S)));
}

// Samples from the current one down to the page start, the current included.
template <class S>
std::int32_t SamplesDownToPageStart(const VPointer* pointer)
{
    return static_cast<std::int32_t>((pointer->current - pointer->pageStart) / static_cast<std::ptrdiff_t>(sizeof(S))) +
           1;
}

// Walks count samples upward from the pointer: body(std::span<S>) per run.
template <class S, class F>
void ForEachRun(VPointer* pointer, std::int32_t count, F&& body)
{
    while (count > 0) {
        const std::int32_t n = std::min(SamplesLeftInPage<S>(pointer), count);
        body(std::span<S>(reinterpret_cast<S*>(pointer->current), static_cast<std::size_t>(n)));
        pointer->current += static_cast<std::ptrdiff_t>(n) * static_cast<std::ptrdiff_t>(sizeof(S));
        count -= n;
        if (count > 0 && !NextPage(pointer))
            return;
    }
}

// Walks count samples of type S from the pointer's current sample, calling
// run(std::span<S>) for each stretch inside one page, and leaves the pointer
// behind the last sample walked. Returns the number of samples walked (less
// than count only when the track ends).
template <class S, class Run>
std::int32_t WalkRuns(VPointer* pointer, std::int32_t count, Run&& run)
{
    std::int32_t walked = 0;
    while (walked < count) {
        if (pointer->current >= pointer->pageEnd && !NextPage(pointer))
            break;
        const auto left =
            static_cast<std::int32_t>((pointer->pageEnd - pointer->current) / static_cast<std::ptrdiff_t>(sizeof(S)));
        const std::int32_t n = std::min(left, count - walked);
        run(std::span<S>(reinterpret_cast<S*>(pointer->current), static_cast<std::size_t>(n)));
        pointer->current += static_cast<std::size_t>(n) * sizeof(S);
        walked += n;
    }
    return walked;
}

// Walks count samples upward on two pointers at once:
// body(std::span<A> first, std::span<B> second) per run of equal length.
template <class A, class B, class F>
void ForEachRunPair(VPointer* first, VPointer* second, std::int32_t count, F&& body)
{
    while (count > 0) {
        const std::int32_t n = std::min({SamplesLeftInPage<A>(first), SamplesLeftInPage<B>(second), count});
        body(std::span<A>(reinterpret_cast<A*>(first->current), static_cast<std::size_t>(n)),
             std::span<B>(reinterpret_cast<B*>(second->current), static_cast<std::size_t>(n)));
        first->current += static_cast<std::ptrdiff_t>(n) * static_cast<std::ptrdiff_t>(sizeof(A));
        second->current += static_cast<std::ptrdiff_t>(n) * static_cast<std::ptrdiff_t>(sizeof(B));
        count -= n;
        if (count == 0)
            return;
        if (first->current >= first->pageEnd && !NextPage(first))
            return;
        if (second->current >= second->pageEnd && !NextPage(second))
            return;
    }
}

// One sample up / down through the pages (the pointer stays on the track's
// last / first sample at its end, as NextPage / PrevPage leave it).
inline void StepUp(VPointer* pointer)
{
    pointer->current += pointer->step;
    if (pointer->current >= pointer->pageEnd)
        NextPage(pointer);
}

inline void StepDown(VPointer* pointer)
{
    if (pointer->current == pointer->pageStart)
        PrevPage(pointer);
    else
        pointer->current -= pointer->step;
}

template <class S>
S& At(VPointer* pointer)
{
    return *reinterpret_cast<S*>(pointer->current);
}

// Clamps a computed value into [low, high] and narrows it to the sample type.
template <class S>
S ClampSample(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return static_cast<S>(std::clamp(value, low, high));
}

} // namespace twr
