/*
 * Provides RecordVirtualUndo, which takes a project and does nothing.
 */
#include "view/VirtualUndoHook.h"

void RecordVirtualUndo(Project* /*project*/)
{}
