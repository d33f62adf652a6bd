#include "edit/VirtualUndo.h"

void SaveVirtualUndo(Project* /*project*/)
{}
