/*
 * Supplies the cursor-specific overrides of EntryManagerDialog, working on the project's cursor
 * list and its selected cursor. Activating an entry moves the cursor, redraws the range and makes
 * a linked medium follow. A new entry takes the start of the marked range. Every change of the
 * list marks the project's cursors as changed.
 */
#include "dialogs/CursorManagerDialog.h"

#include "core/ShowMessage.h"
#include "devices/MediaLink.h"
#include "dialogs/NameDialog.h"
#include "project/CursorList.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

using namespace twr;

CursorManagerDialog::CursorManagerDialog(Project* project, QWidget* parent)
    : EntryManagerDialog(project, {tr("Cursor Manager"), tr("Clear definition"), tr("New Cursor")}, parent)
{
    setObjectName(QStringLiteral("dialog131"));
    Populate();
}

MinList& CursorManagerDialog::List() const
{
    return GetProject()->cursors;
}

PlayListEntry* CursorManagerDialog::Selected() const
{
    return GetProject()->selectedCursor;
}

void CursorManagerDialog::Activate(PlayListEntry* entry)
{
    Project* project = GetProject();
    // The range before activation is copied so MarkRangeChanged receives both the old and the new
    // range.
    const MarkedRange before = project->currentRange;
    ActivateStoredCursor(project, entry);
    MarkRangeChanged(project, before);
    FollowMediaPosition(project);
}

void CursorManagerDialog::RemoveEntry(PlayListEntry* entry)
{
    RemoveCursorEntry(GetProject(), entry);
}

std::optional<std::string> CursorManagerDialog::AskName()
{
    return AskCursorName(this);
}

PlayListEntry* CursorManagerDialog::AddEntry(const std::string& name)
{
    Project* project = GetProject();
    const MarkedRange& range = project->currentRange;
    // No marked range means no cursor position to store. The message is shown and null is returned
    // with nothing added.
    if (!range.Exists()) {
        ShowMessage("No range marked !");
        return nullptr;
    }
    return AddCursorEntry(project, range.start, name);
}

void CursorManagerDialog::ListChanged()
{
    MarkProjectChanged(GetProject(), ProjectChangeFlags::Cursors);
}
