/*
 * Base dialog for managing a project's stored entries, where subclasses supply the entry list, the
 * current selection and the actions that activate, remove, name and add entries. m_entries mirrors
 * the rows of m_list in the same order, so a row number indexes both, and Refill is the only place
 * that rebuilds both together. Every programmatic change of the current row is wrapped in a
 * QSignalBlocker, so only a user's choice reaches OnRowChosen and Activate. Renames, removals and
 * additions go to the project through the subclass as soon as they happen; OK merely closes the
 * dialog.
 */
#include "dialogs/EntryManagerDialog.h"

#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/RangeList.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace twr;

namespace {

// Control ids turned into object names by ControlName; the OK button gets id 1 in the constructor.
constexpr int kListId = 112;
constexpr int kNameId = 101;
constexpr int kClearId = 166;
constexpr int kNewId = 168;

// The size is passed explicitly, so the name view needs no terminating zero.
QString NameText(const PlayListEntry* entry)
{
    const std::string_view name = EntryName(entry);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

EntryManagerDialog::EntryManagerDialog(Project* project, const Texts& texts, QWidget* parent)
    : QDialog(parent), m_project(project), m_list(new QListWidget(this)), m_name(new QLineEdit(this))
{
    setWindowTitle(texts.caption);

    m_list->setObjectName(ControlName(kListId));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_name->setObjectName(ControlName(kNameId));
    // This limits characters, not bytes; ToEntryName produces the stored form of the text.
    m_name->setMaxLength(kEntryNameSize);

    auto* clear = new QPushButton(texts.clearButton, this);
    auto* add = new QPushButton(texts.newButton, this);
    clear->setObjectName(ControlName(kClearId));
    add->setObjectName(ControlName(kNewId));
    // With auto-default off, focusing these buttons does not make them the target of Enter, so
    // Enter keeps going to OK, the default button.
    clear->setAutoDefault(false);
    add->setAutoDefault(false);

    auto* nameLabel = new QLabel(tr("&Name:"), this);
    nameLabel->setBuddy(m_name);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(1));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout;
    // The list spans rows 0 to 2, and the stretch on row 2 keeps the two buttons at the top beside
    // it.
    grid->addWidget(m_list, 0, 0, 3, 1);
    grid->addWidget(clear, 0, 1);
    grid->addWidget(add, 1, 1);
    grid->setRowStretch(2, 1);
    grid->addWidget(nameLabel, 3, 0, 1, 2);
    grid->addWidget(m_name, 4, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    setTabOrder(m_list, m_name);
    setTabOrder(m_name, clear);
    setTabOrder(clear, add);

    connect(m_list, &QListWidget::currentRowChanged, this, &EntryManagerDialog::OnRowChosen);
    // A click on the entry that is already highlighted chooses it again (it
    // is highlighted, but not applied, when the dialog opens).
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OnRowChosen(m_list->row(item)); });
    connect(m_name, &QLineEdit::textEdited, this, &EntryManagerDialog::OnNameEdited);
    connect(clear, &QPushButton::clicked, this, &EntryManagerDialog::ClearDefinition);
    connect(add, &QPushButton::clicked, this, &EntryManagerDialog::NewEntry);
}

// Refill leaves no current row, so ShowSelected then highlights the subclass's selection without
// activating it.
void EntryManagerDialog::Populate()
{
    Refill();
    ShowSelected(Selected());
}

// The blocker stops clear and addItem from emitting currentRowChanged, which would otherwise call
// Activate on entries while the list is being rebuilt.
void EntryManagerDialog::Refill()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    m_entries.clear();
    for (PlayListEntry* entry : Nodes<PlayListEntry>(List())) {
        m_entries.push_back(entry);
        m_list->addItem(NameText(entry));
    }
}

// Linear search over the mirrored rows. For example, with entries {A, B, C}, B gives 1, while null
// or an entry not in the list gives -1.
int EntryManagerDialog::RowOf(const PlayListEntry* entry) const
{
    const auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

// Highlights the entry and shows its name without activating or renaming it.
void EntryManagerDialog::ShowSelected(PlayListEntry* entry)
{
    // Row -1 clears both the highlight and the name field.
    const int row = RowOf(entry);
    {
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(row);
    }
    m_name->setText(row >= 0 ? NameText(entry) : QString());
}

// Rows outside the mirror are ignored; currentRowChanged reports -1 when the current row is
// cleared.
void EntryManagerDialog::OnRowChosen(int row)
{
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return;
    PlayListEntry* entry = m_entries[static_cast<std::size_t>(row)];
    Activate(entry);
    m_name->setText(NameText(entry));
}

void EntryManagerDialog::OnNameEdited(const QString& text)
{
    // Only a selected entry that is in the list is renamed. The row is then set from the stored
    // name, which may differ from the typed text after ToEntryName, and the blocker keeps
    // setCurrentRow from activating the entry again.
    PlayListEntry* entry = Selected();
    const int row = RowOf(entry);
    if (row < 0)
        return;
    SetEntryName(entry, ToEntryName(text));
    const QSignalBlocker blocker(m_list);
    m_list->item(row)->setText(NameText(entry));
    m_list->setCurrentRow(row);
}

void EntryManagerDialog::ClearDefinition()
{
    // The project entry goes first, then the list item and the mirror entry at the same row, so
    // list rows and m_entries stay aligned. takeItem hands over the item, hence the delete.
    PlayListEntry* entry = Selected();
    const int row = RowOf(entry);
    if (row < 0)
        return;
    RemoveEntry(entry);
    {
        const QSignalBlocker blocker(m_list);
        delete m_list->takeItem(row);
        m_list->setCurrentRow(-1);
    }
    m_entries.erase(m_entries.begin() + row);
    m_name->clear();
    ListChanged();
}

void EntryManagerDialog::NewEntry()
{
    // A cancelled name or a failed AddEntry changes nothing. After a success the whole list is
    // rebuilt, because the new entry's position is not known here.
    const std::optional<std::string> name = AskName();
    if (!name)
        return;
    if (!AddEntry(*name))
        return;
    Refill();
    // Names compare byte-wise; the first entry of that name is shown.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const PlayListEntry* entry) { return EntryName(entry) == *name; });
    if (it != m_entries.end()) {
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(static_cast<int>(it - m_entries.begin()));
        m_name->setText(NameText(*it));
    }
    // Runs only after an entry was actually added.
    ListChanged();
}
