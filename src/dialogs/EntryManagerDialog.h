#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
struct MinList;
struct PlayListEntry;
struct Project;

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
    const std::vector<PlayListEntry*>& Entries() const { return m_entries; }

    void ClearDefinition();
    void NewEntry();

protected:
    struct Texts {
        QString caption;
        QString clearButton;
        QString newButton;
    };
    EntryManagerDialog(Project* project, const Texts& texts, QWidget* parent);
    // Fills the list and shows the selected entry; called by the subclasses'
    // constructors once they can answer the questions below.
    void Populate();

    Project* GetProject() const { return m_project; }

    virtual MinList& List() const = 0;
    virtual PlayListEntry* Selected() const = 0;
    virtual void Activate(PlayListEntry* entry) = 0;
    virtual void RemoveEntry(PlayListEntry* entry) = 0;
    virtual std::optional<std::string> AskName() = 0;
    // Stores the current range or position under the name; null when nothing
    // was stored (the message has been shown).
    virtual PlayListEntry* AddEntry(const std::string& name) = 0;
    // The list of the project changed (for redrawing the cursor flags).
    virtual void ListChanged() {}

private:
    void Refill();
    void ShowSelected(PlayListEntry* entry);
    void OnRowChosen(int row);
    void OnNameEdited(const QString& text);
    int RowOf(const PlayListEntry* entry) const;

    Project* m_project;
    std::vector<PlayListEntry*> m_entries;
    QListWidget* m_list;
    QLineEdit* m_name;
};
