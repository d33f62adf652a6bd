#pragma once

#include <cstdint>
#include <functional>

namespace twr {
struct Project;
}

// The project for playback: the project of the project window that last
// gained the focus while no playback ran. The play commands start it. It is
// held by its serial, so a closed project is never handed out. GUI thread
// only.

// Null when none was chosen or it has been closed since.
twr::Project* ProjectForPlayback();
void SetProjectForPlayback(twr::Project* project);

// What the focus steps ask of the playback side: whether a playback runs
// (a window gaining the focus then leaves the project for playback alone),
// and what to tell an open Play Parameter dialog about the rate of the new
// project for playback. Either may be empty.
struct PlaybackFocusHooks {
    std::function<bool()> playing;
    std::function<void(std::int32_t sampleRate)> rateChanged;
};
// Replaces the hooks; returns the previous ones.
PlaybackFocusHooks SetPlaybackFocusHooks(PlaybackFocusHooks hooks);
bool PlaybackRuns();

// The focus steps of a project window that gained the focus: a physical
// project becomes the active project; when no playback runs the project
// becomes the project for playback and an open Play Parameter dialog is
// told its rate.
void TakeFocusForPlayback(twr::Project* project);
