#pragma once

// Page-wise walking for the effects: a pointer's samples are handed to a
// callback as spans that never cross a page border, so the inner loops are
// plain loops over memory.

#include "core/VPointer.h"
#include "project/Project.h"

#include <algorithm>
#include <cstdint>
#include <span>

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

// Counts a change of the project's samples for the views and for saving.
inline void MarkSamplesChanged(Project* project)
{
    ++project->changeCounter;
    project->modified = 1;
}
