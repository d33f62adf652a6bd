#include "edit/Undo.h"

// The undo copy itself is built by the undo and clip code; until it is in
// place an edit simply goes on without an undo copy, which is what a failed
// snapshot does too.
void SaveUndo(Project* /*project*/)
{
}
