#pragma once

#include "core/Types.h"

namespace twr {
struct Project;
}

// The clip of virtual projects: the virtual project named "VirtClip". At
// most one exists; making a new one closes the old one. In the program it
// has a window of its own, shown minimized; without a main window (tests,
// headless use) it lives on the list of virtual projects alone. GUI thread
// only.

// The virtual clip, or null.
twr::Project* FindVirtualClip();
// Makes a new virtual clip for the source: its track count and sample rate,
// the given length, the source's sections, grid and draw mode. Null when it
// cannot be made.
twr::Project* CreateVirtualClip(twr::Project* source, twr::SampleCount length);
// Closes the virtual clip (its window, or the project itself when it has
// none) without asking to save it.
void CloseVirtualClip();
