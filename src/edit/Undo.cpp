#include "edit/Undo.h"

#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "edit/ClipProject.h"
#include "edit/TrackEdits.h"
#include "edit/VirtualUndo.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/ProjectHost.h"
#include "project/ProjectRename.h"
#include "project/RangeList.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace twr {

namespace {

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

bool ExchangeWithCopy(Project* project)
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
    Project* copy = FindUndoCopy();
    if (!copy) {
        ShowMessage("No Undo available");
        return false;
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
    for (Project* exchanged : {copy, project}) {
        ++exchanged->changeCounter;
        MarkProjectChanged(exchanged, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
        MarkSamplesChanged(exchanged, kAllTracks, 0, kToProjectEnd);
    }
    CurrentProjectHost().Exchanged(copy, project);
    return true;
}

} // namespace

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
    if (gSystemLists)
        gSystemLists->undoOwner = nullptr;
    Project* copy = CreateCopyProject(project, kUndoProjectName, project->length, ClipTracks::Empty);
    if (!copy) {
        ShowMessage("No Clip !");
        return true;
    }
    if (!FillFromProject(copy, project, 0, project->length)) {
        DiscardCopy(copy);
        return true;
    }
    CopyState(copy, project);
    // Its window opened empty; it shows the filled copy.
    MarkProjectChanged(copy, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    gSystemLists->undoOwner = project;
    return true;
}

bool Undo(Project* project)
{
    if (!project)
        return false;
    if (project->IsVirtual())
        return UndoVirtual(project);
    return ExchangeWithCopy(project);
}

bool Redo(Project* project)
{
    if (!project)
        return false;
    if (project->IsVirtual())
        return RedoVirtual(project);
    return ExchangeWithCopy(project);
}

} // namespace twr
