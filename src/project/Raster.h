#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct Project;

// The raster positions snap to while ranges are marked and objects dragged.
// The raster fields live in the Project (rasterOn, rasterKind, rasterStep,
// rasterOffset). User-interface thread only.

enum class RasterKind : std::int32_t {
    Objects = 1,  // nearest object border within 10 pixels (virtual projects)
    Range = 2,    // multiples of a marked range's length plus its offset
    FixedBar = 3, // one beat at the project tempo
    FreeBar = 4,  // a marked range divided into a number of beats
};

inline constexpr std::int32_t kObjectSnapPixels = 10;

// Which object borders count when snapping to objects: all, or all but those
// of selected objects (while the selected objects themselves are dragged).
enum class SnapBorders { All, SkipSelected };

// The position snapped to the project's raster; unchanged with the raster
// off. samplesPerPixel is the scale of the Section under the pointer (kind 1
// takes a border only when it lies less than 10 pixels away).
SampleIndex SnapPosition(Project* project, SampleIndex position, double samplesPerPixel,
                         SnapBorders borders = SnapBorders::All);
// The nearest multiple of step plus offset (halves round down), step >= 1.
SampleIndex SnapToGrid(SampleIndex position, std::int32_t step, std::int32_t offset);
// The object border (sample 0, or start, end or hotspot of an object of any
// track) nearest to position; the first found wins on equal distance.
SampleIndex NearestObjectBorder(Project* project, SampleIndex position, SnapBorders borders);

// "Raster off" (Q) and "Raster on" (R).
void RasterOff(Project* project);
void RasterOn(Project* project);

// Samples of one beat at the tempo: trunc(rate * 60 / tempo), at least 1.
std::int32_t BeatLength(std::int32_t sampleRate, double tempo);

// Raster Definition, fixed bar: step = one beat at the tempo, offset 0, and
// the tempo becomes the project's.
void SetFixedBarRaster(Project* project, double tempo);
// Raster Definition, "Get Range" of the range raster: step = length of the
// current range (0 gives 1), offset = start modulo step. Shows "No range
// marked !" and returns false without a range.
bool TakeRangeRaster(Project* project);
// "Get Range" of the free bar raster: step = range length / beats (0 gives 1).
bool TakeFreeBarRaster(Project* project, std::int32_t beats);
// Closing the Raster Definition: the raster is on or off, and the kind and
// tempo shown in the dialog become the project's.
enum class RasterSwitch { Off, On };
void CloseRasterDefinition(Project* project, RasterSwitch raster, RasterKind kind, double tempo);

} // namespace twr
