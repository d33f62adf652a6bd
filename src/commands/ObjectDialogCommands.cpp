/*
 * Runs the object dialogs: the draw-mode definitions, the object name, the object editor and the
 * crossfade. Each returns early on a null project or a cancelled dialog. Edits that change objects
 * record an undo state with SaveVirtualUndo. The draw-mode command marks the appearance of every
 * project whose shown definition changed.
 */
#include "commands/ObjectDialogCommands.h"

#include "core/AppSettings.h"
#include "core/MinList.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "dialogs/CrossfadeParameterDialog.h"
#include "dialogs/NameDialog.h"
#include "dialogs/ObjectDrawmodeDialog.h"
#include "dialogs/ObjectEditorDialog.h"
#include "dialogs/RangeDialogHelpers.h"
#include "edit/ObjectArrangement.h"
#include "edit/ObjectCrossfade.h"
#include "edit/VirtualUndo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

using namespace twr;

namespace {

std::int32_t DefinitionOf(std::int32_t mode, std::int32_t def1, std::int32_t def2)
{
    // Mode 1 selects the second definition and any other mode the first; for example, mode 0 gives
    // def1.
    return mode == 1 ? def2 : def1;
}

} // namespace

void RunObjectDrawmode(QWidget* parent, Project* project)
{
    if (!project)
        return;
    // The old definitions are kept so that each project's mode can be compared before and after
    // the dialog.
    const std::int32_t oldDef1 = gSettings.objectDrawMode1;
    const std::int32_t oldDef2 = gSettings.objectDrawMode2;
    ObjectDrawmodeDialog dialog(oldDef1, oldDef2, project->objectDrawMode, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The settings and the project's mode are written as soon as the dialog ends with OK, even
    // when nothing in them changed.
    gSettings.objectDrawMode1 = dialog.Def1();
    gSettings.objectDrawMode2 = dialog.Def2();
    const std::int32_t oldMode = project->objectDrawMode;
    project->objectDrawMode = dialog.ActiveMode();

    // Example: if only Def2 changed, projects in mode 1 are marked and projects in mode 0 are not.
    const auto definitionChanged = [&](std::int32_t mode) {
        return DefinitionOf(mode, oldDef1, oldDef2) != DefinitionOf(mode, dialog.Def1(), dialog.Def2());
    };
    // All the marks below are made while this scope lives.
    const ProjectChangeScope scope;
    // The project of the command also shows a changed definition of the mode
    // it kept.
    if (project->objectDrawMode != oldMode || definitionChanged(project->objectDrawMode))
        MarkProjectChanged(project, ProjectChangeFlags::Appearance);
    // Without system lists only the command's own project can be marked.
    if (!gSystemLists)
        return;
    // Other virtual projects keep their mode and are marked only when the definition of that mode
    // changed.
    for (Project* other : Nodes<Project>(gSystemLists->virtualProjects)) {
        if (other != project && definitionChanged(other->objectDrawMode))
            MarkProjectChanged(other, ProjectChangeFlags::Appearance);
    }
}

std::optional<std::string> AskObjectName(QWidget* parent)
{
    NameDialog dialog(NameDialog::Kind::Object, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The typed name is cut by ToEntryName to what an object holds.
    return ToEntryName(dialog.Name());
}

void RunObjectEditor(QWidget* parent, Project* project)
{
    if (!project || !RequireVirtual(project))
        return;
    // RequireVirtual runs first, so this message only appears for virtual projects.
    if (SelectedObjectCount(project) == 0) {
        ShowMessage("No object selected !");
        return;
    }
    ObjectEditorDialog dialog(project, parent);
    // An undo state is recorded only when the dialog ends with OK and reports changed objects.
    if (dialog.exec() == QDialog::Accepted && dialog.ChangedObjects())
        SaveVirtualUndo(project);
}

void RunObjectCrossfade(QWidget* parent, Project* project)
{
    if (!project || !project->IsVirtual())
        return;
    CrossfadeParameterDialog dialog(project, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // CrossfadeObjects reads the length from the settings after the dialog has closed; undo is
    // saved only when it reports Changed.
    if (CrossfadeObjects(project, gSettings.crossFadeLength) == ObjectEdit::Changed)
        SaveVirtualUndo(project);
}
