/*
 * Manages the named ranges kept as PlayListEntry nodes in a project's range list. AddRangeEntry
 * appends an entry and selects it, and StoreRange, CopyRangesInto and others build on it. Lookups
 * go by the bounded entry name. Activation feeds the entry's bounds to SetRange and makes a
 * physical project the active one in gSystemLists. rangeCount and selectedRange are kept in step
 * with every insertion and removal.
 */
#include "project/RangeList.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"

#include <cstring>

namespace twr {

namespace {

bool IsKnownKind(const Project* project)
{
    // Projects of any other kind cannot take stored ranges; AddRangeEntry refuses them with a
    // message.
    return project->kind == ProjectKind::Physical || project->kind == ProjectKind::Virtual;
}

} // namespace

std::string_view EntryName(const PlayListEntry* entry)
{
    if (!entry)
        return {};
    // strnlen is bounded by the field size, so a name that fills the field without a terminator
    // still gives a view no longer than the field.
    return {entry->name, ::strnlen(entry->name, sizeof entry->name)};
}

void SetEntryName(PlayListEntry* entry, std::string_view text)
{
    CopyToField(entry->name, text);
}

std::string StoredRangeName(int n)
{
    // Example: n = 3 gives "F3".
    return "F" + std::to_string(n);
}

PlayListEntry* AddRangeEntry(Project* project, SampleIndex start, SampleIndex end, std::int32_t lower,
                             std::int32_t upper, std::string_view name)
{
    if (!project || !IsKnownKind(project)) {
        ShowMessage("Only with real project!");
        return nullptr;
    }
    PlayListEntry* entry = CreatePlayListEntry();
    if (!entry) {
        ShowMessage("No PlaylistEntry");
        return nullptr;
    }
    // Only the source window is set; start, end and hotspot are zeroed because a stored range has
    // no place on a track.
    entry->sourceStart = start;
    entry->sourceEnd = end;
    entry->start = 0;
    entry->end = 0;
    entry->lowerBound = lower;
    entry->upperBound = upper;
    entry->reserved = 0;
    entry->hotspot = 0;
    SetEntryName(entry, name);
    AddTail(&project->ranges, entry);
    // The counter is raised with each append and lowered in RemoveRangeEntry, so it matches the
    // list length.
    ++project->rangeCount;
    project->selectedRange = entry;
    return entry;
}

PlayListEntry* FindRangeByName(Project* project, std::string_view name)
{
    if (!project)
        return nullptr;
    for (PlayListEntry* entry : Nodes<PlayListEntry>(project->ranges)) {
        if (EntryName(entry) == name)
            return entry;
    }
    return nullptr;
}

void ActivateStoredRange(Project* project, PlayListEntry* entry)
{
    if (!project || !entry)
        return;
    MarkedRange range{entry->sourceStart, entry->sourceEnd, entry->upperBound, entry->lowerBound};
    // With the vertical fix, the stored amplitude bounds are ignored and the first track's full
    // amplitude is used instead.
    if (project->verticalFix) {
        const AmplitudeLimits limits = FirstTrackAmplitude(project);
        range.upper = limits.upper;
        range.lower = limits.lower;
    }
    SetRange(project, range);
    project->selectedRange = entry;
    // Only a physical project can give material to objects.
    if (gSystemLists && !project->IsVirtual())
        gSystemLists->activeProject = project;
}

PlayListEntry* StoreRange(Project* project, std::string_view name)
{
    if (!project)
        return nullptr;
    const MarkedRange& range = project->currentRange;
    if (range.IsCursor()) {
        ShowMessage("No range marked !");
        return nullptr;
    }
    // An existing name is updated in place, so the entry keeps its list position and rangeCount is
    // not raised.
    if (PlayListEntry* entry = FindRangeByName(project, name)) {
        entry->sourceStart = range.start;
        entry->sourceEnd = range.end;
        entry->lowerBound = range.lower;
        entry->upperBound = range.upper;
        project->selectedRange = entry;
        return entry;
    }
    return AddRangeEntry(project, range.start, range.end, range.lower, range.upper, name);
}

bool RecallRange(Project* project, std::string_view name)
{
    PlayListEntry* entry = FindRangeByName(project, name);
    if (!entry)
        return false;
    ActivateStoredRange(project, entry);
    return true;
}

void RemoveRangeEntry(Project* project, PlayListEntry* entry)
{
    if (!project || !entry)
        return;
    Remove(entry);
    --project->rangeCount;
    // Cleared before the entry is freed, so selectedRange never points at a freed node.
    if (project->selectedRange == entry)
        project->selectedRange = nullptr;
    FreePlayListEntry(entry);
}

void CopyRangesInto(Project* source, Project* destination, SampleIndex from, SampleIndex to)
{
    if (!source || !destination)
        return;
    // Copies are not chosen by the user: the destination keeps its selection.
    PlayListEntry* const selected = destination->selectedRange;
    // AddRangeEntry selects every copy it makes, so the destination's earlier selection is saved
    // above and restored at the end. Example: from = 1000, to = 3000; an entry [1500, 2000]
    // becomes [500, 1000], and an entry [900, 1200] is skipped.
    for (PlayListEntry* entry : Nodes<PlayListEntry>(source->ranges)) {
        if (entry->sourceStart < from || entry->sourceEnd > to || EntryName(entry) == "All")
            continue;
        PlayListEntry* copy = AddRangeEntry(destination, entry->sourceStart - from, entry->sourceEnd - from,
                                            entry->lowerBound, entry->upperBound, EntryName(entry));
        // Each failed add shows a message, so stopping at the first failure shows it only once and
        // leaves the remaining ranges uncopied.
        if (!copy)
            break;
    }
    destination->selectedRange = selected;
}

} // namespace twr
