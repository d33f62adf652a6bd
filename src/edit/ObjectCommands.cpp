/*
 * Menu-level object commands of a virtual project. Each goes through RequireVirtual and then runs
 * one ObjectAction over every track via Run. Run counts an arrangement change and marks either
 * only the object marks or the objects of all tracks. Cursor commands take their position from a
 * current range that is a cursor. Duplicate and split follow with RenumberNewObjects inside the
 * same change scope.
 */
#include "edit/ObjectCommands.h"

#include "edit/GroupNumbers.h"
#include "edit/ObjectActions.h"
#include "edit/ObjectArrangement.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

namespace twr {

namespace {

// Selecting, deselecting, locking and unlocking change only the marks drawn
// over the objects; every other action changes what the objects show.
bool ChangesMarksOnly(ObjectAction action)
{
    switch (action) {
    case ObjectAction::SelectInWindow:
    case ObjectAction::DeselectInWindow:
    case ObjectAction::Toggle:
    case ObjectAction::Lock:
    case ObjectAction::Unlock:
    case ObjectAction::SelectGroup:
        return true;
    default:
        return false;
    }
}

ObjectEdit Run(Project* project, ObjectAction action, const ObjectActionArgs& args = {})
{
    if (!RequireVirtual(project))
        return ObjectEdit::Refused;
    // The false result from a split or clone that ran out of entries is not checked, so the
    // command still reports Changed and keeps the objects made so far.
    ApplyToProjectObjects(project, action, args);
    MarkArrangementChanged(project);
    // Mark-only actions report just the object marks; the others mark every track's objects as
    // changed.
    if (ChangesMarksOnly(action))
        MarkProjectChanged(project, ProjectChangeFlags::ObjectMarks);
    else
        MarkObjectsChanged(project, kAllTracks);
    return ObjectEdit::Changed;
}

ObjectEdit AtCursor(Project* project, ObjectAction action)
{
    // Refused unless the current range is a cursor, whose start is the split or hotspot position.
    if (!RequireVirtual(project) || !project->currentRange.IsCursor())
        return ObjectEdit::Refused;
    ObjectActionArgs args;
    args.x = project->currentRange.start;
    return Run(project, action, args);
}

} // namespace

ObjectEdit DeleteObjects(Project* project)
{
    return Run(project, ObjectAction::RemoveSelected);
}

ObjectEdit ExtractObjects(Project* project)
{
    return Run(project, ObjectAction::RemoveUnselected);
}

ObjectEdit SelectObjects(Project* project)
{
    if (!RequireVirtual(project))
        return ObjectEdit::Refused;
    const ProjectChangeScope scope;
    // Deselecting first makes the new selection exactly the objects that overlap the current
    // range.
    DeselectAllObjects(project);
    ObjectActionArgs window;
    window.x = project->currentRange.start;
    window.y = project->currentRange.end;
    return Run(project, ObjectAction::SelectInWindow, window);
}

ObjectEdit SwitchSelection(Project* project)
{
    return Run(project, ObjectAction::Toggle);
}

ObjectEdit LockObjects(Project* project)
{
    return Run(project, ObjectAction::Lock);
}

ObjectEdit UnlockObjects(Project* project)
{
    return Run(project, ObjectAction::Unlock);
}

ObjectEdit DuplicateObjects(Project* project)
{
    // The clones are shown with their new group numbers.
    const ProjectChangeScope scope;
    const ObjectEdit edit = Run(project, ObjectAction::Clone);
    // Renumbering follows only a Changed run, inside the same change scope, so the new pieces
    // leave their originals' groups.
    if (edit == ObjectEdit::Changed)
        RenumberNewObjects(project);
    return edit;
}

ObjectEdit SplitObjects(Project* project)
{
    const ProjectChangeScope scope;
    const ObjectEdit edit = AtCursor(project, ObjectAction::SplitAt);
    if (edit == ObjectEdit::Changed)
        RenumberNewObjects(project);
    return edit;
}

ObjectEdit SetObjectHotspot(Project* project)
{
    return AtCursor(project, ObjectAction::SetHotspot);
}

ObjectEdit GroupObjects(Project* project)
{
    if (!RequireVirtual(project))
        return ObjectEdit::Refused;
    ObjectActionArgs group;
    // The smallest number free in every virtual project becomes the group of all selected objects.
    group.x = SmallestFreeGroup();
    return Run(project, ObjectAction::Group, group);
}

ObjectEdit UngroupObjects(Project* project)
{
    return Run(project, ObjectAction::Ungroup);
}

ObjectEdit SetObjectBackgroundColour(Project* project, ColourRef colour)
{
    ObjectActionArgs args;
    args.colour = colour;
    return Run(project, ObjectAction::BackgroundColour, args);
}

ObjectEdit SetObjectColour(Project* project, ColourRef colour)
{
    ObjectActionArgs args;
    args.colour = colour;
    return Run(project, ObjectAction::Colour, args);
}

ObjectEdit SetObjectName(Project* project, std::string_view name)
{
    ObjectActionArgs args;
    args.name = name;
    return Run(project, ObjectAction::Name, args);
}

} // namespace twr
