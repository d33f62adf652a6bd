/*
 * Creates, looks up, checks and frees projects kept on the physical and virtual lists of
 * gSystemLists. CreateProject links the record into its list before building tracks, so a failed
 * build is undone by FreeProject, which also unlinks the record and lowers the list count again.
 * FreeProject runs the free hook, drops pending change notices, releases tracks, stored ranges,
 * cursors and undo copies, and only then unlinks and frees the record. FreeUnlistedProject does
 * the release part alone. The Require functions show a message and return 0 when an operation does
 * not fit the project.
 */
#include "project/Project.h"

#include "core/Alloc.h"
#include "core/BlockFile.h"
#include "core/GraphicLevels.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/RecordSerial.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "project/ProjectChanges.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace twr {

namespace {

// Beats per minute of a new project; it also sets the raster step of a physical project.
constexpr float kDefaultTempo = 120.0f;

// The single hook set by SetProjectFreeHook; while it is null, FreeProject calls none.
ProjectFreeHook gFreeHook = nullptr;

// Copies text into a fixed field, cut to the field's size.
void UnlinkFromSystemList(Project* project)
{
    // Removes the project from whichever list holds it and lowers the count matching its kind;
    // without system lists it does nothing.
    if (!gSystemLists)
        return;
    Remove(project);
    if (project->IsVirtual())
        --gSystemLists->virtualProjectCount;
    else
        --gSystemLists->physicalProjectCount;
}

// Releases everything a project owns; the record itself stays.
void ReleaseContents(Project* project)
{
    // Each track is freed as it comes off the list, so the list is empty afterwards.
    while (MinNode* node = RemHead(&project->tracks))
        FreeTrack(static_cast<SampleInfo*>(node));
    project->trackCount = 0;
    FreePlayListEntryList(&project->ranges);
    FreePlayListEntryList(&project->cursors);
    FreePlayListEntryList(&project->ranges2);
    project->rangeCount = 0;
    project->cursorCount = 0;
    project->range2Count = 0;
    // Both selections are cleared because they pointed into the lists just freed.
    project->selectedRange = nullptr;
    project->selectedCursor = nullptr;
    // Undo copies are projects of the same layout that belong to no list.
    while (MinNode* node = RemHead(&project->undoCopies)) {
        auto* copy = static_cast<Project*>(node);
        // Recurses so that an undo copy's own tracks, ranges and undo copies are released before
        // its record.
        ReleaseContents(copy);
        FreeRecord(copy);
    }
    project->undoCount = 0;
}

// Removes the block files of a half-built HD project, so that a failed
// creation leaves nothing on disk.
void RemoveBlockFiles(Project* project)
{
    // Walks each track's chain of levels through graphic and removes from disk the file named by
    // every level that has a block file.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (SampleInfo* level = track; level; level = level->graphic) {
            if (level->blockFile)
                std::remove(level->blockFile->name);
        }
    }
}

// Builds the tracks of a new project; false when any of them fails.
bool BuildTracks(Project* project, const ProjectParams& params, std::int32_t trackLength)
{
    const bool physical = params.kind == ProjectKind::Physical;
    // HD covers both HD kinds, graphic levels come only with RAM and plain HD, and a virtual
    // project gets RAM tracks without graphic levels.
    const bool hd = physical && (params.storage == kStorageHd || params.storage == kStorageHdNoGraphic);
    const bool withGraphic = physical && (params.storage == kStorageRam || params.storage == kStorageHd);
    for (std::int32_t t = 0; t < params.trackCount; ++t) {
        SampleParams trackParams{.length = trackLength, .bits = params.bits, .storage = hd ? kStorageHd : kStorageRam};
        const std::string sampleName = SampleFileName(params.directory, params.name, t);
        SampleInfo* track = CreateSample(trackParams, sampleName.c_str(), params.hdFiles);
        // Tracks built before a failure stay on the list, and the caller frees them with the
        // project.
        if (!track)
            return false;
        AddTail(&project->tracks, track);
        ++project->trackCount;
        if (!withGraphic)
            continue;
        // A project opened for reading keeps its first graphic level in
        // memory: it is filled from the graphic file or rebuilt, and the
        // file is written only when the project is saved.
        if (params.hdFiles == BlockFileOpen::Read)
            trackParams.storage = kStorageRam;
        const std::string graphicName = GraphicFileName(params.directory, params.name, t);
        if (!AddGraphicLevels(track, trackParams, graphicName.c_str(), params.hdFiles))
            return false;
    }
    return true;
}

} // namespace

Project* CreateProject(const ProjectParams& params)
{
    // Rejects a track count outside 0..kMaxTracks, a negative length, or missing system lists;
    // zero tracks pass.
    if (!gSystemLists || params.trackCount > kMaxTracks || params.trackCount < 0 || params.length < 0)
        return nullptr;
    auto* project = AllocRecord<Project>();
    if (!project)
        return nullptr;
    // All five lists are set up before anything can fail, so FreeProject can walk them after a
    // failed build.
    for (MinList* list :
         {&project->tracks, &project->ranges, &project->ranges2, &project->cursors, &project->undoCopies})
        NewList(list);
    project->serial = NextRecordSerial();
    project->sampleRate = params.sampleRate;
    project->timeUnit = kUnitSamples;
    project->kind = params.kind;
    project->beatsPerBar = 4;
    project->beatUnit = 4;
    project->tempo = kDefaultTempo;
    project->pulsesPerQuarter = 96;
    project->mediaLinkFactor = 1.0;
    project->sectionCount = 1;
    project->activeSection = 0;
    if (params.storage == kStorageHd) {
        project->storage = kStorageHd;
        project->modified = 1; // a new HD project has not been saved yet
    }
    else if (params.storage == kStorageHdNoGraphic) {
        project->storage = kStorageHd;
    }
    else {
        project->storage = kStorageRam;
    }

    std::int32_t trackLength = params.length;
    if (project->IsVirtual()) {
        project->rasterOn = 0;
        project->rasterKind = 1; // object borders
        project->verticalFix = 1;
        trackLength = 10; // virtual tracks only carry their objects
        AddTail(&gSystemLists->virtualProjects, project);
        ++gSystemLists->virtualProjectCount;
    }
    else {
        project->rasterOn = 0;
        project->rasterKind = 3;
        project->rasterOffset = 0;
        // One beat in samples: 44100 Hz times 60 divided by 120 beats per minute gives 22050.
        project->rasterStep = static_cast<std::int32_t>(params.sampleRate * 60.0 / project->tempo);
        AddTail(&gSystemLists->physicalProjects, project);
        ++gSystemLists->physicalProjectCount;
    }
    CopyToField(project->name, params.name);
    CopyToField(project->directory, params.directory);

    // On failure the project is already on its list, and FreeProject takes it off and lowers the
    // count again.
    if (!BuildTracks(project, params, trackLength)) {
        // Only working files created for this project are removed; block files opened for reading
        // stay on disk.
        if (params.hdFiles == BlockFileOpen::Create)
            RemoveBlockFiles(project);
        FreeProject(project);
        return nullptr;
    }
    // Set only after every track is built. Virtual tracks are 10 samples long, while the project
    // keeps the requested length.
    project->length = params.length;
    return project;
}

void FreeProject(Project* project)
{
    if (!project)
        return;
    // The hook runs first, while tracks and fields are still intact.
    if (gFreeHook)
        gFreeHook(project);
    // Pending notices about this project are dropped before the record goes, so no later delivery
    // hands listeners this pointer.
    ForgetProjectChanges(project);
    ReleaseContents(project);
    UnlinkFromSystemList(project);
    if (gSystemLists) {
        if (gSystemLists->undoOwner == project)
            gSystemLists->undoOwner = nullptr;
        // The document clears it first; clearing here too keeps a stale
        // pointer from ever surviving the project.
        if (gSystemLists->activeProject == project)
            gSystemLists->activeProject = nullptr;
    }
    FreeRecord(project);
}

ProjectFreeHook SetProjectFreeHook(ProjectFreeHook hook)
{
    // Returning the old hook lets a caller restore it afterwards.
    const ProjectFreeHook previous = gFreeHook;
    gFreeHook = hook;
    return previous;
}

Project* FindProjectBySerial(std::uint64_t serial)
{
    if (!gSystemLists || serial == kNoSerial)
        return nullptr;
    // Physical projects are searched before virtual ones, and the first match is returned.
    for (MinList* list : {&gSystemLists->physicalProjects, &gSystemLists->virtualProjects}) {
        for (Project* project : Nodes<Project>(*list)) {
            if (project->serial == serial)
                return project;
        }
    }
    return nullptr;
}

PlayListEntry* FindObjectBySerial(Project* project, std::uint64_t serial)
{
    if (!project || serial == kNoSerial)
        return nullptr;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // Searches every track's object list in track order.
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (object->serial == serial)
                return object;
        }
    }
    return nullptr;
}

void FreeUnlistedProject(Project* project)
{
    if (!project)
        return;
    // Unlike FreeProject, it calls no hook, drops no change notices and touches no project list or
    // count.
    ReleaseContents(project);
    FreeRecord(project);
}

Project* FindProject(const char* name, const char* directory)
{
    if (!gSystemLists || !name || !directory)
        return nullptr;
    // Only the physical list is searched.
    for (Project* project : Nodes<Project>(gSystemLists->physicalProjects)) {
        if (EqualsIgnoringCase(project->name, name) && EqualsIgnoringCase(project->directory, directory))
            return project;
    }
    return nullptr;
}

std::int32_t TrackInUse(Project* project)
{
    if (!project)
        return 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (track->useCount > 0)
            return 1;
    }
    return 0;
}

std::int32_t RequirePhysical(Project* project)
{
    // A null project counts as the wrong kind: the message is shown and 0 returned.
    if (!project || project->IsVirtual()) {
        ShowMessage("This operation is only available with physical projects(RAM und HD)!");
        return 0;
    }
    return 1;
}

std::int32_t RequireVirtual(Project* project)
{
    if (!project || !project->IsVirtual()) {
        ShowMessage("This operation is only available with virtual projects!");
        return 0;
    }
    return 1;
}

std::int32_t RequireWritable(Project* project)
{
    // Read-only is checked first and reported with the project's name.
    if (project && project->readOnly) {
        ShowMessageF("Project is read-only\n %s\n", project->name);
        return 0;
    }
    // A null or virtual project passes with 1 without touching any file.
    if (!project || project->IsVirtual())
        return 1;
    // Every track becomes writable before the edit changes any of them, so a
    // full disk stops the edit before it starts, never half way through.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        for (SampleInfo* level = track; level; level = level->graphic)
            if (level->storage == kStorageHd && level->blockFile && !MakeBlockFileWritable(level->blockFile))
                return 0;
    return 1;
}

SampleInfo* GetTrack(Project* project, std::int32_t t)
{
    if (!project || t < 0)
        return nullptr;
    std::int32_t i = 0;
    // Linear walk; a t at or beyond the track count gives null.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (i++ == t)
            return track;
    }
    return nullptr;
}

} // namespace twr
