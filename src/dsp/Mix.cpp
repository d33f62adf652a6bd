/*
 * Adds a clip project's samples into a project from the start of the current region. Track k of
 * the clip is paired with track k of the project. The checks and messages come first, then the
 * undo copy, and the change is marked at the end.
 */
#include "dsp/Mix.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dsp/OperationFrame.h"
#include "edit/Undo.h"
#include "project/Project.h"

#include <algorithm>

namespace twr {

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
    const SampleIndex start = CurrentRegion(project).start;
    // Cut to what remains of the project. For a project length of 1000, start 900 and a clip of
    // 300, count is 100. A start past the end gives a negative count.
    const SampleCount count = std::min(clip->length, project->length - start);
    auto* first = static_cast<SampleInfo*>(FirstNode(&project->tracks));
    auto* clipTrack = static_cast<SampleInfo*>(FirstNode(&clip->tracks));
    if (!first || !clipTrack || first->bits != clipTrack->bits) {
        ShowMessage("Project and Clip have different resolutions!");
        return false;
    }
    // A virtual project or a count of zero or less returns false without a message and before the
    // undo copy.
    if (project->IsVirtual() || count <= 0)
        return false;
    SaveUndo(project);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // A project with more tracks than the clip leaves its extra tracks unchanged.
        if (!clipTrack)
            break;
        MixInto(clipTrack, track, 0, start, count);
        clipTrack = static_cast<SampleInfo*>(NextNode(clipTrack));
    }
    MarkChanged(project);
    return true;
}

}  // namespace twr
