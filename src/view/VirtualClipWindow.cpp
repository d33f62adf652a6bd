/*
 * Keeps a single virtual clip project. CreateVirtualClip first closes any existing clip, found by
 * scanning the system's list of virtual projects. It then makes a new minimised RAM project with
 * the source's track count, sample rate and the given length, and copies the source's view
 * settings into it.
 */
#include "view/VirtualClipWindow.h"

#include "core/AppSettings.h"
#include "core/MinList.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/ObjectClip.h"
#include "project/Project.h"
#include "view/GuiProjectHost.h"
#include "view/ViewGeometry.h"

using namespace twr;

namespace {

ProjectParams ClipParams(const Project* source, SampleCount length)
{
    ProjectParams params;
    params.length = length;
    // The clip is 16-bit and kept in RAM whatever the source's format.
    params.bits = 16;
    params.storage = kStorageRam;
    params.trackCount = source->trackCount;
    params.kind = ProjectKind::Virtual;
    params.sampleRate = source->sampleRate;
    CopyToField(params.name, kVirtualClipName);
    CopyToField(params.directory, gSettings.vipDirectory);
    return params;
}

void TakeViewSettings(Project* clip, const Project* source)
{
    clip->sectionCount = source->sectionCount;
    clip->gridShown = source->gridShown;
    clip->objectDrawMode = source->objectDrawMode;
    // The first section becomes active before the flags and view windows are set up from it.
    clip->activeSection = 0;
    clip->sampleRate = source->sampleRate;
    SetActiveFlags(clip);
    InitViewWindows(clip);
}

} // namespace

Project* FindVirtualClip()
{
    // Without the system lists there is no clip to find.
    if (!gSystemLists)
        return nullptr;
    for (Project* project : Nodes<Project>(gSystemLists->virtualProjects)) {
        if (IsVirtualClip(project))
            return project;
    }
    return nullptr;
}

void CloseVirtualClip()
{
    Project* clip = FindVirtualClip();
    if (!clip)
        return;
    // The old clip is renamed at once, so that a new clip made before the
    // window is gone is the only one of that name.
    clip->name[0] = '\0';
    CloseProjectWindow(clip);
}

Project* CreateVirtualClip(Project* source, SampleCount length)
{
    if (!source)
        return nullptr;
    // Any earlier clip is closed before the new one is made.
    CloseVirtualClip();
    Project* clip = NewMinimisedProject(ClipParams(source, length));
    // When the new project cannot be made, null is returned and the old clip has already been
    // closed.
    if (!clip)
        return nullptr;
    TakeViewSettings(clip, source);
    return clip;
}
