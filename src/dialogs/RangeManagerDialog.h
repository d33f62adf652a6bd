#pragma once

#include "dialogs/EntryManagerDialog.h"

// "Range Manager": the project's stored ranges. Choosing one makes it the
// current range; "New Range" stores the current range under a name asked for
// with the Range Name dialog.
class RangeManagerDialog : public EntryManagerDialog {
    Q_OBJECT

public:
    explicit RangeManagerDialog(Project* project, QWidget* parent = nullptr);

protected:
    MinList& List() const override;
    PlayListEntry* Selected() const override;
    void Activate(PlayListEntry* entry) override;
    void RemoveEntry(PlayListEntry* entry) override;
    std::optional<std::string> AskName() override;
    PlayListEntry* AddEntry(const std::string& name) override;
};
