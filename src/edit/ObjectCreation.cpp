/*
 * Makes new objects in a virtual project from a window of the active physical project.
 * CreateObjects finds the source through SourceProject and takes the window from WindowOf: the
 * source's selected range while that still exists, otherwise its current range, clamped to the
 * source's length in both cases. It then walks the target tracks given by DropTrackSpan, and
 * MakeObject places one object per track through PlaceObject and copies the window's bounds,
 * colour, name and group onto it. NewObject and DropRangeObjects are the two entry points into
 * CreateObjects.
 */
#include "edit/ObjectCreation.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "edit/GroupNumbers.h"
#include "edit/ObjectArrangement.h"
#include "edit/ObjectListCheck.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"

#include <algorithm>
#include <string>

namespace twr {

namespace {

// What every new object copies from the source project.
struct SourceWindow {
    SampleIndex start = 0;
    SampleIndex end = 0;
    std::int32_t upper = 0;
    std::int32_t lower = 0;
    ColourRef colour = 0;
    std::string name;
};

// Compares pointers only. The list's records are never dereferenced beyond the walk itself.
bool Contains(MinList& list, const PlayListEntry* entry)
{
    for (PlayListEntry* candidate : Nodes<PlayListEntry>(list)) {
        if (candidate == entry)
            return true;
    }
    return false;
}

// The selected range is a stored range of the source or an object showing
// its source window; an object freed since (its project closed) no longer
// counts.
bool SelectionIsLive(Project* source)
{
    const PlayListEntry* selected = source->selectedRange;
    // A null selection returns false. A selection found among the source's own stored ranges
    // returns true with no further checks.
    if (!selected || Contains(source->ranges, selected))
        return selected != nullptr;
    // An object selection counts only if it still names this project as its source. Without the
    // system lists there is nothing left to search.
    if (selected->sourceProject != source || !gSystemLists)
        return false;
    // Searches every object of every track of every virtual project, so the cost grows with the
    // total number of objects.
    for (Project* project : Nodes<Project>(gSystemLists->virtualProjects)) {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            if (Contains(track->objects, selected))
                return true;
        }
    }
    return false;
}

SourceWindow WindowOf(Project* source)
{
    SourceWindow window;
    // A stale pointer is cleared on the source itself, so no later reader of selectedRange can
    // follow it into a freed record.
    if (!SelectionIsLive(source))
        source->selectedRange = nullptr;
    if (const PlayListEntry* stored = source->selectedRange) {
        window = {stored->sourceStart, stored->sourceEnd, stored->upperBound,
                  stored->lowerBound,  stored->colour,    std::string(EntryName(stored))};
    }
    else {
        const MarkedRange& range = source->currentRange;
        // The current range may be marked backwards. For example, start 900 and end 100 give the
        // window [100, 900), named "Region 100", with colour 0.
        window = {std::min(range.start, range.end), std::max(range.start, range.end), range.upper, range.lower, 0, {}};
        window.name = "Region " + std::to_string(window.start);
    }
    // Objects must never play past the source's samples.
    window.start = std::clamp(window.start, 0, source->length);
    // The end is clamped no lower than the start, so the length is never negative. For example,
    // with a source length of 500, [100, 900) becomes [100, 500). A window lying wholly past the
    // end becomes empty and is refused as "No range marked !".
    window.end = std::clamp(window.end, window.start, source->length);
    return window;
}

Project* SourceProject()
{
    Project* source = gSystemLists ? gSystemLists->activeProject : nullptr;
    // A virtual project cannot serve as a source, even when it is the active one.
    if (!source || source->IsVirtual()) {
        ShowMessage("No active project!");
        return nullptr;
    }
    return source;
}

PlayListEntry* MakeObject(SampleInfo* track, const SourceWindow& window, SampleIndex position, Project* source,
                          SampleInfo* sourceTrack, std::int16_t group)
{
    // PlaceObject leaves the pool's initial values in place; the lines below then overwrite them
    // with the window's values.
    PlayListEntry* object = PlaceObject(track, {source, sourceTrack, window.start, window.end, position});
    if (!object)
        return nullptr;
    object->upperBound = window.upper;
    object->lowerBound = window.lower;
    object->colour = window.colour;
    SetEntryName(object, window.name);
    object->group = group;
    return object;
}

} // namespace

PlayListEntry* PlaceObject(SampleInfo* track, const ObjectPlacement& placement)
{
    PlayListEntry* object = CreatePlayListEntry();
    if (!object) {
        ShowMessage("No PlaylistEntry");
        return nullptr;
    }
    object->sourceProject = placement.sourceProject;
    object->sourceTrack = placement.sourceTrack;
    object->sourceStart = placement.sourceStart;
    object->sourceEnd = placement.sourceEnd;
    object->start = placement.position;
    // The timeline length equals the source length. For example, position 1000 with the window
    // [200, 700) gives [1000, 1500).
    object->end = placement.position + (placement.sourceEnd - placement.sourceStart);
    // The object is linked after the last object that starts strictly before the position. It
    // therefore goes ahead of any objects with the same start, and the list stays in start order.
    LinkObject(track, object, LastObjectBefore(track, placement.position));
    if (placement.sourceTrack)
        AddUse(placement.sourceTrack);
    CheckObjectList(track);
    return object;
}

DropTracks DropTrackSpan(const Project* target, const Project* source, std::int32_t firstTrack)
{
    DropTracks tracks;
    if (!target || !source || firstTrack < 0)
        return tracks;
    tracks.first = firstTrack;
    // For example, a 4-track source dropped at track 4 of a 6-track target gives min(8, 6) - 4 = 2
    // tracks. A first track at or past the target's count gives 0.
    tracks.count = std::max(0, std::min(firstTrack + source->trackCount, target->trackCount) - firstTrack);
    return tracks;
}

CreatedObjects CreateObjects(Project* project, SampleIndex position, std::int32_t firstTrack)
{
    CreatedObjects created;
    // The group is computed before any refusal. A single-track source replaces it with 0 below.
    std::int16_t group = SmallestFreeGroup();
    if (!project || !project->IsVirtual()) {
        ShowMessage("Nur bei virtuellem Projekt");
        return created;
    }
    Project* source = SourceProject();
    if (!source)
        return created;
    const SourceWindow window = WindowOf(source);
    if (window.start == window.end) {
        ShowMessage("No range marked !");
        return created;
    }
    const ProjectChangeScope scope;
    // Only a real change of rate marks the title; the rate is assigned either way.
    if (project->sampleRate != source->sampleRate)
        MarkProjectChanged(project, ProjectChangeFlags::Title);
    project->sampleRate = source->sampleRate;
    if (source->trackCount == 1)
        group = 0;
    const DropTracks tracks = DropTrackSpan(project, source, firstTrack);
    for (std::int32_t i = tracks.first; i < tracks.first + tracks.count; ++i) {
        // Source track i - first pairs with target track i. A missing track on either side ends
        // the loop early.
        SampleInfo* sourceTrack = ProjectTrack(source, i - tracks.first);
        SampleInfo* track = ProjectTrack(project, i);
        if (!sourceTrack || !track)
            break;
        if (!MakeObject(track, window, position, source, sourceTrack, group)) {
            // When the pool runs out, the objects already made still get the project grown to fit
            // them. MarkArrangementChanged is skipped on this path.
            created.grew = GrowToFitObjects(project);
            return created;
        }
        // Objects made before the pool ran out are shown too.
        MarkObjectsChanged(project, TrackBit(i));
        ++created.count;
    }
    created.grew = GrowToFitObjects(project);
    MarkArrangementChanged(project);
    return created;
}

CreatedObjects NewObject(Project* project)
{
    if (!RequireVirtual(project))
        return {};
    // Places the objects at the current range's start, beginning with track 0.
    return CreateObjects(project, project->currentRange.start, 0);
}

CreatedObjects DropRangeObjects(Project* target, SampleIndex position, std::int32_t firstTrack)
{
    if (target)
        target->selectedRange = nullptr;
    return CreateObjects(target, position, firstTrack);
}

} // namespace twr
