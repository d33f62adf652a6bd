#pragma once

#include "core/Types.h"

namespace twr {

struct Project;

// What happened to the samples of a project, for AdjustPositions.
enum class AdjustType {
    Deleted = 1, // [a, b) removed
    Inserted,    // [a, b) inserted
    Kept,        // only [a, b) kept
    Halved,
    Doubled,
    Scaled, // scaled by the resampling factor (ResaFaktor of the settings)
};

// Keeps every stored position of the project consistent after a change of
// its samples: the first and last sample shown in each section of every
// track, every stored range and every stored cursor. The project's length
// is already the new one; oldLength is the length before the change.
void AdjustPositions(Project* project, SampleIndex oldLength, SampleIndex a, SampleIndex b, AdjustType type);

// AdjustPositions after every position was scaled by factor (a resampling).
void ScalePositions(Project* project, SampleIndex oldLength, double factor);

} // namespace twr
