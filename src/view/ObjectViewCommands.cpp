/*
 * Menu commands on the objects of a virtual project's view: each runs an edit and, only when it
 * reports Changed, shows it by refreshing the marks or redrawing the project and records a virtual
 * undo step. Copy and cut fill the virtual clip project, passing CreateVirtualClip, and redraw it;
 * the colour and name commands ask the user through a dialog first.
 */
#include "view/ObjectViewCommands.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "dialogs/ObjectDialogCommands.h"
#include "edit/ObjectClip.h"
#include "edit/ObjectCreation.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/ObjectDrawing.h"
#include "view/ProjectDrawing.h"
#include "view/VirtualClipWindow.h"
#include "view/VirtualUndoHook.h"

#include <QColorDialog>

#include <optional>
#include <string>

namespace {

// Unchanged edits draw nothing and record no undo; Marks only redraws handles and lock marks, any
// other refresh the whole project.
void ShowEdit(Project* project, ObjectEdit edit, ObjectRefresh refresh)
{
    if (edit != ObjectEdit::Changed)
        return;
    if (refresh == ObjectRefresh::Marks)
        RefreshObjectMarks(project);
    else
        RedrawProject(project);
    RecordVirtualUndo(project);
}

// The first selected object in track order, then list order; null when none is selected.
const PlayListEntry* FirstSelectedObject(Project* project)
{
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

void RunObjectCommand(Project* project, ObjectEdit (*command)(Project*), ObjectRefresh refresh)
{
    if (!project || !command)
        return;
    ShowEdit(project, command(project), refresh);
}

void NewObjectCommand(Project* project)
{
    if (!project)
        return;
    const CreatedObjects created = NewObject(project);
    // When grew is set the whole project is redrawn; otherwise the tracks are redrawn only when an
    // object was made.
    if (created.grew) {
        RedrawProject(project);
        return;
    }
    if (created.count > 0)
        RedrawTracksFrom(project, 0);
}

void CopyObjectsCommand(Project* project)
{
    if (!project)
        return;
    // Copying leaves the project as it is, so only the clip project is redrawn.
    if (CopyObjects(project, CreateVirtualClip) == ObjectEdit::Changed)
        RedrawProject(FindVirtualClip());
}

void CutObjectsCommand(Project* project)
{
    if (!project)
        return;
    if (CutObjects(project, CreateVirtualClip) != ObjectEdit::Changed)
        return;
    // A cut changes both projects: the source is redrawn and gets its undo step, then the clip is
    // redrawn.
    ShowEdit(project, ObjectEdit::Changed, ObjectRefresh::Redraw);
    RedrawProject(FindVirtualClip());
}

void InsertObjectsCommand(Project* project)
{
    if (!project)
        return;
    ShowEdit(project, InsertObjects(project, FindVirtualClip()), ObjectRefresh::Redraw);
}

void ObjectColourCommand(QWidget* parent, Project* project, ObjectColour which)
{
    if (!project || !RequireVirtual(project))
        return;
    const PlayListEntry* selected = FirstSelectedObject(project);
    // White when nothing is selected, else the first selected object's foreground or background
    // colour.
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
    ShowEdit(project, edit, ObjectRefresh::Redraw);
}

void ObjectNameCommand(QWidget* parent, Project* project)
{
    if (!project || !RequireVirtual(project))
        return;
    const std::optional<std::string> name = AskObjectName(parent);
    if (!name)
        return;
    ShowEdit(project, SetObjectName(project, *name), ObjectRefresh::Redraw);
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
        // Switch turns mode 0 into 1 and any other value into 0.
        project->objectDrawMode = project->objectDrawMode == 0 ? 1 : 0;
        break;
    }
    RedrawProject(project);
}
