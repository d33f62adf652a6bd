/*
 * Lists the project's stored ranges through the shared entry manager. The base class calls these
 * overrides to read the list and the selected entry, to make an entry current, to remove an entry,
 * and to ask a name for a new entry.
 */
#include "dialogs/RangeManagerDialog.h"

#include "core/ShowMessage.h"
#include "dialogs/NameDialog.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"

using namespace twr;

RangeManagerDialog::RangeManagerDialog(Project* project, QWidget* parent)
    : EntryManagerDialog(project, {tr("Range Manager"), tr("Clear Definition"), tr("New Range")}, parent)
{
    setObjectName(QStringLiteral("dialog112"));
    Populate();
}

MinList& RangeManagerDialog::List() const
{
    return GetProject()->ranges;
}

PlayListEntry* RangeManagerDialog::Selected() const
{
    return GetProject()->selectedRange;
}

// Copies the current range before the stored one replaces it, so that MarkRangeChanged gets the
// old and the new range to compare.
void RangeManagerDialog::Activate(PlayListEntry* entry)
{
    Project* project = GetProject();
    const MarkedRange before = project->currentRange;
    ActivateStoredRange(project, entry);
    MarkRangeChanged(project, before);
}

void RangeManagerDialog::RemoveEntry(PlayListEntry* entry)
{
    RemoveRangeEntry(GetProject(), entry);
}

std::optional<std::string> RangeManagerDialog::AskName()
{
    return AskRangeName(this);
}

// Returns nullptr after a message when no range is marked. Otherwise it stores the current range's
// start, end, lower and upper under the name.
PlayListEntry* RangeManagerDialog::AddEntry(const std::string& name)
{
    Project* project = GetProject();
    const MarkedRange& range = project->currentRange;
    if (!range.Exists()) {
        ShowMessage("No range marked !");
        return nullptr;
    }
    return AddRangeEntry(project, range.start, range.end, range.lower, range.upper, name);
}
