#pragma once

#include "core/Types.h"

#include <string_view>

namespace twr {

struct PlayListEntry;
struct Project;
struct SampleInfo;

// One action applied to the objects of a track (ApplyToObjects) or of every
// track of a virtual project. User-interface thread only.
enum class ObjectAction {
    RemoveSelected,   // selected objects are freed
    RemoveUnselected, // unselected objects are freed
    SelectInWindow,   // objects with start < y and end > x are selected
    DeselectInWindow, // ... deselected
    Toggle,           // every object's selection is inverted
    Lock,             // selected: locked
    Unlock,           // selected: unlocked
    SplitAt,          // selected with start < x < end: split at x
    SetHotspot,       // selected: hotspot = x - start
    Clone,            // selected: a clone behind each
    Group,            // selected: previous group = group, group = x
    Ungroup,          // selected: group = previous group, previous group = 0
    SelectGroup,      // objects of group x are selected
    BackgroundColour, // selected: background colour = colour
    Colour,           // selected: colour = colour
    Name,             // selected: name = name (first 29 characters)
};

// What the actions take: a window [x, y), a position or group number in x, a
// colour, a name.
struct ObjectActionArgs {
    SampleIndex x = 0;
    SampleIndex y = 0;
    ColourRef colour = 0;
    std::string_view name;
};

// Applies the action to every object of the track in list order. Returns
// false when a split or clone ran out of entries (objects made so far stay).
bool ApplyToObjects(SampleInfo* track, ObjectAction action, const ObjectActionArgs& args = {});
// The same on every track of the project.
bool ApplyToProjectObjects(Project* project, ObjectAction action, const ObjectActionArgs& args = {});

// Deselects every object of the project (a right click on empty space).
void DeselectAllObjects(Project* project);
// Selects the object and, when it has a group, every object of that group.
void SelectObjectWithGroup(Project* project, PlayListEntry* object);

} // namespace twr
