/*
 * Keeps the undo states of a virtual project as snapshot records on its undoCopies list, newest at
 * the head, counted by undoCount, with undoPosition pointing at the snapshot that matches what the
 * project shows. SaveVirtualUndo frees the oldest snapshots to stay within the level limit, builds
 * a new snapshot and puts it at the head, then sets the position back to 0. UndoVirtual and
 * RedoVirtual move the position by one. Restore then clears the project's objects, ranges and
 * cursors and copies those of the chosen snapshot back in.
 */
#include "edit/VirtualUndo.h"

#include "core/Alloc.h"
#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "edit/ObjectListCheck.h"
#include "edit/PlayListEntryOps.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace twr {

namespace {

// Used as the end of the span, so every range and cursor is copied wherever it lies.
constexpr SampleIndex kEverything = std::numeric_limits<SampleIndex>::max();
// Snapshot tracks are tiny 16-bit RAM samples of this length; they carry objects and section
// windows, not sound.
constexpr std::int32_t kSnapshotTrackLength = 10;

// What a restore changes: the arrangement as a whole.
constexpr ProjectChangeFlags kRestored = ProjectChangeFlags::Length | ProjectChangeFlags::Objects |
                                         ProjectChangeFlags::Range | ProjectChangeFlags::Cursors |
                                         ProjectChangeFlags::SectionWindows;

bool VirtualUndoOn()
{
    return (gSettings.undoFlags & kUndoVirtual) != 0;
}

// Each object goes after the last object of `to`, so the order is kept; after the first insert
// that fails, the remaining objects are not copied.
void CopyObjects(SampleInfo* from, SampleInfo* to)
{
    for (PlayListEntry* object : Nodes<PlayListEntry>(from->objects)) {
        if (!InsertPlayListEntry(to, object, LastObject(to), 0))
            return;
    }
}

// Ranges, cursors and objects of `from` replace those of `to`; with
// Windows::Copy the section windows too.
enum class Windows { Copy, Keep };
// Tracks are paired by position, first with first; when `to` has fewer tracks, the extra tracks of
// `from` are left out. Objects are added, not replaced, so `to` is expected to hold none (Restore
// clears it first, and a new snapshot starts empty).
void CopyArrangement(Project* from, Project* to, Windows windows)
{
    to->length = from->length;
    to->currentRange = from->currentRange;
    to->gridShown = from->gridShown;
    CopyRangesInto(from, to, 0, kEverything);
    CopyCursorsInto(from, to, 0, kEverything);
    SampleInfo* target = FirstNode(&to->tracks) ? static_cast<SampleInfo*>(FirstNode(&to->tracks)) : nullptr;
    for (SampleInfo* track : Nodes<SampleInfo>(from->tracks)) {
        if (!target)
            break;
        if (windows == Windows::Copy)
            std::memcpy(target->sections, track->sections, sizeof target->sections);
        CopyObjects(track, target);
        target = static_cast<SampleInfo*>(NextNode(target));
    }
}

// Snapshots leave out the range "All", so the project keeps its own.
void ClearArrangement(Project* project)
{
    for (PlayListEntry* range : Nodes<PlayListEntry>(project->ranges)) {
        if (EntryName(range) != "All")
            RemoveRangeEntry(project, range);
    }
    FreePlayListEntryList(&project->cursors);
    project->cursorCount = 0;
    project->selectedRange = nullptr;
    project->selectedCursor = nullptr;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
            FreeObject(track, object);
    }
}

// A window that reaches beyond the end ends there; one that lay wholly
// beyond it shows the whole project.
void KeepWindowsInside(Project* project)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (Section& window : track->sections) {
            // Example with length 1000: window 200..1500 becomes 200..1000; window 1200..1500
            // clips to the empty 1200..1000 and so becomes 0..1000.
            window.last = std::min(window.last, project->length);
            if (window.first >= window.last) {
                window.first = 0;
                window.last = project->length;
            }
        }
    }
}

Project* MakeSnapshot(Project* project)
{
    auto* snapshot = AllocRecord<Project>();
    if (!snapshot)
        return nullptr;
    for (MinList* list :
         {&snapshot->tracks, &snapshot->ranges, &snapshot->ranges2, &snapshot->cursors, &snapshot->undoCopies})
        NewList(list);
    snapshot->kind = project->kind;
    snapshot->sampleRate = project->sampleRate;
    snapshot->timeUnit = kUnitSamples;
    snapshot->sectionCount = project->sectionCount;
    // Bar and time settings are fixed values; only the kind, sample rate, section count, track
    // count and arrangement come from the project.
    snapshot->beatsPerBar = 4;
    snapshot->beatUnit = 4;
    snapshot->tempo = 120.0f;
    snapshot->pulsesPerQuarter = 96;
    SampleParams params;
    params.length = kSnapshotTrackLength;
    params.bits = 16;
    params.storage = kStorageRam;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        SampleInfo* track = CreateSample(params, nullptr);
        if (!track) {
            FreeUnlistedProject(snapshot);
            return nullptr;
        }
        AddTail(&snapshot->tracks, track);
        ++snapshot->trackCount;
    }
    CopyArrangement(project, snapshot, Windows::Copy);
    return snapshot;
}

// Index 0 is the head, the newest snapshot; nullptr when the list holds index or fewer snapshots.
Project* SnapshotAt(Project* project, std::int32_t index)
{
    std::int32_t i = 0;
    for (Project* snapshot : Nodes<Project>(project->undoCopies)) {
        if (i++ == index)
            return snapshot;
    }
    return nullptr;
}

// Does nothing without a snapshot at index; the project keeps its tracks, its range "All" and its
// windows.
void Restore(Project* project, std::int32_t index)
{
    Project* snapshot = SnapshotAt(project, index);
    if (!snapshot)
        return;
    ClearArrangement(project);
    // The windows stay as the user zoomed them since the snapshot (zooming
    // takes no snapshot), so the restored arrangement is seen where the
    // user looked; they only keep within the restored length.
    CopyArrangement(snapshot, project, Windows::Keep);
    KeepWindowsInside(project);
    project->sectionCount = snapshot->sectionCount;
    MarkChanged(project, kRestored);
    CheckObjectLists(project);
}

} // namespace

void SaveVirtualUndo(Project* project)
{
    if (!project || !project->IsVirtual() || !VirtualUndoOn())
        return;
    // With UndoLevels 5 and five snapshots, the tail is freed (count 4) and the new one makes 5
    // again; with UndoLevels 0 or 1, every snapshot is freed and only the new one remains.
    while (project->undoCount > 0 && project->undoCount >= gSettings.undoLevels) {
        auto* oldest = static_cast<Project*>(RemTail(&project->undoCopies));
        FreeUnlistedProject(oldest);
        --project->undoCount;
    }
    Project* snapshot = MakeSnapshot(project);
    if (!snapshot)
        return;
    // Snapshots that were ahead of an earlier position stay in the list, behind the new head, and
    // Undo can still reach them.
    AddHead(&project->undoCopies, snapshot);
    ++project->undoCount;
    project->undoPosition = 0;
}

bool UndoVirtual(Project* project)
{
    if (!VirtualUndoOn()) {
        ShowMessage("Undo/Redo is not activated for virtual projects");
        return false;
    }
    // Position 0 is the state shown, so Undo restores position + 1: with three snapshots it works
    // from positions 0 and 1 and is refused at 2.
    if (project->undoPosition + 1 >= project->undoCount) {
        ShowMessage("No Undo available");
        return false;
    }
    Restore(project, ++project->undoPosition);
    return true;
}

bool RedoVirtual(Project* project)
{
    if (!VirtualUndoOn()) {
        ShowMessage("Undo/Redo is not activated for virtual projects");
        return false;
    }
    // Redo restores the newer neighbour at position - 1; at 0 the newest state is already shown.
    if (project->undoPosition <= 0) {
        ShowMessage("No Redo available");
        return false;
    }
    Restore(project, --project->undoPosition);
    return true;
}

} // namespace twr
