/*
 * Adds the clip of the project's kind into the project from the start of its current range, with
 * the clipping mix that MixInto does for each track both projects have.
 */
#include "edit/ClipEdit.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "edit/SampleMix.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <algorithm>

namespace twr {

bool ClipMix(Project* project)
{
    if (!project)
        return false;
    return MixWithClip(project, FindClip(project->IsVirtual() ? 1 : 0));
}

bool MixWithClip(Project* project, Project* clip)
{
    if (!project)
        return false;
    if (!clip) {
        ShowMessage("No Clip !");
        return false;
    }
    if (clip == project) {
        ShowMessage("Cannot mix Clip with Clip");
        return false;
    }
    if (clip->length <= 0) {
        ShowMessage("Clip is empty !");
        return false;
    }
    // The lower border is taken, so a reversed range mixes from its left end, clamped to [0,
    // length].
    const SampleIndex s =
        std::clamp(std::min(project->currentRange.start, project->currentRange.end), 0, project->length);
    // With length 1000, s = 900 and a clip of 300, only 100 samples are mixed.
    const SampleCount count = std::min(clip->length, project->length - s);
    SampleInfo* first = GetTrack(project, 0);
    SampleInfo* clipFirst = GetTrack(clip, 0);
    // Only the first tracks' bits are compared. The check comes before the virtual test, so a
    // virtual project with different bits still gets the message.
    if (!first || !clipFirst || first->bits != clipFirst->bits) {
        ShowMessage("Project and Clip have different resolutions!");
        return false;
    }
    // A virtual project returns false with no message and no undo copy.
    if (project->IsVirtual())
        return false;
    if (!SaveUndo(project))
        return false;
    const std::int32_t tracks = std::min(project->trackCount, clip->trackCount);
    for (std::int32_t k = 0; k < tracks; ++k)
        MixInto(GetTrack(clip, k), GetTrack(project, k), 0, s, count);
    MarkChanged(project, ProjectChangeFlags::Title);
    MarkSamplesChanged(project, TracksBelow(tracks), s, s + count);
    return true;
}

} // namespace twr
