#pragma once

#include <cstdint>

namespace twr {

// The marked range of a project: start and end are sample positions, upper and
// lower amplitude bounds. start == end is a cursor; a negative start means no
// range exists.
struct MarkedRange {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t upper = 0;
    std::int32_t lower = 0;

    bool Exists() const { return start >= 0; }
    bool IsCursor() const { return start == end; }
    friend bool operator==(const MarkedRange&, const MarkedRange&) = default;
};

} // namespace twr
