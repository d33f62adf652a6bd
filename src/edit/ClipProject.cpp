/*
 * Makes and closes the helper projects that serve as clips. CreateCopyProject first closes another
 * project of the same name in the source's list. It then builds ProjectParams from the source's
 * first track and settings and creates the project minimised through the current host, falling
 * back to HD storage when a physical RAM project cannot be made. CloseClipProject clears the name
 * before closing, so later name lookups no longer find the closed project.
 */
#include "edit/ClipProject.h"

#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/ClipEdit.h"
#include "edit/ObjectClip.h"
#include "project/Project.h"
#include "project/ProjectHost.h"
#include "project/SectionMath.h"

#include <cstring>

namespace twr {

namespace {

Project* FindByName(Project* source, const char* name)
{
    if (!gSystemLists)
        return nullptr;
    MinList& list = source->IsVirtual() ? gSystemLists->virtualProjects : gSystemLists->physicalProjects;
    for (Project* project : Nodes<Project>(list)) {
        // The source itself is skipped, so making a clip from a project that carries the clip's
        // name never closes that project.
        if (project != source && std::strcmp(project->name, name) == 0)
            return project;
    }
    return nullptr;
}

ProjectParams CopyParams(Project* source, const char* name, SampleCount length)
{
    ProjectParams params;
    SampleInfo* first = GetTrack(source, 0);
    params.length = length;
    // With no first track, 16 bits is used.
    params.bits = first ? first->bits : 16;
    params.trackCount = source->trackCount;
    params.kind = source->kind;
    params.sampleRate = source->sampleRate;
    CopyToField(params.name, name);
    if (source->IsVirtual()) {
        // Virtual copies are always RAM projects in the settings' virtual-project directory.
        params.storage = kStorageRam;
        CopyToField(params.directory, gSettings.vipDirectory);
        return params;
    }
    const bool hd = first && first->storage == kStorageHd;
    // An HD source gives an HD copy, without graphic when the source's first track has none.
    params.storage = hd ? (first->graphic ? kStorageHd : kStorageHdNoGraphic) : kStorageRam;
    CopyToField(params.directory, source->directory);
    return params;
}

void TakeViewSettings(Project* copy, const Project* source)
{
    copy->sectionCount = source->sectionCount;
    copy->gridShown = source->gridShown;
    copy->objectDrawMode = source->objectDrawMode;
    copy->activeSection = 0;
    copy->sampleRate = source->sampleRate;
    SetActiveFlags(copy);
    InitViewWindows(copy);
}

} // namespace

Project* CreateCopyProject(Project* source, const char* name, SampleCount length, ClipTracks tracks)
{
    if (!source)
        return nullptr;
    if (Project* old = FindByName(source, name))
        CloseClipProject(old);
    ProjectParams params = CopyParams(source, name, length);
    if (tracks == ClipTracks::Empty && params.storage == kStorageRam && !source->IsVirtual())
        params.length = 0;
    ProjectHost& host = CurrentProjectHost();
    Project* copy = host.CreateMinimised(params);
    // When a physical RAM copy cannot be made, the copy is made on HD in the settings' HD
    // directory, at the full length.
    if (!copy && !source->IsVirtual() && params.storage == kStorageRam) {
        params.storage = kStorageHd;
        params.length = length;
        CopyToField(params.directory, gSettings.hdDirectory);
        copy = host.CreateMinimised(params);
    }
    if (!copy)
        return nullptr;
    // TakeViewSettings runs with the requested length in place. Afterwards the length becomes
    // params.length, which is 0 for an empty RAM copy and the full length otherwise.
    copy->length = length;
    TakeViewSettings(copy, source);
    copy->length = params.length;
    return copy;
}

Project* CreateClipProject(Project* source, SampleCount length, ClipTracks tracks)
{
    if (!source)
        return nullptr;
    return CreateCopyProject(source, source->IsVirtual() ? kVirtualClipName : kClipName, length, tracks);
}

Project* CreateEmptyClip(Project* source, SampleCount length)
{
    return CreateClipProject(source, length, ClipTracks::Empty);
}

void CloseClipProject(Project* project)
{
    if (!project)
        return;
    // The name is cleared and the modified flag reset before the host closes the project.
    project->name[0] = '\0';
    project->modified = 0;
    CurrentProjectHost().Close(project);
}

} // namespace twr
