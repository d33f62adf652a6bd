#pragma once

#include <cstdint>

namespace twr {

// One track's band in one of the up to three sections of a project window:
// pixel rectangle, amplitude window and sample window, the windows as last
// drawn, and two flags. All values are signed 32-bit.
struct Section {
    std::int32_t left = 0;   // first column of the band
    std::int32_t top = 0;    // top row of the band
    std::int32_t width = 0;  // the band covers columns left .. left + width
    std::int32_t height = 0; // and rows top .. top + height
    std::int32_t upper = 0;  // amplitude shown at the top row
    std::int32_t lower = 0;  // amplitude shown at the bottom row (upper > lower)
    std::int32_t first = 0;  // sample shown at column left
    std::int32_t last = 0;   // sample shown at column left + width
    std::int32_t drawnUpper = 0;
    std::int32_t drawnLower = 0;
    std::int32_t drawnFirst = 0;
    std::int32_t drawnLast = 0;
    std::int32_t active = 0;   // 1 in the active section
    std::int32_t playMark = 0; // 1 while the play position line is drawn in this band
};

inline constexpr int kMaxSections = 3;

} // namespace twr
