#pragma once

#include <cstdint>
#include <vector>

namespace twr {
struct Project;
struct Section;
} // namespace twr

enum class GridLines { No, Yes };
enum class TimeLabels { No, Yes };

// 1, 2 or 5 times a power of ten: the leading digit of value rounded down to
// the nearest of them (values below 1 give themselves).
std::int32_t NiceStep(std::int32_t value);

// The grid of one Section: time lines (on the raster when it is on) and,
// with lines and the raster off, amplitude lines with their values; time
// labels only when asked for. Reports "No pi_TwrView in invertra" or
// "No pDc in DrawGrid" when the project is not shown. GUI thread only.
void DrawGrid(twr::Project* project, const twr::Section& section, GridLines lines, TimeLabels timeLabels);

// The sample positions of the time lines the grid draws in the Section (on
// the raster when it is on), in ascending order.
std::vector<std::int32_t> TimeGridPositions(const twr::Project& project, const twr::Section& section);
