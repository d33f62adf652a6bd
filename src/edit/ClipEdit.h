#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct Project;

// The clip and the range commands of the Edit menu. The clip of physical
// projects is the physical project named "Clip", that of virtual projects
// the virtual project "VirtClip"; each is shown minimised and replaced by
// the next one made. The commands work on the current range [s, e) of the
// project: physical projects move samples (RAM projects by rearranging and
// sharing blocks, HD projects inside their block files), virtual projects
// move objects. Every refusal shows its message and changes nothing. True
// when the command changed the project (or made the clip). User-interface
// thread only.

inline constexpr const char* kClipName = "Clip";

// The clip of a kind (0 physical, 1 virtual), or null; another kind shows
// "Wrong project type!".
Project* FindClip(std::int32_t kind);
// True for either clip.
bool IsClip(const Project* project);

bool ClipCopy(Project* project);
bool ClipCut(Project* project);
bool ClipDelete(Project* project);
bool ClipExtract(Project* project);
bool ClipInsert(Project* project);
bool ClipInsertWorkspace(Project* project);
bool ClipOverwrite(Project* project);
// "Mix with Clip": adds the clip from the range start, clamped to the
// tracks' value range (physical projects; a virtual one stays unchanged).
bool ClipMix(Project* project);
// The same with the clip given (null: "No Clip !"): the clipping sum of the
// clip, track k into track k for every track both have, into the project
// from the start of its current range. Refusals, each with its message and
// nothing changed: no clip, the project is the clip, an empty clip,
// different bits of the first tracks; a virtual project is left unchanged.
// Takes the undo copy first and counts the change. True when samples were
// mixed.
bool MixWithClip(Project* project, Project* clip);

} // namespace twr
