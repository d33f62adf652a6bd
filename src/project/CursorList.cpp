/*
 * Keeps a project's named stored cursors as a position-sorted list of PlayListEntry records and
 * turns them into the project's current range. Every insertion goes through InsertSorted, and
 * every position change unlinks the entry and re-inserts it, so the order holds. AddCursorEntry
 * and RemoveCursorEntry keep cursorCount in step with the list. Store, recall, drag and drop
 * combine lookup by name, re-sorting and SetRange.
 */
#include "project/CursorList.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "project/RangeList.h"

#include <algorithm>

namespace twr {

namespace {

// Links the cursor before the first cursor whose position is not smaller, so
// the list stays sorted and the cursor stands before equal positions.
void InsertSorted(Project* project, PlayListEntry* cursor)
{
    // Starting at the sentinel lets a cursor smaller than every entry go to the front. With 10,
    // 20, 20, 30, a new 20 lands after 10 and before both old 20s.
    MinNode* after = project->cursors.HeadSentinel();
    for (PlayListEntry* entry : Nodes<PlayListEntry>(project->cursors)) {
        if (entry->sourceStart >= cursor->sourceStart)
            break;
        after = entry;
    }
    Insert(&project->cursors, cursor, after);
}

} // namespace

std::string StoredCursorName(int n)
{
    // Plain decimal, e.g. 3 gives "3".
    return std::to_string(n);
}

PlayListEntry* AddCursorEntry(Project* project, SampleIndex position, std::string_view name)
{
    if (!project || (project->kind != ProjectKind::Physical && project->kind != ProjectKind::Virtual)) {
        ShowMessage("Only with real project!");
        return nullptr;
    }
    PlayListEntry* cursor = CreatePlayListEntry();
    if (!cursor) {
        ShowMessage("No PlaylistEntry");
        return nullptr;
    }
    cursor->sourceStart = position;
    cursor->sourceEnd = position;
    cursor->start = 0;
    cursor->end = 0;
    cursor->reserved = 0;
    cursor->hotspot = 0;
    SetEntryName(cursor, name);
    InsertSorted(project, cursor);
    // Matched by the decrement in RemoveCursorEntry; MoveCursorEntry leaves the count alone.
    ++project->cursorCount;
    project->selectedCursor = cursor;
    return cursor;
}

PlayListEntry* FindCursorByName(Project* project, std::string_view name)
{
    if (!project)
        return nullptr;
    // A linear search, so among cursors sharing a name the one earliest in the list, the lowest
    // position, wins.
    for (PlayListEntry* cursor : Nodes<PlayListEntry>(project->cursors)) {
        if (EntryName(cursor) == name)
            return cursor;
    }
    return nullptr;
}

void ActivateStoredCursor(Project* project, PlayListEntry* cursor)
{
    if (!project || !cursor)
        return;
    // The range collapses to the cursor's position, with upper taken from upperBound and lower
    // from lowerBound.
    MarkedRange range{cursor->sourceStart, cursor->sourceStart, cursor->upperBound, cursor->lowerBound};
    if (project->verticalFix) {
        const AmplitudeLimits limits = FirstTrackAmplitude(project);
        range.upper = limits.upper;
        range.lower = limits.lower;
    }
    SetRange(project, range);
    project->selectedCursor = cursor;
    // A virtual project never becomes the active project; with no gSystemLists this step is
    // skipped.
    if (gSystemLists && !project->IsVirtual())
        gSystemLists->activeProject = project;
}

PlayListEntry* StoreCursor(Project* project, std::string_view name)
{
    if (!project)
        return nullptr;
    // Only the start is stored, even when the current range spans samples.
    const SampleIndex position = project->currentRange.start;
    // A name that already exists is moved rather than added a second time.
    if (PlayListEntry* cursor = FindCursorByName(project, name)) {
        MoveCursorEntry(project, cursor, position);
        project->selectedCursor = cursor;
        return cursor;
    }
    return AddCursorEntry(project, position, name);
}

bool RecallCursor(Project* project, std::string_view name)
{
    PlayListEntry* cursor = FindCursorByName(project, name);
    if (!cursor)
        return false;
    ActivateStoredCursor(project, cursor);
    return true;
}

void MoveCursorEntry(Project* project, PlayListEntry* cursor, SampleIndex position)
{
    if (!project || !cursor)
        return;
    // Unlinking first keeps InsertSorted from comparing the cursor with itself; the entry goes
    // straight back in, so cursorCount stays right.
    Remove(cursor);
    cursor->sourceStart = position;
    cursor->sourceEnd = position;
    InsertSorted(project, cursor);
}

RangeChange DragStoredCursor(Project* project, PlayListEntry* cursor, SampleIndex position)
{
    if (!project || !cursor)
        return {};
    // For example, with length 100000, -50 becomes 0 and 120000 becomes 100000. The max keeps
    // clamp's upper bound from dropping below its lower bound if length were negative.
    position = std::clamp(position, SampleIndex{0}, std::max(project->length, SampleIndex{0}));
    MoveCursorEntry(project, cursor, position);
    // The range keeps the current amplitude bounds; only start and end move.
    MarkedRange range = project->currentRange;
    range.start = range.end = position;
    return SetRange(project, range);
}

RangeChange DropStoredCursor(Project* project, PlayListEntry* cursor)
{
    if (!project || !cursor)
        return {};
    // Re-inserting at the same position puts the cursor before any others at that position.
    MoveCursorEntry(project, cursor, cursor->sourceStart);
    MarkedRange range = project->currentRange;
    range.start = range.end = cursor->sourceStart;
    return SetRange(project, range);
}

void RemoveCursorEntry(Project* project, PlayListEntry* cursor)
{
    if (!project || !cursor)
        return;
    Remove(cursor);
    --project->cursorCount;
    // Cleared so selectedCursor does not point at the freed entry.
    if (project->selectedCursor == cursor)
        project->selectedCursor = nullptr;
    FreePlayListEntry(cursor);
}

PlayListEntry* FindCursorBetween(Project* project, SampleIndex low, SampleIndex high)
{
    if (!project)
        return nullptr;
    for (PlayListEntry* cursor : Nodes<PlayListEntry>(project->cursors)) {
        // Both bounds are strict, and list order makes the first hit the lowest position in the
        // window.
        if (low < cursor->sourceStart && cursor->sourceStart < high)
            return cursor;
    }
    return nullptr;
}

void CopyCursorsInto(Project* source, Project* destination, SampleIndex from, SampleIndex to)
{
    if (!source || !destination)
        return;
    // Saved because each AddCursorEntry call selects the new copy; restored afterwards.
    PlayListEntry* const selected = destination->selectedCursor;
    for (PlayListEntry* cursor : Nodes<PlayListEntry>(source->cursors)) {
        // Both ends count. With from 1000 and to 5000, a cursor at 3000 is copied to 2000, one at
        // 5000 goes to 4000, and one at 5001 is skipped.
        if (cursor->sourceStart < from || cursor->sourceStart > to)
            continue;
        // Stops at the first failed add, which has already shown its message, so the user sees it
        // only once.
        if (!AddCursorEntry(destination, cursor->sourceStart - from, EntryName(cursor)))
            break;
    }
    destination->selectedCursor = selected;
}

} // namespace twr
