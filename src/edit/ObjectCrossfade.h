#pragma once

#include "core/Types.h"
#include "edit/ObjectCommands.h"

namespace twr {

struct Project;

// "Crossfade" between objects of a virtual project: two selected objects on
// different tracks (or two pairs of four) overlap by a crossfade of `length`
// samples centred between the end of the first and the start of the second;
// the first gets a fade-out, the second a fade-in of that length. Every
// refusal shows its message and leaves every object unchanged. On success
// the objects are marked changed and the caller records SaveVirtualUndo. User-interface thread only.
ObjectEdit CrossfadeObjects(Project* project, SampleCount length);

} // namespace twr
