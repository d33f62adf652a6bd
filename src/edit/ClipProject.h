#pragma once

#include "core/Types.h"

namespace twr {

struct Project;

// The projects the engine makes from another one: the clips ("Clip",
// "VirtClip") and the undo copy ("Undo"). They are created through the
// project host (shown minimised), replace the old project of their name,
// and take the source's format, sample rate and view settings. User-
// interface thread only.

// Silent: tracks of the full length. Empty: RAM tracks of length 0 that the
// caller fills by sharing the source's blocks (HD tracks always get the full
// length, since their block files are copied into).
enum class ClipTracks { Silent, Empty };

// Makes the project of that name (physical list for a physical source,
// virtual list for a virtual one), closing the old one first. A physical
// copy uses the storage of the source's first track and its directory; when
// a RAM copy cannot be made it is tried once as an HD project in the HD
// directory. A virtual one is a RAM project in the virtual-project
// directory. Null when it cannot be made.
Project* CreateCopyProject(Project* source, const char* name, SampleCount length, ClipTracks tracks);
// The clip of the source's kind.
Project* CreateClipProject(Project* source, SampleCount length, ClipTracks tracks);
Project* CreateEmptyClip(Project* source, SampleCount length);
// Retires a clip or undo copy through its window; its name is cleared at
// once so that it is no longer found while the window closes.
void CloseClipProject(Project* project);

} // namespace twr
