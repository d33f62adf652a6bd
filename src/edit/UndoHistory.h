#pragma once

#include <cstdint>

namespace twr {

struct MinList;
struct Project;

// The states of a physical project's undo history that no window shows.
// A state is a Project record on no SystemLists list that owns what the
// state consists of: its tracks (RAM blocks sharing their memory copy-on-
// write with the neighbouring states, or HD working files in the work area),
// ranges, cursors, length, sample rate and bar settings. The states further
// back than the undo copy hang on the undo copy's undoCopies list, the
// states ahead (Redo) on the edited project's, nearest first; both go with
// their project when it is freed. User-interface thread only.

// Exchanges the states of two physical project records: tracks, length,
// storage, sample rate, ranges, cursors, positions, bar and raster settings.
// Names, directories, files on disk and window layout stay with the record.
void SwapProjectStates(Project* a, Project* b);
// A cleared record of a physical project, on no list, ready to take a state
// by SwapProjectStates. Null after the allocator's message.
Project* NewStateRecord();
// Moves every node of `from` to the end of `to`, in order.
void AppendStates(MinList* to, MinList* from);
// Frees every state of the list (with its tracks, removing HD working files).
void FreeStates(MinList* states);
// Bytes of RAM sample memory (graphic levels included) that the states of
// the project's history hold beyond what the project itself shows: the
// undo copy, the states behind it and the states ahead, each memory counted
// once, however many states share it.
std::int64_t HistoryRamBytes(Project* project, Project* undoCopy);
// Frees the oldest states behind the undo copy until the RAM memory the
// history holds is at most limitBytes (the undo copy itself always stays).
// True when a state was freed.
bool TrimRamHistory(Project* project, Project* undoCopy, std::int64_t limitBytes);

} // namespace twr
