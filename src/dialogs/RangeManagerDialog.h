#pragma once

#include "dialogs/EntryManagerDialog.h"

// "Range Manager": the project's stored ranges. Choosing one makes it the
// current range; "New Range" stores the current range under a name asked for
// with the Range Name dialog.
class RangeManagerDialog : public EntryManagerDialog {
    Q_OBJECT

public:
    explicit RangeManagerDialog(twr::Project* project, QWidget* parent = nullptr);

protected:
    twr::MinList& List() const override;
    twr::PlayListEntry* Selected() const override;
    void Activate(twr::PlayListEntry* entry) override;
    void RemoveEntry(twr::PlayListEntry* entry) override;
    std::optional<std::string> AskName() override;
    twr::PlayListEntry* AddEntry(const std::string& name) override;
};
