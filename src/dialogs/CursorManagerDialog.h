#pragma once

#include "dialogs/EntryManagerDialog.h"

// "Cursor Manager": the project's stored cursors. Choosing one puts the
// cursor there (and a linked medium at its time); "New Cursor" stores the
// cursor position under a name asked for with the Cursor Name dialog. The
// cursor flags of the view are redrawn after every change of the list.
class CursorManagerDialog : public EntryManagerDialog {
    Q_OBJECT

public:
    explicit CursorManagerDialog(twr::Project* project, QWidget* parent = nullptr);

protected:
    twr::MinList& List() const override;
    twr::PlayListEntry* Selected() const override;
    void Activate(twr::PlayListEntry* entry) override;
    void RemoveEntry(twr::PlayListEntry* entry) override;
    std::optional<std::string> AskName() override;
    twr::PlayListEntry* AddEntry(const std::string& name) override;
    void ListChanged() override;
};
