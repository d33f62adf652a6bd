/*
 * Drives the range and cursor manager dialogs against a project holding two named ranges and two
 * named cursors. Each test checks the list rows, the name edit, and the project's current range
 * and selection. SetUp builds the entries and clears both selections and pending messages, so each
 * test starts with nothing chosen. Rows reads the visible list in order, and AnswerName queues the
 * reply for the next name dialog. The later tests store entries through button clicks, then check
 * their order, their recall by a new dialog and their cut to what an entry holds.
 */
#include "DialogTestSupport.h"

#include "commands/RangeDialogCommands.h"
#include "core/PlayListEntry.h"
#include "dialogs/CursorManagerDialog.h"
#include "dialogs/NameDialog.h"
#include "dialogs/RangeManagerDialog.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

using namespace twr;

namespace twrtest {
namespace {

class DialogEntryManagerTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A length of 100000 covers every position used below; the largest is the Chorus end at
        // 9000.
        m_project = NewProject({.length = 100000});
        ASSERT_TRUE(m_project);
        m_intro = AddRangeEntry(m_project, 100, 2000, -300, 300, "Intro");
        m_chorus = AddRangeEntry(m_project, 5000, 9000, -400, 400, "Chorus");
        // Reset after the adds so that each test sets the selection itself; the opening test
        // selects Chorus only when it needs to.
        m_project->selectedRange = nullptr;
        // Cue is added before Start but lies later, at 7000 against 50, so the cursor tests can
        // tell position order from insertion order.
        m_cue = AddCursorEntry(m_project, 7000, "Cue");
        m_start = AddCursorEntry(m_project, 50, "Start");
        m_project->selectedCursor = nullptr;
        // Drops any message left from the fixture, so Messages() holds only what the test itself
        // triggers.
        ClearMessages();
    }

    // Copies the QListWidget "112" from top to bottom as UTF-8 strings, so a test can compare the
    // whole list with one vector.
    static std::vector<std::string> Rows(QWidget* dialog)
    {
        std::vector<std::string> rows;
        auto* list = Control<QListWidget>(dialog, "112");
        rows.reserve(static_cast<std::size_t>(list->count()));
        for (int i = 0; i < list->count(); ++i)
            rows.push_back(list->item(i)->text().toStdString());
        return rows;
    }

    // Queues a reply for the next modal dialog that types the name into its edit "101" and
    // accepts. The tests call it before the click that opens the name dialog.
    static void AnswerName(const QString& name)
    {
        AnswerNextDialog([name](QDialog* asked) {
            Control<QLineEdit>(asked, "101")->setText(name);
            asked->accept();
        });
    }

    Project* m_project = nullptr;
    PlayListEntry* m_intro = nullptr;
    PlayListEntry* m_chorus = nullptr;
    PlayListEntry* m_cue = nullptr;
    PlayListEntry* m_start = nullptr;
};

TEST_F(DialogEntryManagerTest, OpeningListsEntriesAndShowsTheSelectedOne)
{
    m_project->selectedRange = m_chorus;
    // Kept to show that building the dialog with a selection only highlights that entry and leaves
    // the current range untouched.
    const MarkedRange before = m_project->currentRange;
    RangeManagerDialog dialog(m_project);

    EXPECT_EQ(Rows(&dialog), (std::vector<std::string>{"Intro", "Chorus"}));
    EXPECT_EQ(Control<QListWidget>(&dialog, "112")->currentRow(), 1);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "101")->text(), "Chorus");
    EXPECT_EQ(m_project->currentRange, before) << "opening activates nothing";

    CursorManagerDialog cursors(m_project);
    // Start (50) comes before Cue (7000) although Cue was added first, so cursors are listed by
    // position. With no cursor selected, the current row is -1.
    EXPECT_EQ(Rows(&cursors), (std::vector<std::string>{"Start", "Cue"})) << "cursors by position";
    EXPECT_EQ(Control<QListWidget>(&cursors, "112")->currentRow(), -1);
}

TEST_F(DialogEntryManagerTest, ChoosingARangeMakesItTheCurrentRange)
{
    RangeManagerDialog dialog(m_project);
    Control<QListWidget>(&dialog, "112")->setCurrentRow(1);

    // Chorus was added with bounds -400, 400 and comes back as 400, -400. This matches the Bridge
    // case below, where currentRange's third value becomes upperBound.
    EXPECT_EQ(m_project->currentRange, (MarkedRange{5000, 9000, 400, -400}));
    EXPECT_EQ(m_project->selectedRange, m_chorus);
    EXPECT_EQ(gSystemLists->activeProject, m_project);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "101")->text(), "Chorus");
}

TEST_F(DialogEntryManagerTest, ClickingTheHighlightedRangeChoosesIt)
{
    m_project->selectedRange = m_chorus;
    RangeManagerDialog dialog(m_project);
    auto* list = Control<QListWidget>(&dialog, "112");
    // Row 1 is already current, so setCurrentRow would change nothing; the click signal is emitted
    // directly to show that a click on the highlighted row still activates it.
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(m_project->currentRange, (MarkedRange{5000, 9000, 400, -400}));
}

TEST_F(DialogEntryManagerTest, ChoosingACursorPutsTheCursorThere)
{
    CursorManagerDialog dialog(m_project);
    Control<QListWidget>(&dialog, "112")->setCurrentRow(1);

    EXPECT_EQ(m_project->currentRange.start, 7000);
    EXPECT_EQ(m_project->currentRange.end, 7000);
    EXPECT_EQ(m_project->selectedCursor, m_cue);
}

TEST_F(DialogEntryManagerTest, TypingRenamesTheSelectedEntryToItsFirst29Characters)
{
    RangeManagerDialog dialog(m_project);
    auto* list = Control<QListWidget>(&dialog, "112");
    auto* name = Control<QLineEdit>(&dialog, "101");
    list->setCurrentRow(0);

    const QString typed = QString(40, QLatin1Char('n'));
    name->setText(typed);
    // setText alone does not emit textEdited, so the signal is emitted by hand to act as typing.
    // Of the 40 characters typed, 29 are stored.
    emit name->textEdited(typed);

    EXPECT_EQ(EntryName(m_intro), std::string(29, 'n'));
    EXPECT_EQ(list->item(0)->text(), QString(29, QLatin1Char('n')));
    // The renamed row stays the current row after its text changes.
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(DialogEntryManagerTest, TypingWithoutASelectionRenamesNothing)
{
    RangeManagerDialog dialog(m_project);
    auto* name = Control<QLineEdit>(&dialog, "101");
    // With no row selected, the typed text must reach no entry, so both original names remain.
    name->setText("Other");
    emit name->textEdited("Other");
    EXPECT_EQ(Rows(&dialog), (std::vector<std::string>{"Intro", "Chorus"}));
}

TEST_F(DialogEntryManagerTest, ClearDefinitionRemovesTheSelectedEntry)
{
    RangeManagerDialog dialog(m_project);
    Control<QListWidget>(&dialog, "112")->setCurrentRow(0);
    Control<QPushButton>(&dialog, "166")->click();

    // Removing row 0 leaves only Chorus, clears the selection and empties the name edit.
    EXPECT_EQ(Rows(&dialog), (std::vector<std::string>{"Chorus"}));
    EXPECT_EQ(m_project->rangeCount, 1);
    EXPECT_EQ(FindRangeByName(m_project, "Intro"), nullptr);
    EXPECT_EQ(m_project->selectedRange, nullptr);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "101")->text(), "");

    // Nothing selected: the button does nothing.
    Control<QPushButton>(&dialog, "166")->click();
    EXPECT_EQ(m_project->rangeCount, 1);
}

TEST_F(DialogEntryManagerTest, NewRangeStoresTheCurrentRangeUnderTheAskedName)
{
    // A new range copies all four values: start 300, end 700, upperBound 1000, lowerBound -1000.
    m_project->currentRange = {300, 700, 1000, -1000};
    RangeManagerDialog dialog(m_project);
    AnswerName("Bridge");
    Control<QPushButton>(&dialog, "168")->click();

    PlayListEntry* bridge = FindRangeByName(m_project, "Bridge");
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->sourceStart, 300);
    EXPECT_EQ(bridge->sourceEnd, 700);
    EXPECT_EQ(bridge->upperBound, 1000);
    EXPECT_EQ(bridge->lowerBound, -1000);
    // New ranges are appended, so Bridge lands at row 2 and becomes the current row.
    EXPECT_EQ(Rows(&dialog), (std::vector<std::string>{"Intro", "Chorus", "Bridge"}));
    EXPECT_EQ(Control<QListWidget>(&dialog, "112")->currentRow(), 2);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "101")->text(), "Bridge");
}

TEST_F(DialogEntryManagerTest, NewEntryWithAnExistingNameShowsTheFirstOfThatName)
{
    RangeManagerDialog dialog(m_project);
    AnswerName("Intro");
    Control<QPushButton>(&dialog, "168")->click();
    // The duplicate name is still stored, giving three ranges, but the list selects row 0, the
    // first Intro, instead of the new row 2.
    EXPECT_EQ(m_project->rangeCount, 3);
    EXPECT_EQ(Control<QListWidget>(&dialog, "112")->currentRow(), 0);
}

TEST_F(DialogEntryManagerTest, CancelledNameDialogStoresNothing)
{
    RangeManagerDialog dialog(m_project);
    // Checks the name dialog's title and its default text "Range", then cancels; nothing may be
    // added after that.
    AnswerNextDialog([](QDialog* asked) {
        EXPECT_EQ(asked->windowTitle(), "Range Name");
        EXPECT_EQ(Control<QLineEdit>(asked, "101")->text(), "Range");
        asked->reject();
    });
    Control<QPushButton>(&dialog, "168")->click();
    EXPECT_EQ(m_project->rangeCount, 2);
    EXPECT_EQ(Rows(&dialog).size(), 2u);
}

TEST_F(DialogEntryManagerTest, NewCursorStoresTheCursorPositionInOrder)
{
    // Only the start, 3000, matters for a cursor. It falls between Start (50) and Cue (7000), so
    // the new row is 1.
    m_project->currentRange = {3000, 3000, 10, -10};
    CursorManagerDialog dialog(m_project);
    AnswerNextDialog([](QDialog* asked) {
        EXPECT_EQ(asked->windowTitle(), "Cursor Name");
        EXPECT_EQ(Control<QLineEdit>(asked, "101")->text(), "Cursor");
        asked->accept();
    });
    Control<QPushButton>(&dialog, "168")->click();

    EXPECT_EQ(Rows(&dialog), (std::vector<std::string>{"Start", "Cursor", "Cue"}));
    EXPECT_EQ(Control<QListWidget>(&dialog, "112")->currentRow(), 1);
    PlayListEntry* stored = FindCursorByName(m_project, "Cursor");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->sourceStart, 3000);
}

TEST_F(DialogEntryManagerTest, ClearDefinitionOfACursor)
{
    CursorManagerDialog dialog(m_project);
    Control<QListWidget>(&dialog, "112")->setCurrentRow(0);
    Control<QPushButton>(&dialog, "166")->click();
    EXPECT_EQ(Rows(&dialog), (std::vector<std::string>{"Cue"}));
    EXPECT_EQ(m_project->cursorCount, 1);
    EXPECT_EQ(m_project->selectedCursor, nullptr);
}

TEST_F(DialogEntryManagerTest, StoredEntriesAreRecalledInALaterSession)
{
    // Store through one manager, recall through a new one.
    m_project->currentRange = {10, 20, 5, -5};
    {
        // This dialog is destroyed at the end of the block, so the second one sees only what was
        // stored in the project.
        RangeManagerDialog first(m_project);
        AnswerName("Loop");
        Control<QPushButton>(&first, "168")->click();
    }
    // Zeroing the current range makes the last check prove that the values come back from the
    // stored entry.
    m_project->currentRange = {0, 0, 0, 0};
    RangeManagerDialog second(m_project);
    const std::vector<std::string> rows = Rows(&second);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], "Loop");
    EXPECT_EQ(Control<QListWidget>(&second, "112")->currentRow(), 2) << "the stored range is the selected one";
    // Row 2 is already current after opening. Moving to row 0 first makes the return to row 2 a
    // real change, which activates Loop.
    Control<QListWidget>(&second, "112")->setCurrentRow(0);
    Control<QListWidget>(&second, "112")->setCurrentRow(2);
    EXPECT_EQ(m_project->currentRange, (MarkedRange{10, 20, 5, -5}));
}

TEST_F(DialogEntryManagerTest, ManagersWithoutAProjectSayNoActiveProject)
{
    // With a null project, each manager reports once, which gives two identical messages in call
    // order.
    RunRangeManager(nullptr, nullptr);
    RunCursorManager(nullptr, nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No active project!", "No active project!"}));
}

TEST_F(DialogEntryManagerTest, NameDialogAnswersAreCutToWhatAnEntryHolds)
{
    AnswerName(QString::fromUtf8("Ä") + QString(30, QLatin1Char('x')));
    // Ä takes two UTF-8 bytes. The edit keeps 30 of the 31 characters (Ä plus 29 x, 31 bytes), and
    // the 29-byte cut keeps Ä whole plus 27 x.
    const std::optional<std::string> name = AskRangeName(nullptr);
    ASSERT_TRUE(name.has_value());
    // The edit takes 30 characters; the entry 29 bytes, never half a character.
    EXPECT_EQ(*name, "\xC3\x84" + std::string(27, 'x'));
}

} // namespace
} // namespace twrtest
