#pragma once

#include "edit/SampleMix.h"

namespace twr {

struct Project;

// "Mix with Clip": adds the clip's samples, track k into track k for every
// track both have, to the project from the start of its current range, each
// sum clamped to the track's range (MixInto). Refusals, each with its
// message and nothing changed: no clip, the project is the clip, an empty
// clip, different bits of the first tracks. A virtual project is left
// unchanged. Takes the undo copy first and counts the change. Returns true
// when samples were mixed.
bool MixWithClip(Project* project, Project* clip);

}  // namespace twr
