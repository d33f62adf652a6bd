/*
 * Copies or moves the selected objects of a virtual project into the virtual clip, and pastes the
 * clip back. ToClip finds the span from the smallest selected start to the largest selected end
 * and makes a silent clip of that length. For each track index, it then copies or relinks the
 * selected objects into the matching clip track, shifted by the span start, and copies the ranges
 * and cursors inside the span. InsertObjects renumbers colliding clip groups, pastes each shared
 * track at the current range start, grows the project when needed and sets the range end.
 */
#include "edit/ObjectClip.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "edit/ClipProject.h"
#include "edit/GroupNumbers.h"
#include "edit/ObjectArrangement.h"
#include "edit/PlayListEntryOps.h"
#include "edit/TrackWindowOps.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace twr {

namespace {

struct Span {
    SampleIndex start = std::numeric_limits<SampleIndex>::max();
    SampleIndex end = std::numeric_limits<SampleIndex>::min();
    // A default Span has its start above its end, so it stays empty until a selected object is
    // seen.
    bool Empty() const { return start > end; }
};

bool IsSelected(const PlayListEntry* object)
{
    return (object->flags & kObjectSelected) != 0;
}

Span SelectedSpan(Project* project)
{
    Span span;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (!IsSelected(object))
                continue;
            span.start = std::min(span.start, object->start);
            // Selections [100, 300) and [250, 500) give the span [100, 500) and a clip length of
            // 400.
            span.end = std::max(span.end, object->end);
        }
    }
    return span;
}

enum class ClipTransfer { Copy, Move };

void TransferSelected(SampleInfo* track, SampleInfo* clipTrack, const Span& span, ClipTransfer transfer)
{
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        if (!IsSelected(object))
            continue;
        if (transfer == ClipTransfer::Copy) {
            // Copying stops on this track at the first entry that cannot be made; earlier copies
            // stay.
            if (!CopyPlayListEntry(clipTrack, object, LastObject(clipTrack), span.start, span.end))
                return;
            continue;
        }
        UnlinkObject(track, object);
        // A move relinks the same entry shifted by the span start, so [250, 500) lands at [150,
        // 400) in the clip.
        object->start -= span.start;
        object->end -= span.start;
        LinkObject(clipTrack, object, LastObject(clipTrack));
    }
}

Project* MakeClip(Project* project, const Span& span)
{
    Project* clip = CreateClipProject(project, span.end - span.start, ClipTracks::Silent);
    if (!clip)
        ShowMessage("No Clip !");
    return clip;
}

ObjectEdit ToClip(Project* project, ClipTransfer transfer)
{
    if (!RequireVirtual(project))
        return ObjectEdit::Refused;
    if (IsVirtualClip(project)) {
        ShowMessage(transfer == ClipTransfer::Copy ? "Cannot copy Clip into Clip" : "Cannot cut Clip into Clip");
        return ObjectEdit::Refused;
    }
    const Span span = SelectedSpan(project);
    if (span.Empty())
        return ObjectEdit::Refused;
    Project* clip = MakeClip(project, span);
    if (!clip)
        return ObjectEdit::Refused;
    // The scope is held until return, so every change mark below falls inside it.
    const ProjectChangeScope scope;
    for (std::int32_t k = 0; k < project->trackCount; ++k) {
        SampleInfo* clipTrack = ProjectTrack(clip, k);
        // A track index with no matching clip track is skipped.
        if (clipTrack)
            TransferSelected(ProjectTrack(project, k), clipTrack, span, transfer);
    }
    CopyRangesInto(project, clip, span.start, span.end);
    CopyCursorsInto(project, clip, span.start, span.end);
    ++clip->changeCounter;
    MarkObjectsChanged(clip, kAllTracks);
    MarkProjectChanged(clip, ProjectChangeFlags::Cursors);
    // Only a cut takes objects out of the project, so only then is the project marked as changed.
    if (transfer == ClipTransfer::Move) {
        MarkArrangementChanged(project);
        MarkObjectsChanged(project, kAllTracks);
    }
    return ObjectEdit::Changed;
}

} // namespace

bool IsVirtualClip(const Project* project)
{
    return project && project->IsVirtual() && std::strcmp(project->name, kVirtualClipName) == 0;
}

ObjectEdit CopyObjects(Project* project)
{
    return ToClip(project, ClipTransfer::Copy);
}

ObjectEdit CutObjects(Project* project)
{
    return ToClip(project, ClipTransfer::Move);
}

ObjectEdit InsertObjects(Project* project, Project* clip)
{
    if (!RequireVirtual(project))
        return ObjectEdit::Refused;
    if (!clip) {
        ShowMessage("No Clip !");
        return ObjectEdit::Refused;
    }
    if (project == clip || IsVirtualClip(project)) {
        ShowMessage("Cannot insert Clip into Clip");
        return ObjectEdit::Refused;
    }
    if (clip->length <= 0) {
        ShowMessage("Clip is empty !");
        return ObjectEdit::Refused;
    }
    const ProjectChangeScope scope;
    // Renumbering comes before pasting, so pasted groups do not join groups of other virtual
    // projects.
    RenumberClipGroups(clip);
    // The old range is kept for MarkRangeChanged.
    const MarkedRange before = project->currentRange;
    const SampleIndex start = project->currentRange.start;
    // Only tracks that both projects have are pasted, and the first failing paste ends the loop.
    const std::int32_t tracks = std::min(project->trackCount, clip->trackCount);
    for (std::int32_t k = 0; k < tracks; ++k) {
        if (!PasteAll(ProjectTrack(clip, k), ProjectTrack(project, k), start))
            break;
    }
    GrowToFitObjects(project);
    // Added in 64 bits and clamped to the length, which may have just grown: a start of 1000 with
    // a clip of 400 gives an end of 1400.
    const std::int64_t end = static_cast<std::int64_t>(start) + clip->length;
    project->currentRange.end = static_cast<SampleIndex>(std::min<std::int64_t>(end, project->length));
    MarkArrangementChanged(project);
    MarkObjectsChanged(project, kAllTracks);
    MarkRangeChanged(project, before);
    return ObjectEdit::Changed;
}

} // namespace twr
