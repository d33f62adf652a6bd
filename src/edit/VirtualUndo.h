#pragma once

namespace twr {

struct Project;

// Snapshots of a virtual project's arrangement (objects, ranges, cursors,
// view state), newest first, at most UndoLevels of them. Every change of an
// arrangement records one after the change; loading a virtual project
// records the first. Nothing when virtual undo is off (UndoFlags).
void SaveVirtualUndo(Project* project);
// Steps back / forward through the snapshots; false after the refusal message.
bool UndoVirtual(Project* project);
bool RedoVirtual(Project* project);

} // namespace twr
