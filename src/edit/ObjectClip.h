#pragma once

#include "edit/ObjectCommands.h"

namespace twr {

struct Project;

// The object clip commands of a virtual project ("Copy Objects", "Cut
// Objects", "Insert Objects"). The clip of virtual projects is the virtual
// project named "VirtClip". User-interface thread only.

inline constexpr const char* kVirtualClipName = "VirtClip";

// True for the virtual clip itself.
bool IsVirtualClip(const Project* project);

// Copies the selected objects into a new clip spanning them: from the
// smallest start a to the largest end b of the selection, moved by -a, with
// the stored ranges and cursors inside [a, b]. Nothing without a selection;
// refused on the clip ("Cannot copy Clip into Clip") and when no clip can be
// made ("No Clip !"). The clip is made with CreateClipProject, which closes
// the old one. The project itself does not change.
ObjectEdit CopyObjects(Project* project);
// As CopyObjects, but the selected objects move into the clip. The caller
// records SaveVirtualUndo.
ObjectEdit CutObjects(Project* project);
// Pastes every clip object at the current range's start (objects already
// there stay), after giving clip groups that collide with other virtual
// projects fresh numbers; the range then ends at start + clip length. The
// project grows when pasted objects reach past its end. Refusals: "No Clip !"
// (clip null), "Cannot insert Clip into Clip", "Clip is empty !".
ObjectEdit InsertObjects(Project* project, Project* clip);

} // namespace twr
