/*
 * Applies one ObjectAction to each object of a track, or of every track of a project.
 * ApplyToObjects walks the track's object list and sends list-changing actions (remove, split,
 * clone) to ChangeList, which may free or make entries; every other action goes to ChangeInPlace,
 * which edits fields. The object list is checked once the walk finishes. ApplyToProjectObjects
 * repeats this track by track and stops at the first track whose split or clone failed.
 * DeselectAllObjects and SelectObjectWithGroup are built on these actions.
 */
#include "edit/ObjectActions.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/ObjectListCheck.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"
#include "project/RangeList.h"

#include <limits>

namespace twr {

namespace {

bool ChangesList(ObjectAction action)
{
    return action == ObjectAction::RemoveSelected || action == ObjectAction::RemoveUnselected ||
           action == ObjectAction::SplitAt || action == ObjectAction::Clone;
}

bool IsSelected(const PlayListEntry* object)
{
    return (object->flags & kObjectSelected) != 0;
}

bool InWindow(const PlayListEntry* object, const ObjectActionArgs& args)
{
    // This is a half-open overlap test: an object [10, 20) is outside the window [20, 30), since
    // its end is not past x.
    return object->start < args.y && object->end > args.x;
}

void SetFlag(PlayListEntry* object, std::uint32_t flag, bool on)
{
    object->flags = on ? (object->flags | flag) : (object->flags & ~flag);
}

// Actions that change an object in place.
void ChangeInPlace(PlayListEntry* object, ObjectAction action, const ObjectActionArgs& args)
{
    const bool selected = IsSelected(object);
    switch (action) {
    case ObjectAction::SelectInWindow:
        if (InWindow(object, args))
            SetFlag(object, kObjectSelected, true);
        return;
    case ObjectAction::DeselectInWindow:
        if (InWindow(object, args))
            SetFlag(object, kObjectSelected, false);
        return;
    case ObjectAction::Toggle:
        SetFlag(object, kObjectSelected, !selected);
        return;
    case ObjectAction::SelectGroup:
        if (object->group == args.x)
            SetFlag(object, kObjectSelected, true);
        return;
    default:
        break;
    }
    // Only the selection actions above reach unselected objects; every action below changes
    // selected objects only.
    if (!selected)
        return;
    switch (action) {
    case ObjectAction::Lock:
        SetFlag(object, kObjectLocked, true);
        break;
    case ObjectAction::Unlock:
        SetFlag(object, kObjectLocked, false);
        break;
    case ObjectAction::SetHotspot:
        // The hotspot is relative to the object's start: a start of 1000 with x of 1250 gives 250.
        object->hotspot = args.x - object->start;
        break;
    case ObjectAction::Group:
        // Grouping keeps one level of history. Group 5 grouped as 7 holds 7 with previous 5, and
        // Ungroup then restores 5 and sets previous to 0.
        object->previousGroup = object->group;
        object->group = static_cast<std::int16_t>(args.x);
        break;
    case ObjectAction::Ungroup:
        object->group = object->previousGroup;
        object->previousGroup = 0;
        break;
    case ObjectAction::BackgroundColour:
        object->backgroundColour = args.colour;
        break;
    case ObjectAction::Colour:
        object->colour = args.colour;
        break;
    case ObjectAction::Name:
        SetEntryName(object, args.name);
        break;
    default:
        break;
    }
}

// Actions that free or make objects; false when the pool ran out.
bool ChangeList(SampleInfo* track, PlayListEntry* object, ObjectAction action, const ObjectActionArgs& args)
{
    const bool selected = IsSelected(object);
    switch (action) {
    case ObjectAction::RemoveSelected:
        if (selected)
            FreeObject(track, object);
        return true;
    case ObjectAction::RemoveUnselected:
        if (!selected)
            FreeObject(track, object);
        return true;
    case ObjectAction::SplitAt:
        // A split happens only strictly inside the object: for [100, 200), an x of 100 or 200
        // leaves it whole, while 150 splits it.
        if (selected && object->start < args.x && args.x < object->end)
            return SplitPlayListEntry(track, object, args.x) != nullptr;
        return true;
    case ObjectAction::Clone:
        // An unselected object counts as success; a null clone reports that the entries ran out.
        return !selected || ClonePlayListEntry(track, object) != nullptr;
    default:
        return true;
    }
}

} // namespace

bool ApplyToObjects(SampleInfo* track, ObjectAction action, const ObjectActionArgs& args)
{
    if (!track)
        return true;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        // Dispatch depends only on the action, so in any one call every object goes to the same
        // helper.
        if (!ChangesList(action))
            ChangeInPlace(object, action, args);
        else if (!ChangeList(track, object, action, args))
            return false;
    }
    // The list is checked once after the walk, and not when a failed split or clone returns early.
    CheckObjectList(track);
    return true;
}

bool ApplyToProjectObjects(Project* project, ObjectAction action, const ObjectActionArgs& args)
{
    if (!project)
        return true;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (!ApplyToObjects(track, action, args))
            return false;
    }
    return true;
}

void DeselectAllObjects(Project* project)
{
    ObjectActionArgs everywhere;
    // The window spans the whole SampleIndex range, so the overlap test in InWindow is as wide as
    // it can be.
    everywhere.x = std::numeric_limits<SampleIndex>::min();
    everywhere.y = std::numeric_limits<SampleIndex>::max();
    ApplyToProjectObjects(project, ObjectAction::DeselectInWindow, everywhere);
}

void SelectObjectWithGroup(Project* project, PlayListEntry* object)
{
    if (!object)
        return;
    object->flags |= kObjectSelected;
    // Group 0 means no group, so only the object itself is selected.
    if (object->group == 0)
        return;
    ObjectActionArgs group;
    group.x = object->group;
    ApplyToProjectObjects(project, ObjectAction::SelectGroup, group);
}

} // namespace twr
