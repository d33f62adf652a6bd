/*
 * Remembers the playback project by serial, looked up anew on each query, and forwards to
 * installed hooks for whether playback runs and for rate changes. Focus taken during playback only
 * makes a physical project active; the playback project and rate stay.
 */
#include "view/PlaybackFocus.h"

#include "core/RecordSerial.h"
#include "core/SystemLists.h"
#include "project/Project.h"

#include <utility>

using namespace twr;

namespace {

std::uint64_t gPlaybackSerial = kNoSerial;
PlaybackFocusHooks gHooks;

} // namespace

Project* ProjectForPlayback()
{
    return FindProjectBySerial(gPlaybackSerial);
}

void SetProjectForPlayback(Project* project)
{
    gPlaybackSerial = project ? project->serial : kNoSerial;
}

PlaybackFocusHooks SetPlaybackFocusHooks(PlaybackFocusHooks hooks)
{
    return std::exchange(gHooks, std::move(hooks));
}

bool PlaybackRuns()
{
    return gHooks.playing && gHooks.playing();
}

void TakeFocusForPlayback(Project* project)
{
    if (!project)
        return;
    if (!project->IsVirtual() && gSystemLists)
        gSystemLists->activeProject = project;
    if (PlaybackRuns())
        return;
    SetProjectForPlayback(project);
    if (gHooks.rateChanged)
        gHooks.rateChanged(project->sampleRate);
}
