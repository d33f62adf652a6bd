/*
 * Command wrappers for the objects of a project. Most check the project, run an edit function and
 * pass its ObjectEdit result to RecordEdit, which saves an undo state only for Changed. The colour
 * and name commands first check that the project is virtual and ask through a dialog. The
 * draw-mode command sets the project's mode directly and marks its appearance.
 */
#include "commands/ObjectViewCommands.h"

#include "commands/ObjectDialogCommands.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/ClipEdit.h"
#include "edit/ObjectClip.h"
#include "edit/ObjectCreation.h"
#include "edit/VirtualUndo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "view/DeviceContext.h"

#include <QColorDialog>

#include <optional>
#include <string>

using namespace twr;

namespace {

// The operation has marked what it changed; the arrangement is recorded.
void RecordEdit(Project* project, ObjectEdit edit)
{
    // An edit that reports anything but Changed leaves the undo history alone.
    if (edit == ObjectEdit::Changed)
        SaveVirtualUndo(project);
}

const PlayListEntry* FirstSelectedObject(Project* project)
{
    // Tracks are searched in list order and their objects in list order, so the first selected
    // object found sets the colour the dialog starts with.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (object->flags & kObjectSelected)
                return object;
        }
    }
    return nullptr;
}

QColor ToQColor(ColourRef colour)
{
    return QColor::fromRgb(ToQRgb(colour));
}

} // namespace

// A null command pointer does nothing, just like a null project.
void RunObjectCommand(Project* project, ObjectEdit (*command)(Project*))
{
    if (!project || !command)
        return;
    RecordEdit(project, command(project));
}

void NewObjectCommand(Project* project)
{
    if (project)
        NewObject(project);
}

void CopyObjectsCommand(Project* project)
{
    if (project)
        CopyObjects(project);
}

void CutObjectsCommand(Project* project)
{
    if (project)
        RecordEdit(project, CutObjects(project));
}

void InsertObjectsCommand(Project* project)
{
    // Inserts from the clip that FindClip(1) returns; the edit result decides whether undo is
    // recorded.
    if (project)
        RecordEdit(project, InsertObjects(project, FindClip(1)));
}

void ObjectColourCommand(QWidget* parent, Project* project, ObjectColour which)
{
    if (!project || !RequireVirtual(project))
        return;
    const PlayListEntry* selected = FirstSelectedObject(project);
    // With no selected object the dialog starts at white; otherwise it starts at the first
    // selected object's foreground or background colour, as which asks.
    const ColourRef initial = !selected                           ? kColourWhite
                              : which == ObjectColour::Foreground ? selected->colour
                                                                  : selected->backgroundColour;
    QColorDialog dialog(ToQColor(initial), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ColourRef colour = FromQRgb(dialog.selectedColor().rgb());
    const ObjectEdit edit = which == ObjectColour::Foreground ? SetObjectColour(project, colour)
                                                              : SetObjectBackgroundColour(project, colour);
    RecordEdit(project, edit);
}

void ObjectNameCommand(QWidget* parent, Project* project)
{
    if (!project || !RequireVirtual(project))
        return;
    const std::optional<std::string> name = AskObjectName(parent);
    if (!name)
        return;
    RecordEdit(project, SetObjectName(project, *name));
}

void DrawModeCommand(Project* project, DrawModeChoice choice)
{
    if (!project)
        return;
    switch (choice) {
    case DrawModeChoice::Mode1:
        project->objectDrawMode = 0;
        break;
    case DrawModeChoice::Mode2:
        project->objectDrawMode = 1;
        break;
    case DrawModeChoice::Switch:
        // Switch sets mode 0 to 1 and any other value to 0.
        project->objectDrawMode = project->objectDrawMode == 0 ? 1 : 0;
        break;
    }
    // Appearance is marked even when the mode did not change, for example Mode1 on a project
    // already in mode 0.
    MarkProjectChanged(project, ProjectChangeFlags::Appearance);
}
