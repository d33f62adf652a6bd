#pragma once

#include "core/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace twr {

struct PlayListEntry;
struct Project;

// Stored (named) ranges of a project: PlayListEntry records in the project's
// range list, in the order they were stored. start in sourceStart, end in
// sourceEnd, amplitude bounds in lowerBound/upperBound. The project owns the
// entries. User-interface thread only.

inline constexpr int kStoredSlots = 10;     // F1 ... F10, cursors 1 ... 10
inline constexpr int kEntryNameLength = 29; // characters kept of a name

// The name of an entry (up to its terminator).
std::string_view EntryName(const PlayListEntry* entry);
// Sets the name to the first 29 characters of text.
void SetEntryName(PlayListEntry* entry, std::string_view text);

// "F1" ... "F10": the name of the range stored with function key n.
std::string StoredRangeName(int n);

// Appends a new stored range and makes it the selected range. Null after
// "Only with real project!" (unknown project kind) or "No PlaylistEntry".
PlayListEntry* AddRangeEntry(Project* project, SampleIndex start, SampleIndex end, std::int32_t lower,
                             std::int32_t upper, std::string_view name);
// First stored range of exactly this name (case-sensitive), or null.
PlayListEntry* FindRangeByName(Project* project, std::string_view name);
// Makes the entry's window the current range (with the vertical fix the first
// track's full amplitude instead of its bounds) and the entry the selected
// range; a physical project becomes the active project. The entry may also
// be an object of a virtual project whose source window is shown.
void ActivateStoredRange(Project* project, PlayListEntry* entry);

// "Store Range": stores the current range under the name (an existing range
// of that name takes the new bounds). Shows "No range marked !" for a cursor.
// Returns the entry, or null when nothing was stored. A virtual project then
// records an undo state (the caller's SaveVirtualUndo).
PlayListEntry* StoreRange(Project* project, std::string_view name);
// "Get Range": activates the range of that name; false when none exists.
bool RecallRange(Project* project, std::string_view name);

// Takes the entry out of the range list and frees it ("Clear Definition").
void RemoveRangeEntry(Project* project, PlayListEntry* entry);

// Copies every stored range lying within [from, to], except "All", into the
// destination, moved by -from (clip and undo copies).
void CopyRangesInto(Project* source, Project* destination, SampleIndex from, SampleIndex to);

} // namespace twr
