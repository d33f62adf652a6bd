#pragma once

namespace twr {

struct Project;

// Undo of physical projects: one level, held in the physical project named
// "Undo" (the undo copy), whose earlier state belongs to the undo owner
// (SystemLists). Undo of virtual projects: a stack of snapshots of the
// arrangement per project (VirtualUndo.h). User-interface thread only.

inline constexpr const char* kUndoProjectName = "Undo";

// Prepares a physical project for an edit and copies it into a new undo
// copy (the old one is closed first), making it the undo owner. Preparing
// makes every HD track writable (RequireWritable: the project's files are
// copied into working files first); when that fails the edit must not run:
// false after one message, nothing changed. The copy itself is nothing for a
// virtual project or when undo is off for the project's storage (UndoFlags);
// a failed copy shows its message and the edit goes on without undo (true).
[[nodiscard]] bool SaveUndo(Project* project);
// The undo copy, or null.
Project* FindUndoCopy();
// "Undo" and "Redo": a physical project exchanges its state with the undo
// copy (both swap names); a virtual project steps back / forward through its
// snapshots. True when something changed; false after the refusal message.
bool Undo(Project* project);
bool Redo(Project* project);

} // namespace twr
