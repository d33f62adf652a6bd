/*
 * Gives sample operations a shared way to run work over a project's tracks, in parallel or
 * serially. It also builds graphic levels and marks an edit for redraw and saving.
 */
#include "dsp/OperationFrame.h"

#include "core/SampleInfo.h"
#include "core/TrackWorkers.h"
#include "edit/SamplePrimitives.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <vector>

namespace twr {

void ForEachTrack(Project* project, const std::function<void(SampleInfo* track, std::int32_t index)>& work)
{
    if (!project)
        return;
    std::vector<SampleInfo*> tracks;
    bool inRam = true;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        tracks.push_back(track);
        // Every graphic level of every track is checked, so a single level outside RAM sends all
        // tracks down the serial path.
        for (const SampleInfo* level = track; level; level = level->graphic)
            inRam = inRam && level->storage == kStorageRam;
    }
    const auto count = static_cast<std::int32_t>(tracks.size());
    if (!inRam) {
        for (std::int32_t t = 0; t < count; ++t)
            work(tracks[static_cast<std::size_t>(t)], t);
        return;
    }
    RunPerTrack(count, [&](std::int32_t t) { work(tracks[static_cast<std::size_t>(t)], t); });
}

void BuildGraphicOfTracks(Project* project, SampleIndex position, SampleCount count)
{
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) { BuildTrackGraphic(track, position, count); });
}

void MarkSamplesEdited(Project* project, SampleIndex start, SampleIndex end)
{
    // The title flag is marked together with the samples of every track over [start, end).
    MarkChanged(project, ProjectChangeFlags::Title);
    MarkSamplesChanged(project, kAllTracks, start, end);
}

} // namespace twr
