#pragma once

namespace twr {

struct Project;

// Undo of physical projects: the state Undo restores is held in the physical
// project named "Undo" (the undo copy), whose earlier state belongs to the
// undo owner (SystemLists). With UndoSteps 1 that is all: Undo and Redo
// exchange the project with the copy. With more steps the project keeps its
// record and window and moves through a history: the states behind the
// copy's and the states ahead (UndoHistory.h), at most UndoSteps behind and,
// for RAM projects, at most UndoMemory MB of sample memory that the project
// does not show itself. Undo of virtual projects: a stack of snapshots of
// the arrangement per project (VirtualUndo.h). User-interface thread only.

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
// True when physical projects keep more than one step (UndoSteps > 1).
bool UndoHistoryOn();
// "Undo" and "Redo": a physical project exchanges its state with the undo
// copy (both swap names), or with a history takes the copy's state (Undo,
// the copy takes the next older one) or the next state ahead (Redo); a
// virtual project steps back / forward through its snapshots. True when
// something changed; false after the refusal message ("No Undo available",
// with a history also "No Redo available").
bool Undo(Project* project);
bool Redo(Project* project);
// Undo of the edit just made, which nothing may redo afterwards (a command
// whose samples did not all reach their files). False when Undo refused.
bool TakeBackEdit(Project* project);

} // namespace twr
