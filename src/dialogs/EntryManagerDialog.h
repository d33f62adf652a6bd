#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
namespace twr {
struct MinList;
struct PlayListEntry;
struct Project;
} // namespace twr

// The common part of the Range Manager and the Cursor Manager: a list of the
// project's stored entries (112), the name of the selected one (101),
// "Clear Definition" (166), "New ..." (168) and OK (1). Choosing an
// entry activates it, typing renames the selected entry at once, and the
// buttons remove or add entries; every change goes straight to the project.
// The project must outlive the dialog.
class EntryManagerDialog : public QDialog {
    Q_OBJECT

public:
    // Rows of the list, in list order.
    const std::vector<twr::PlayListEntry*>& Entries() const { return m_entries; }

    void ClearDefinition();
    void NewEntry();

protected:
    struct Texts {
        QString caption;
        QString clearButton;
        QString newButton;
    };
    EntryManagerDialog(twr::Project* project, const Texts& texts, QWidget* parent);
    // Fills the list and shows the selected entry; called by the subclasses'
    // constructors once they can answer the questions below.
    void Populate();

    twr::Project* GetProject() const { return m_project; }

    virtual twr::MinList& List() const = 0;
    virtual twr::PlayListEntry* Selected() const = 0;
    virtual void Activate(twr::PlayListEntry* entry) = 0;
    virtual void RemoveEntry(twr::PlayListEntry* entry) = 0;
    virtual std::optional<std::string> AskName() = 0;
    // Stores the current range or position under the name; null when nothing
    // was stored (the message has been shown).
    virtual twr::PlayListEntry* AddEntry(const std::string& name) = 0;
    // The list of the project changed (for redrawing the cursor flags).
    virtual void ListChanged() {}

private:
    void Refill();
    void ShowSelected(twr::PlayListEntry* entry);
    void OnRowChosen(int row);
    void OnNameEdited(const QString& text);
    int RowOf(const twr::PlayListEntry* entry) const;

    twr::Project* m_project;
    std::vector<twr::PlayListEntry*> m_entries;
    QListWidget* m_list;
    QLineEdit* m_name;
};
