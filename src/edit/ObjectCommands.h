#pragma once

#include "core/Types.h"

#include <string_view>

namespace twr {

struct Project;

// The commands of the Objects menu on a virtual project. Each shows "This
// operation is only available with virtual projects!" for another project.
// A command that ran counts a change of the arrangement, marks the objects
// (or only their selection and lock marks) changed and returns Changed; the
// caller then records SaveVirtualUndo. User-interface thread only.
enum class ObjectEdit { Refused, Changed };

ObjectEdit DeleteObjects(Project* project);   // frees the selected objects
ObjectEdit ExtractObjects(Project* project);  // frees the unselected objects
ObjectEdit SelectObjects(Project* project);   // selects exactly the objects in the current range
ObjectEdit SwitchSelection(Project* project); // inverts every selection
ObjectEdit LockObjects(Project* project);
ObjectEdit UnlockObjects(Project* project);
// Clones the selected objects behind their originals (the clones selected,
// the originals not) and gives the clones fresh group numbers.
ObjectEdit DuplicateObjects(Project* project);
// Only with a cursor: splits the selected objects there; the right pieces
// get fresh group numbers. Refused for a range.
ObjectEdit SplitObjects(Project* project);
// Only with a cursor: sets the sync point of the selected objects there.
ObjectEdit SetObjectHotspot(Project* project);
// Puts the selected objects into the smallest free group.
ObjectEdit GroupObjects(Project* project);
ObjectEdit UngroupObjects(Project* project);
ObjectEdit SetObjectBackgroundColour(Project* project, ColourRef colour);
ObjectEdit SetObjectColour(Project* project, ColourRef colour);
ObjectEdit SetObjectName(Project* project, std::string_view name);

} // namespace twr
