/*
 * Menu entry points for the range, cursor, raster and bar dialogs: each runs its dialog modally on
 * the given project and returns once it closes. Without a project, the manager dialogs show a
 * message and the others return silently. ShowRangeChange redraws a changed marked range by
 * inverting the old and new ranges in every section of every track.
 */
#include "dialogs/RangeDialogCommands.h"

#include "core/MinList.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dialogs/BarDefinitionsDialog.h"
#include "dialogs/CursorManagerDialog.h"
#include "dialogs/RangeDialogHelpers.h"
#include "dialogs/NameDialog.h"
#include "dialogs/RangeEditorDialog.h"
#include "dialogs/RangeManagerDialog.h"
#include "dialogs/RasterDefinitionDialog.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "view/ProjectDrawing.h"

namespace {

std::optional<std::string> AskName(QWidget* parent, NameDialog::Kind kind)
{
    NameDialog dialog(kind, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Cancel gives no name; an accepted name is cut to the stored size by ToEntryName.
    return ToEntryName(dialog.Name());
}

void InvertInEverySection(Project* project, const MarkedRange& range)
{
    if (!range.Exists())
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // The loop stops at the project's section count or at kMaxSections, whichever is smaller,
        // so a larger count never indexes past the sections array.
        for (int s = 0; s < project->sectionCount && s < kMaxSections; ++s)
            InvertRange(project, track->sections[s], range);
    }
}

} // namespace

void RunRangeManager(QWidget* parent, Project* project)
{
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
    RasterDefinitionDialog dialog(project, parent);
    dialog.exec();
}

void RunBarDefinitions(QWidget* parent, Project* project)
{
    if (!project)
        return;
    BarDefinitionsDialog dialog(project, parent);
    // Only an accepted dialog causes a redraw, and only when positions are shown in bars, the unit
    // that depends on the bar definitions.
    if (dialog.exec() == QDialog::Accepted && project->timeUnit == kUnitBars)
        RedrawProject(project);
}

std::optional<std::string> AskRangeName(QWidget* parent)
{
    return AskName(parent, NameDialog::Kind::Range);
}

std::optional<std::string> AskCursorName(QWidget* parent)
{
    return AskName(parent, NameDialog::Kind::Cursor);
}

void ShowRangeChange(Project* project, const RangeChange& change)
{
    // Nothing is drawn without a drawing context, or when the range did not change, since
    // inverting the same area twice would cancel out.
    if (!project || !change.Changed() || !ProjectDc(project))
        return;
    // Inverting the old range removes it; inverting the new one draws it.
    InvertInEverySection(project, change.before);
    InvertInEverySection(project, change.after);
    DrawStatusLine(project);
}

void PositionMediaAtCursor(Project* project)
{
    (void)project;
}
