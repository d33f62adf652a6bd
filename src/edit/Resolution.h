#pragma once

#include <cstdint>

namespace twr {

struct Project;

// "Change Resolution...": converts every track of a physical project to
// newBits (1..16). Within one sample width (8-bit family, 16-bit family)
// the tracks are converted in place after the undo copy was taken; between
// 8 and 16 bits a new project "Temp" in the project's directory receives the
// converted tracks (the bit-converting copy: 8 -> 16 shifts left, 16 -> 8
// shifts right arithmetically) with the project's view settings, section
// windows, rate, current range, stored ranges and cursors; it takes over
// the change counter and the old project's counter becomes 0. In both cases
// every amplitude-valued view value (current range, stored ranges, sections)
// is shifted by the same number of bits.
//
// Returns the project that holds the converted data (the project itself or
// the new one, which is on the project list and needs a window), or null
// when nothing changed: the current bits chosen, bits outside 1..16, or the
// new project could not be made ("Could not open new project").
// User-interface thread only.
[[nodiscard]] Project* ChangeResolution(Project* project, std::int32_t newBits);

} // namespace twr
