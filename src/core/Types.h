#pragma once

#include <cstdint>

namespace twr {

// Positions, lengths and counts of samples (frames). Files store them as
// signed 32-bit values, so the program does too.
using SampleIndex = std::int32_t;
using SampleCount = std::int32_t;

// A colour as 0x00BBGGRR, the layout the settings file and project files use.
using ColourRef = std::uint32_t;

} // namespace twr
