/*
 * Runs the range, cursor, range editor, raster and bar dialogs modally on a project and marks a
 * settings change where the views need a redraw. For the raster dialog the change is found by
 * comparing snapshots of the raster fields taken before and after it, independent of how it was
 * closed; the bar dialog counts only when accepted.
 */
#include "commands/RangeDialogCommands.h"

#include "core/ShowMessage.h"
#include "dialogs/BarDefinitionsDialog.h"
#include "dialogs/CursorManagerDialog.h"
#include "dialogs/RangeEditorDialog.h"
#include "dialogs/RangeManagerDialog.h"
#include "dialogs/RasterDefinitionDialog.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

using namespace twr;

namespace {

// What the grid and the bar positions are drawn from.
struct RasterState {
    std::int32_t on;
    std::int32_t kind;
    std::int32_t step;
    std::int32_t offset;
    std::int32_t beatsPerBar;
    std::int32_t beatUnit;
    float tempo;
    std::int32_t pulsesPerQuarter;
    // The defaulted comparison checks all eight fields; tempo is compared exactly, so any change
    // of it, however small, counts.
    friend bool operator==(const RasterState&, const RasterState&) = default;
};

RasterState RasterOf(const Project* project)
{
    return {project->rasterOn,    project->rasterKind, project->rasterStep, project->rasterOffset,
            project->beatsPerBar, project->beatUnit,   project->tempo,      project->pulsesPerQuarter};
}

} // namespace

void RunRangeManager(QWidget* parent, Project* project)
{
    // Only the two managers report a missing project; the editor, raster and bar commands return
    // silently.
    if (!project) {
        ShowMessage("No active project!");
        return;
    }
    RangeManagerDialog dialog(project, parent);
    dialog.exec();
}

void RunCursorManager(QWidget* parent, Project* project)
{
    if (!project) {
        ShowMessage("No active project!");
        return;
    }
    CursorManagerDialog dialog(project, parent);
    dialog.exec();
}

void RunRangeEditor(QWidget* parent, Project* project)
{
    if (!project)
        return;
    RangeEditorDialog dialog(project, parent);
    dialog.exec();
}

void RunRasterDefinition(QWidget* parent, Project* project)
{
    if (!project)
        return;
    // The snapshot is taken before exec and the dialog's result is not looked at, so whatever the
    // dialog left changed is redrawn, and an unchanged raster causes no redraw.
    const RasterState before = RasterOf(project);
    RasterDefinitionDialog dialog(project, parent);
    dialog.exec();
    // The grid lines follow the raster, and bar positions the tempo.
    if (!(RasterOf(project) == before))
        MarkProjectChanged(project, ProjectChangeFlags::Settings);
}

void RunBarDefinitions(QWidget* parent, Project* project)
{
    if (!project)
        return;
    BarDefinitionsDialog dialog(project, parent);
    // A cancelled dialog marks nothing.
    if (dialog.exec() == QDialog::Accepted)
        MarkProjectChanged(project, ProjectChangeFlags::Settings);
}
