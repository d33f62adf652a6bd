/*
 * Carries out the Edit menu's range and clip commands on a project. Physical projects change their
 * samples through the project sample calls, and virtual projects change their objects through the
 * window calls on each track. Each command checks its refusals before SaveUndo and changes nothing
 * before that. It then edits, sets the project length, and calls AdjustPositions once the length
 * is the new one. After that it sets the current range, counts the edit, and for virtual projects
 * renumbers objects and saves the virtual undo. The clip is a separate project of the same kind,
 * made through CreateEmptyClip, which closes any earlier clip first.
 */
#include "edit/ClipEdit.h"

#include "core/AppSettings.h"
#include "core/MemoryLimits.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "edit/AdjustPositions.h"
#include "edit/ClipProject.h"
#include "edit/GroupNumbers.h"
#include "edit/ObjectClip.h"
#include "edit/ObjectListCheck.h"
#include "edit/SamplePrimitives.h"
#include "edit/TrackEdits.h"
#include "edit/TrackWindowOps.h"
#include "edit/Undo.h"
#include "edit/VirtualUndo.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"
#include "project/SampleRegion.h"
#include "project/SectionMath.h"

#include <algorithm>
#include <cstring>

namespace twr {

namespace {

// Counts an edit that moved everything from `from` on: the length, the
// range and the stored positions changed, and behind `from` the samples of
// a physical project or the objects of a virtual one.
void MarkEdited(Project* project, SampleIndex from)
{
    MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Range | ProjectChangeFlags::Cursors |
                             ProjectChangeFlags::Title);
    if (project->IsVirtual())
        MarkObjectsChanged(project, kAllTracks);
    else
        MarkSamplesChanged(project, kAllTracks, from, kToProjectEnd);
    CheckObjectLists(project);
}

bool RefuseWhenUsed(Project* project)
{
    // Only physical projects are refused, and only while their tracks are in use.
    if (!project->IsVirtual() && TrackInUse(project)) {
        ShowMessage("This project is used by a virtual project and cannot be cutted !");
        return true;
    }
    return false;
}

// The clip of the project's kind, with the refusals for a missing or empty one.
Project* UsableClip(const Project* project)
{
    // Kind 1 is the virtual clip and kind 0 the physical one, matching the project's own kind.
    Project* clip = FindClip(project->IsVirtual() ? 1 : 0);
    if (!clip) {
        ShowMessage("No Clip !");
        return nullptr;
    }
    if (clip->length <= 0) {
        ShowMessage("Clip is empty !");
        return nullptr;
    }
    return clip;
}

void CopyStoredPositions(Project* project, Project* clip, SampleRegion span)
{
    CopyRangesInto(project, clip, span.start, span.end);
    CopyCursorsInto(project, clip, span.start, span.end);
    InitViewWindows(clip);
    // The counter is raised directly, next to the change marks, after the stored ranges and
    // cursors were copied and the view windows initialised.
    ++clip->changeCounter;
    // Its window opened empty; it shows the filled clip (a mark, not a
    // change to save).
    MarkProjectChanged(clip, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
}

enum class Transfer { Copy, Move };

// Makes the clip of [s, e): physical samples are shared or copied, virtual
// objects copied or moved. Null when no clip could be made.
Project* MakeClipOf(Project* project, SampleRegion span, Transfer transfer)
{
    // Any clip from an earlier command is closed by CreateEmptyClip before the new one is made.
    const SampleCount n = span.end - span.start;
    Project* clip = CreateEmptyClip(project, n);
    if (!clip)
        return nullptr;
    if (!project->IsVirtual()) {
        if (!FillFromProject(clip, project, span.start, n)) {
            // A physical clip whose samples could not be filled is closed again, so no half-filled
            // clip stays behind.
            CloseClipProject(clip);
            return nullptr;
        }
    }
    else {
        for (std::int32_t k = 0; k < project->trackCount; ++k) {
            SampleInfo* track = GetTrack(project, k);
            SampleInfo* clipTrack = GetTrack(clip, k);
            if (transfer == Transfer::Copy)
                (void)CopyWindow(track, clipTrack, span.start, span.end);
            else
                (void)TakeWindow(track, clipTrack, span.start, span.end);
        }
        // Virtual clips get their length set by hand; physical ones get it from FillFromProject.
        clip->length = n;
    }
    CopyStoredPositions(project, clip, span);
    return clip;
}

// Delete after its checks and the undo copy.
bool DeleteSpan(Project* project, SampleRegion span)
{
    // The length is read before the edit, because AdjustPositions needs both lengths and reads the
    // new one from the project.
    const SampleCount oldLength = project->length;
    if (!project->IsVirtual()) {
        if (!DeleteProjectSamples(project, span.start, span.end))
            return false;
    }
    else {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            (void)CloseGap(track, span.start, span.end);
        // For a virtual project the length is shortened by hand by the width removed.
        project->length = oldLength - (span.end - span.start);
    }
    AdjustPositions(project, oldLength, span.start, span.end, AdjustType::Deleted);
    // The range collapses to a cursor at the old start.
    project->currentRange.start = project->currentRange.end = span.start;
    if (project->IsVirtual()) {
        RenumberNewObjects(project);
        SaveVirtualUndo(project);
    }
    MarkEdited(project, span.start);
    return true;
}

// Copies the clip over the project from s (n samples), converting bits.
void OverwriteSamples(Project* project, Project* clip, SampleIndex s, SampleCount n)
{
    const std::int32_t tracks = std::min(project->trackCount, clip->trackCount);
    for (std::int32_t k = 0; k < tracks; ++k) {
        SampleInfo* from = GetTrack(clip, k);
        SampleInfo* to = GetTrack(project, k);
        // Tracks with matching formats are copied as they are. The sub-samples are then rebuilt at
        // the two seams, with s - 1 clamped to 0. Other tracks go through a bit conversion
        // instead.
        if (from->bits == to->bits && from->bytesPerSample == to->bytesPerSample) {
            Copy(from, to, 0, s, n);
            BuildSubSample(to, std::max(s - 1, 0), 2);
            BuildSubSample(to, std::max(s + n - 1, 0), 2);
        }
        else {
            CopyConvertBits(from, to, 0, s, n);
        }
    }
}

} // namespace

Project* FindClip(std::int32_t kind)
{
    if (kind != 0 && kind != 1) {
        ShowMessage("Wrong project type!");
        return nullptr;
    }
    if (!gSystemLists)
        return nullptr;
    MinList& list = kind == 1 ? gSystemLists->virtualProjects : gSystemLists->physicalProjects;
    const char* name = kind == 1 ? kVirtualClipName : kClipName;
    // The first project in the kind's list whose name matches is returned.
    for (Project* project : Nodes<Project>(list)) {
        if (std::strcmp(project->name, name) == 0)
            return project;
    }
    return nullptr;
}

bool IsClip(const Project* project)
{
    return project && project == FindClip(project->IsVirtual() ? 1 : 0);
}

bool ClipCopy(Project* project)
{
    if (!project)
        return false;
    if (IsClip(project)) {
        ShowMessage("Cannot copy Clip into Clip");
        return false;
    }
    SampleRegion span;
    if (!RequireRange(project, span))
        return false;
    // No undo copy is taken, since copying leaves the project as it was.
    if (!MakeClipOf(project, span, Transfer::Copy)) {
        ShowMessage("No Clip !");
        return false;
    }
    return true;
}

bool ClipCut(Project* project)
{
    if (!project)
        return false;
    if (IsClip(project)) {
        ShowMessage("Cannot cut Clip into Clip");
        return false;
    }
    SampleRegion span;
    // The order is fixed: refusals first, then the undo copy, then the clip. The span is deleted
    // only after the clip holds it.
    if (RefuseWhenUsed(project) || !RequireRange(project, span))
        return false;
    if (!SaveUndo(project))
        return false;
    if (!MakeClipOf(project, span, Transfer::Move))
        return false;
    project->modified = 1;
    return DeleteSpan(project, span);
}

bool ClipDelete(Project* project)
{
    SampleRegion span;
    if (!project || RefuseWhenUsed(project) || !RequireRange(project, span))
        return false;
    if (!SaveUndo(project))
        return false;
    return DeleteSpan(project, span);
}

bool ClipExtract(Project* project)
{
    SampleRegion span;
    if (!project || RefuseWhenUsed(project) || !RequireRange(project, span))
        return false;
    if (!SaveUndo(project))
        return false;
    const SampleCount oldLength = project->length;
    const SampleCount n = span.end - span.start;
    if (!project->IsVirtual()) {
        // Keeps [s, e) and drops everything else. With a range from 200 to 500, the project
        // becomes 300 samples long and the range covers all of it.
        if (!KeepProjectSamples(project, span.start, span.end))
            return false;
    }
    else {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            (void)KeepWindow(track, span.start, span.end);
        project->length = n;
    }
    AdjustPositions(project, oldLength, span.start, span.end, AdjustType::Kept);
    project->currentRange.start = 0;
    project->currentRange.end = n;
    // Counted from 0, because every kept sample moved to the front.
    MarkEdited(project, 0);
    if (project->IsVirtual()) {
        RenumberNewObjects(project);
        SaveVirtualUndo(project);
    }
    return true;
}

bool ClipInsert(Project* project)
{
    if (!project)
        return false;
    if (IsClip(project)) {
        ShowMessage("Cannot insert Clip into Clip");
        return false;
    }
    if (RefuseWhenUsed(project))
        return false;
    Project* clip = UsableClip(project);
    if (!clip)
        return false;
    const SampleIndex s = CurrentRegion(project).start;
    const SampleCount count = clip->length;
    const SampleCount oldLength = project->length;
    // The memory check comes before SaveUndo, so a refusal leaves no undo copy.
    if (!project->IsVirtual() && !RequireSampleMemory(InsertedSampleMemory(project, clip, count)))
        return false;
    if (!SaveUndo(project))
        return false;
    if (!project->IsVirtual()) {
        if (!InsertProjectSamples(project, s, clip, count))
            return false;
    }
    else {
        RenumberClipGroups(clip);
        const std::int32_t tracks = std::min(project->trackCount, clip->trackCount);
        std::int32_t k = 0;
        // Every project track gets the gap, but only tracks the clip also has are pasted into. The
        // other tracks keep the opened gap as it is.
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            (void)OpenGap(track, s, s + count);
            if (k < tracks)
                (void)PasteAll(GetTrack(clip, k), track, s);
            ++k;
        }
        RenumberNewObjects(project);
        project->length = oldLength + count;
    }
    // The range selects the inserted samples. With s = 1000 and a clip of 500, the range is 1000
    // to 1500 and stored positions after 1000 move by 500.
    project->currentRange.start = s;
    project->currentRange.end = s + count;
    AdjustPositions(project, oldLength, s, s + count, AdjustType::Inserted);
    MarkEdited(project, s);
    if (project->IsVirtual())
        SaveVirtualUndo(project);
    return true;
}

bool ClipInsertWorkspace(Project* project)
{
    SampleRegion span;
    if (!project || RefuseWhenUsed(project) || !RequireRange(project, span))
        return false;
    const SampleCount oldLength = project->length;
    const SampleCount n = span.end - span.start;
    if (!project->IsVirtual() && !RequireSampleMemory(InsertedSampleMemory(project, nullptr, n)))
        return false;
    if (!SaveUndo(project))
        return false;
    if (!project->IsVirtual()) {
        // A null clip inserts n samples with no clip source. The current range is left as it was,
        // so [s, e) now covers the inserted span.
        if (!InsertProjectSamples(project, span.start, nullptr, n))
            return false;
    }
    else {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            (void)OpenGap(track, span.start, span.end);
        RenumberNewObjects(project);
        project->length = oldLength + n;
    }
    AdjustPositions(project, oldLength, span.start, span.end, AdjustType::Inserted);
    MarkEdited(project, span.start);
    if (project->IsVirtual())
        SaveVirtualUndo(project);
    return true;
}

bool ClipOverwrite(Project* project)
{
    if (!project)
        return false;
    if (IsClip(project)) {
        ShowMessage("Cannot overwrite Clip with Clip");
        return false;
    }
    Project* clip = UsableClip(project);
    if (!clip)
        return false;
    const SampleIndex s = CurrentRegion(project).start;
    // The overwrite stops at the project's end. With length 1000, s = 900 and a clip of 300, n is
    // 100.
    const SampleCount n = std::min(clip->length, project->length - s);
    // A virtual project, or one whose range starts at its end, gets no undo and no sample change;
    // only the title mark below is set.
    if (!project->IsVirtual() && n > 0) {
        if (!SaveUndo(project))
            return false;
        OverwriteSamples(project, clip, s, n);
    }
    MarkChanged(project, ProjectChangeFlags::Title);
    if (!project->IsVirtual() && n > 0)
        MarkSamplesChanged(project, TracksBelow(std::min(project->trackCount, clip->trackCount)), s, s + n);
    CheckObjectLists(project);
    return true;
}

} // namespace twr
