#pragma once

struct Project;

// Records the arrangement of a virtual project as an undo state. Every
// command that changes an arrangement in a way the user can undo calls this
// once, after the change. Virtual-project undo states are not kept yet, so
// the call records nothing for now; it is the one point where the undo store
// attaches. User-interface thread only.
void SaveVirtualUndo(Project* project);
