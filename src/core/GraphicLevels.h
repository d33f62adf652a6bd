#pragma once

#include "core/SampleInfo.h"

namespace twr {

// Hangs the two graphic levels under a new track: level 1 with params.length
// / kGraphicReduction values in params.storage (an HD level is the block
// file fileName, opened as open says), level 2 in memory with a
// kGraphicReduction-th of that. params are the track's own length and bits.
// False after a message when a level cannot be made; what was made hangs on
// the track and goes with it.
[[nodiscard]] bool AddGraphicLevels(SampleInfo* track, SampleParams params, const char* fileName,
                                    BlockFileOpen open = BlockFileOpen::Create);

} // namespace twr
