#include "edit/Undo.h"

#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "edit/ClipProject.h"
#include "edit/TrackEdits.h"
#include "edit/UndoHistory.h"
#include "edit/VirtualUndo.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/ProjectHost.h"
#include "project/ProjectRename.h"
#include "project/RangeList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

namespace twr {

namespace {

// A record took another state: its samples, length and title may all
// differ. The change is counted without marking the record as not saved:
// each keeps the saved state it had.
void MarkStateExchanged(Project* project)
{
    ++project->changeCounter;
    MarkProjectChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    MarkSamplesChanged(project, kAllTracks, 0, kToProjectEnd);
}

constexpr SampleIndex kEverything = std::numeric_limits<SampleIndex>::max();

bool OnHd(Project* project)
{
    SampleInfo* first = GetTrack(project, 0);
    return first && first->storage == kStorageHd;
}

bool UndoEnabledFor(Project* project)
{
    return (gSettings.undoFlags & (OnHd(project) ? kUndoHd : kUndoRam)) != 0;
}

// Everything of the project that is not samples: stored positions, view
// windows and the bar, raster and unit settings.
void CopyState(Project* copy, Project* project)
{
    copy->currentRange = project->currentRange;
    copy->lastRange = project->lastRange;
    CopyRangesInto(project, copy, 0, kEverything);
    CopyCursorsInto(project, copy, 0, kEverything);
    for (std::int32_t k = 0; k < project->trackCount; ++k) {
        SampleInfo* from = GetTrack(project, k);
        SampleInfo* to = GetTrack(copy, k);
        if (from && to)
            std::memcpy(to->sections, from->sections, sizeof to->sections);
    }
    copy->beatsPerBar = project->beatsPerBar;
    copy->beatUnit = project->beatUnit;
    copy->tempo = project->tempo;
    copy->pulsesPerQuarter = project->pulsesPerQuarter;
    copy->rasterStep = project->rasterStep;
    copy->rasterOffset = project->rasterOffset;
    copy->rasterOn = project->rasterOn;
    copy->rasterKind = project->rasterKind;
    copy->timeUnit = project->timeUnit;
    copy->modified = project->modified;
}

// Removes the block files of an undo copy that could not be filled, so that
// a full disk is left no emptier than it was.
void DiscardCopy(Project* copy)
{
    std::vector<std::string> files;
    for (SampleInfo* track : Nodes<SampleInfo>(copy->tracks)) {
        for (SampleInfo* level = track; level; level = level->graphic) {
            if (level->blockFile)
                files.emplace_back(level->blockFile->name);
        }
    }
    CloseClipProject(copy);
    for (const std::string& file : files)
        std::remove(file.c_str());
}

// The refusals of Undo and Redo that come before the look for a state.
bool MayStep(Project* project)
{
    if (OnHd(project) && !(gSettings.undoFlags & kUndoHd)) {
        ShowMessage("Undo not permitted for HD-projects");
        return false;
    }
    if (!OnHd(project) && !(gSettings.undoFlags & kUndoRam)) {
        ShowMessage("Undo not permitted for RAM-projects");
        return false;
    }
    if (!gSystemLists || gSystemLists->undoOwner != project) {
        ShowMessage("No Undo for this project");
        return false;
    }
    return true;
}

// The undo copy, or null after "No Undo available".
Project* UndoCopyToRestore()
{
    Project* copy = FindUndoCopy();
    if (!copy)
        ShowMessage("No Undo available");
    return copy;
}

bool ExchangeWithCopy(Project* project)
{
    Project* copy = MayStep(project) ? UndoCopyToRestore() : nullptr;
    if (!copy)
        return false;
    // States of a history kept while UndoSteps was higher mean nothing to
    // the exchange.
    for (Project* record : {project, copy}) {
        FreeStates(&record->undoCopies);
        record->undoCount = 0;
    }
    const std::string name = project->name;
    if (!RenameProjectFiles(project, "Temp"))
        return false;
    if (!RenameProjectFiles(copy, name.c_str())) {
        (void)RenameProjectFiles(project, name.c_str());
        return false;
    }
    if (!RenameProjectFiles(project, kUndoProjectName)) {
        (void)RenameProjectFiles(copy, kUndoProjectName);
        (void)RenameProjectFiles(project, name.c_str());
        return false;
    }
    gSystemLists->undoOwner = copy;
    // Both projects hold other samples now; each keeps the saved state it
    // had, so the change is counted without marking either as not saved.
    for (Project* exchanged : {copy, project})
        MarkStateExchanged(exchanged);
    CurrentProjectHost().Exchanged(copy, project);
    return true;
}

// ----- several steps -------------------------------------------------------
//
// The project keeps its record and window; states move between it, the undo
// copy (the state Undo restores, shown in the minimised "Undo" window) and
// the unlisted state records of the history (UndoHistory.h).

// Projects whose history was cut to UndoMemory and told so.
std::unordered_set<std::uint64_t>& TrimmedProjects()
{
    static std::unordered_set<std::uint64_t> told;
    return told;
}

// Takes the undo copy's state and the states behind it out of the copy,
// newest first, when the copy belongs to the project.
void TakeStatesBehind(Project* project, MinList* behind)
{
    Project* copy = FindUndoCopy();
    if (!copy || !gSystemLists || gSystemLists->undoOwner != project)
        return;
    Project* state = NewStateRecord();
    if (!state)
        return;
    SwapProjectStates(state, copy);
    AddTail(behind, state);
    AppendStates(behind, &copy->undoCopies);
    copy->undoCount = 0;
}

// A new edit ends every way forward: the states ahead of any project go.
void DropStatesAhead()
{
    if (!gSystemLists)
        return;
    for (Project* project : Nodes<Project>(gSystemLists->physicalProjects)) {
        if (project->undoCount == 0 && project->undoCopies.IsEmpty())
            continue;
        FreeStates(&project->undoCopies);
        project->undoCount = 0;
    }
}

// Keeps UndoSteps states (the undo copy's included) and, for RAM, no more
// memory than UndoMemory; the oldest go first.
void KeepWithinLimits(Project* project, Project* copy)
{
    const std::int32_t behind = std::max(0, gSettings.undoSteps - 1);
    while (CountNodes(copy->undoCopies) > behind) {
        MinNode* last = RemTail(&copy->undoCopies);
        FreeUnlistedProject(static_cast<Project*>(last));
    }
    if (OnHd(project))
        return;
    const std::int64_t limit = static_cast<std::int64_t>(std::max(1, gSettings.undoMemory)) << 20;
    if (TrimRamHistory(project, copy, limit) && TrimmedProjects().insert(project->serial).second)
        ShowMessageF("Undo history limited to %d MB: the oldest steps were dropped.", gSettings.undoMemory);
    copy->undoCount = CountNodes(copy->undoCopies);
}

Project* FirstState(MinList& states)
{
    return static_cast<Project*>(FirstNode(&states));
}

bool StepBack(Project* project)
{
    Project* copy = MayStep(project) ? UndoCopyToRestore() : nullptr;
    if (!copy)
        return false;
    Project* further = FirstState(copy->undoCopies);
    Project* ahead = further ? further : NewStateRecord();
    if (!ahead)
        return false;
    if (further) {
        Remove(further);
        --copy->undoCount;
    }
    // The project takes the copy's state; the copy passes the edited state
    // on to the states ahead and takes the next older one, if any.
    SwapProjectStates(project, copy);
    SwapProjectStates(copy, ahead);
    AddHead(&project->undoCopies, ahead);
    ++project->undoCount;
    project->modified = 1;
    MarkStateExchanged(project);
    if (further)
        MarkStateExchanged(copy);
    else
        CloseClipProject(copy);
    return true;
}

bool StepForward(Project* project)
{
    if (!MayStep(project))
        return false;
    Project* next = FirstState(project->undoCopies);
    if (!next) {
        ShowMessage("No Redo available");
        return false;
    }
    Project* copy = FindUndoCopy();
    const bool newCopy = !copy;
    if (newCopy) {
        // Its empty tracks are replaced by the state it takes below.
        copy = CreateCopyProject(project, kUndoProjectName, 0, ClipTracks::Empty);
        if (!copy) {
            ShowMessage("No Clip !");
            return false;
        }
    }
    Remove(next);
    --project->undoCount;
    SwapProjectStates(project, next);
    SwapProjectStates(copy, next);
    if (newCopy) {
        FreeUnlistedProject(next);
    }
    else {
        AddHead(&copy->undoCopies, next);
        ++copy->undoCount;
    }
    project->modified = 1;
    MarkStateExchanged(project);
    MarkStateExchanged(copy);
    return true;
}

} // namespace

bool UndoHistoryOn()
{
    return gSettings.undoSteps > 1;
}

Project* FindUndoCopy()
{
    if (!gSystemLists)
        return nullptr;
    for (Project* project : Nodes<Project>(gSystemLists->physicalProjects)) {
        if (std::strcmp(project->name, kUndoProjectName) == 0)
            return project;
    }
    return nullptr;
}

bool SaveUndo(Project* project)
{
    if (!project || project->IsVirtual())
        return true;
    if (!RequireWritable(project))
        return false;
    if (!UndoEnabledFor(project))
        return true;
    if (project == FindUndoCopy()) {
        ShowMessage("Cannot copy Clip into Clip");
        return true;
    }
    // With a history, the old copy's state and those behind it stay, as
    // states behind the new copy.
    MinList behind;
    NewList(&behind);
    if (UndoHistoryOn())
        TakeStatesBehind(project, &behind);
    DropStatesAhead();
    if (gSystemLists)
        gSystemLists->undoOwner = nullptr;
    Project* copy = CreateCopyProject(project, kUndoProjectName, project->length, ClipTracks::Empty);
    if (!copy) {
        FreeStates(&behind);
        ShowMessage("No Clip !");
        return true;
    }
    if (!FillFromProject(copy, project, 0, project->length)) {
        FreeStates(&behind);
        DiscardCopy(copy);
        return true;
    }
    CopyState(copy, project);
    // Its window opened empty; it shows the filled copy.
    MarkProjectChanged(copy, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    gSystemLists->undoOwner = project;
    if (UndoHistoryOn()) {
        AppendStates(&copy->undoCopies, &behind);
        KeepWithinLimits(project, copy);
    }
    return true;
}

bool TakeBackEdit(Project* project)
{
    if (!Undo(project))
        return false;
    if (!UndoHistoryOn()) {
        gSystemLists->undoOwner = nullptr;
        return true;
    }
    if (MinNode* taken = RemHead(&project->undoCopies)) {
        FreeUnlistedProject(static_cast<Project*>(taken));
        --project->undoCount;
    }
    return true;
}

bool Undo(Project* project)
{
    if (!project)
        return false;
    if (project->IsVirtual())
        return UndoVirtual(project);
    return UndoHistoryOn() ? StepBack(project) : ExchangeWithCopy(project);
}

bool Redo(Project* project)
{
    if (!project)
        return false;
    if (project->IsVirtual())
        return RedoVirtual(project);
    return UndoHistoryOn() ? StepForward(project) : ExchangeWithCopy(project);
}

} // namespace twr
