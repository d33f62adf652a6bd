#pragma once

#include "core/Types.h"

#include <cstdint>

struct Project;

// How the samples of a project moved, for AdjustPositions.
enum class AdjustType { Deleted = 1, Inserted, Kept, Halved, Doubled, Scaled };

// Keeps every stored position of a project (the section windows of every
// track, the stored ranges and the cursors) consistent after an edit that
// changed the project from oldLength samples: [a, b) deleted, inserted or
// kept alone, or every position halved, doubled or scaled. The project's
// length is already the new one.
void AdjustPositions(Project* project, SampleIndex oldLength, SampleIndex a, SampleIndex b, AdjustType type);
