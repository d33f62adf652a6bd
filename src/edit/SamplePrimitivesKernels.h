#pragma once

// The inner loops of the sample primitives, one page run at a time. Written
// branch-free over fixed-size groups so that the compiler turns them into
// vector code.

#include "core/SampleInfo.h"

#include <algorithm>
#include <cstdint>

namespace twr {

// Graphic value of a group whose largest sample is high and smallest low
// (both taken with 0): the peak magnitude, with -minimum counted as maximum.
template <class S>
inline S PeakValue(S high, S low, std::int32_t maxValue)
{
    const std::int32_t negative = std::min(-static_cast<std::int32_t>(low), maxValue);
    return static_cast<S>(std::max(static_cast<std::int32_t>(high), negative));
}

// Folds count samples into the running extremes high and low.
template <class S>
inline void AccumulateExtremes(const S* samples, std::int32_t count, S& high, S& low)
{
    S h = high;
    S l = low;
    for (std::int32_t i = 0; i < count; ++i) {
        h = std::max(h, samples[i]);
        l = std::min(l, samples[i]);
    }
    high = h;
    low = l;
}

// One graphic value per full group of kGraphicReduction samples.
template <class S>
inline void PeakGroups(const S* samples, S* out, std::int32_t groups, std::int32_t maxValue)
{
    for (std::int32_t g = 0; g < groups; ++g) {
        const S* group = samples + static_cast<std::ptrdiff_t>(g) * kGraphicReduction;
        S high = 0;
        S low = 0;
        for (std::int32_t i = 0; i < kGraphicReduction; ++i) {
            high = std::max(high, group[i]);
            low = std::min(low, group[i]);
        }
        out[g] = PeakValue<S>(high, low, maxValue);
    }
}

// Converts count samples, shifting left by shift bits (shift >= 0) or
// arithmetically right by -shift bits (rounding toward minus infinity).
template <class From, class To>
inline void ShiftSamples(const From* in, To* out, std::int32_t count, std::int32_t shift)
{
    if (shift >= 0) {
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = static_cast<To>(static_cast<std::int32_t>(in[i]) * (std::int32_t{1} << shift));
    }
    else {
        const std::int32_t right = -shift;
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = static_cast<To>(static_cast<std::int32_t>(in[i]) >> right);
    }
}

} // namespace twr
