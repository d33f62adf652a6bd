#pragma once

struct Project;

// Takes the one-level undo copy of a physical project before an edit changes
// its data (nothing for virtual projects or when undo is off for the
// project's storage). Failures are reported and the edit goes on without
// undo. User-interface thread only.
void SaveUndo(Project* project);
