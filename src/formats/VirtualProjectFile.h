#pragma once

#include <functional>

namespace twr {

struct Project;

// Virtual project files (".vip"): "VORN" "PLAY", the track count, the
// length, per track its object records, the sample rate, the range list, the
// cursor list and the settings block. Objects name their source project by
// its bare file name; sources that are not open are loaded from the RAM or
// HD project directory of the settings.

// Called for every source project that loading a virtual project had to
// load, after it is complete and on the physical project list (the GUI gives
// it a minimised window). Null: nothing is called. Returns the previous hook.
using SourceProjectHook = std::function<void(Project*)>;
SourceProjectHook SetSourceProjectHook(SourceProjectHook hook);

// Loads the file as a new virtual project (on the virtual project list) with
// its objects, ranges, cursors and settings, loading missing source
// projects. Objects whose source cannot be found or loaded, whose source
// name is not a bare file name, or that lie outside their source stay, as
// objects without sound that keep the stored reference (MissingSources.h),
// after a message; records whose positions contradict each other are left
// out. The project then has loadErrors set (also for a file that is cut
// off). Null after a message
// when the file cannot be opened or is no virtual project file. The caller
// takes the first undo snapshot.
[[nodiscard]] Project* LoadVirtualProjectFile(const char* path);

// Writes a virtual project file at path, atomically. Each object stores its
// source project's name. False after a message.
[[nodiscard]] bool WriteVirtualProjectFile(Project* project, const char* path);

} // namespace twr
