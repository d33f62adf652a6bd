#pragma once

#include "core/Types.h"
#include "project/MarkedRangeOps.h"

#include <string>
#include <string_view>

namespace twr {

struct PlayListEntry;
struct Project;

// Stored (named) cursors of a project: PlayListEntry records in the project's
// cursor list, sorted by ascending position (held in both sourceStart and
// sourceEnd). The project owns the entries. User-interface thread only.

// "1" ... "10": the name of the cursor stored with digit key n.
std::string StoredCursorName(int n);

// Creates a cursor at its sorted place (before older cursors at the same
// position) and makes it the selected cursor. Null after "Only with real
// project!" or "No PlaylistEntry".
PlayListEntry* AddCursorEntry(Project* project, SampleIndex position, std::string_view name);
// First cursor of exactly this name (case-sensitive), or null.
PlayListEntry* FindCursorByName(Project* project, std::string_view name);
// The current range becomes a cursor at the entry (amplitude from the entry,
// or the first track's full amplitude with the vertical fix); the entry
// becomes the selected cursor and a physical project the active project.
// The caller positions a linked medium.
void ActivateStoredCursor(Project* project, PlayListEntry* cursor);

// "Store Cursor": stores the current range's start under the name; an
// existing cursor of that name moves to the position and to its sorted
// place. Returns the entry or null. The caller redraws the cursor strips and
// records an undo state for a virtual project.
PlayListEntry* StoreCursor(Project* project, std::string_view name);
// "Get Cursor": activates the cursor of that name; false when none exists.
bool RecallCursor(Project* project, std::string_view name);

// Sets the cursor's position and moves it to its sorted place.
void MoveCursorEntry(Project* project, PlayListEntry* cursor, SampleIndex position);
// Takes the cursor out of the list and frees it ("Clear definition").
void RemoveCursorEntry(Project* project, PlayListEntry* cursor);

// Dragging a cursor's flag: the cursor moves to the position (held within
// the project) and the current range becomes a cursor there.
RangeChange DragStoredCursor(Project* project, PlayListEntry* cursor, SampleIndex position);
// Releasing the flag: the cursor is at its sorted place and the current
// range a cursor at its position. The view redraws the status line and the
// cursor strips.
RangeChange DropStoredCursor(Project* project, PlayListEntry* cursor);

// The first cursor (in list order) with low < position < high: the flag
// under the pointer, low and high being the samples 5 pixels either side.
PlayListEntry* FindCursorBetween(Project* project, SampleIndex low, SampleIndex high);

// Copies every cursor at from <= position <= to into the destination, moved
// by -from, at its sorted place.
void CopyCursorsInto(Project* source, Project* destination, SampleIndex from, SampleIndex to);

} // namespace twr
