#include "FrameTestSupport.h"

#include "view/CommandTable.h"
#include "view/CTwr4View.h"
#include "view/CommandIds.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QList<QKeySequence> KeysOf(const CommandInfo& info)
{
    QList<QKeySequence> keys;
    for (const QString& key : Text(info.keys).split(';', Qt::SkipEmptyParts))
        keys.append(QKeySequence::fromString(key, QKeySequence::PortableText));
    return keys;
}

std::map<QKeySequence, int> KeyMap()
{
    std::map<QKeySequence, int> keys;
    for (const CommandInfo& info : CommandTable()) {
        for (const QKeySequence& key : KeysOf(info))
            keys.emplace(key, info.id);
    }
    return keys;
}

TEST(CommandTable, HoldsEveryCommandOnceInNumberOrder)
{
    std::set<int> numbers;
    int previous = 0;
    for (const CommandInfo& info : CommandTable()) {
        EXPECT_TRUE(numbers.insert(info.id).second) << info.id;
        EXPECT_GT(info.id, previous) << info.id;
        previous = info.id;
        EXPECT_EQ(FindCommand(info.id), &info);
        // A command without a menu item is reached by a key.
        if (info.menus == 0) {
            EXPECT_FALSE(info.keys.empty()) << info.id;
        } else {
            EXPECT_FALSE(info.menuText.empty()) << info.id;
        }
    }
    // Numbers between commands and the two commands sent by no menu or key.
    for (const int id : {0, 32786, 32841, kBarDefinitions, kObjectEditor})
        EXPECT_EQ(FindCommand(id), nullptr) << id;
}

TEST(CommandTable, EveryKeyParsesAndBelongsToExactlyOneCommand)
{
    std::map<QKeySequence, int> seen;
    for (const CommandInfo& info : CommandTable()) {
        for (const QString& key : Text(info.keys).split(';', Qt::SkipEmptyParts)) {
            const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
            ASSERT_EQ(sequence.count(), 1) << key.toStdString();
            EXPECT_NE(sequence[0].key(), Qt::Key_unknown) << key.toStdString();
            const auto [it, inserted] = seen.emplace(sequence, info.id);
            EXPECT_TRUE(inserted) << key.toStdString() << " on " << info.id << " and " << it->second;
        }
    }
}

TEST(CommandTable, KeysThatDifferFromTheirMenuHintsFollowTheTable)
{
    struct Case {
        QKeySequence key;
        int command;
    };
    const Case cases[] = {
        {QKeySequence(Qt::Key_Return), kTile}, // Tile, not three sections
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Enter), kTile},
        {QKeySequence(Qt::Key_PageDown), kRangeEndToNextZero},                 // menu hint says Shift+PgUp
        {QKeySequence(Qt::SHIFT | Qt::Key_PageUp), kRangeStartToPreviousZero}, // menu hint says PgDn
        {QKeySequence(Qt::SHIFT | Qt::Key_PageDown), kRangeEndToPreviousZero},
        {QKeySequence(Qt::Key_PageUp), kRangeStartToNextZero},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Period), kTwoSections},
        {QKeySequence(Qt::SHIFT | Qt::Key_Pause), kStoreCursor7},
        {QKeySequence(Qt::SHIFT | Qt::Key_7), kStoreCursor7},
        {QKeySequence(Qt::Key_Question), kStoreCursorOther},
        {QKeySequence(Qt::Key_NumberSign), kGrid},
        {QKeySequence(Qt::Key_0), kGetCursor10},
        {QKeySequence(Qt::SHIFT | Qt::Key_0), kStoreCursor10},
        {QKeySequence(Qt::CTRL | Qt::Key_A), kRedo},
        {QKeySequence(Qt::Key_A), kRangeAll},
        {QKeySequence(Qt::SHIFT | Qt::Key_L), kOpenHd},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), kInsert},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), kCopy},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), kCut},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), kDeleteObjects},
        {QKeySequence(Qt::SHIFT | Qt::Key_F11), kStoreRangeOther},
        {QKeySequence(Qt::Key_Escape), kPause},
        {QKeySequence(Qt::SHIFT | Qt::Key_S), kFileSaveAs},
    };
    const std::map<QKeySequence, int> keys = KeyMap();
    for (const Case& c : cases) {
        const auto it = keys.find(c.key);
        ASSERT_NE(it, keys.end()) << c.key.toString().toStdString();
        EXPECT_EQ(it->second, c.command) << c.key.toString().toStdString();
    }
    // Plain Enter of the keypad alone and Shift+Enter are not keys of the table.
    EXPECT_EQ(keys.count(QKeySequence(Qt::SHIFT | Qt::Key_Return)), 0u);
}

TEST(CommandTable, CommandsReachedWithoutProjectWindowAreTheFramesOwn)
{
    std::set<int> frameToo;
    for (const CommandInfo& info : CommandTable()) {
        if (info.frameWithoutProject)
            frameToo.insert(info.id);
    }
    EXPECT_EQ(frameToo, (std::set<int>{kOpenRam, kOpenHd, kOpenVirtual, kCursorManager, kRangeManager, kHelp}));
    const CommandTarget frame(HandlerClass::MainFrame);
    for (const int id : {kOpenRam, kRecord, kDeleteHdProject, kCursorManager, kMagicEye, kHelp})
        EXPECT_TRUE(frame.HasHandler(id)) << id;
    EXPECT_FALSE(frame.HasHandler(kRangeAll));
    EXPECT_FALSE(frame.IsImplemented(kDeleteHdProject));
}

// The table as the main window shows it: menus, toolbars and keys.
class CommandStateTest : public FrameTest {
protected:
    // Every item of both menus, submenus included, with its command.
    std::vector<QAction*> MenuItems() const
    {
        std::vector<QAction*> items;
        std::vector<QMenu*> pending;
        for (int i = 0; m_frame->ProjectMenu(i); ++i)
            pending.push_back(m_frame->ProjectMenu(i));
        for (int i = 0; m_frame->NoProjectMenu(i); ++i)
            pending.push_back(m_frame->NoProjectMenu(i));
        while (!pending.empty()) {
            QMenu* menu = pending.back();
            pending.pop_back();
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    pending.push_back(action->menu());
                else if (!action->isSeparator() && action->data().toInt() != 0)
                    items.push_back(action);
            }
        }
        return items;
    }

    std::vector<QAction*> ToolBarItems() const
    {
        std::vector<QAction*> items;
        for (QToolBar* bar : {m_frame->TopToolBar(), m_frame->BottomToolBar()}) {
            for (QAction* action : bar->actions()) {
                if (!action->isSeparator())
                    items.push_back(action);
            }
        }
        return items;
    }

    // Whether the first target along the routing with a handler for the
    // command has one that does something.
    bool HasBehaviour(int command) const
    {
        const CommandTarget* targets[] = {m_frame->ActiveView(), m_frame->ActiveDocument(), m_frame, m_app,
                                          &m_frame->FrameworkTarget()};
        for (const CommandTarget* target : targets) {
            if (target && target->HasHandler(command))
                return target->IsImplemented(command);
        }
        return false;
    }

    // Every item, button and key follows the command's behaviour; the keys
    // of commands without behaviour run nothing.
    void ExpectStatesFollowBehaviour()
    {
        std::vector<int> routed;
        const auto connection = QObject::connect(m_frame, &CMainFrame::CommandRouted, m_frame,
                                                 [&](int command, HandlerClass) { routed.push_back(command); });
        for (const CommandInfo& info : CommandTable()) {
            const bool behaviour = HasBehaviour(info.id);
            EXPECT_EQ(m_frame->CommandHasBehaviour(info.id), behaviour) << info.id;
            EXPECT_EQ(m_frame->CommandAction(info.id)->isEnabled(), behaviour) << info.id;
            if (behaviour)
                continue;
            for (const QKeySequence& key : KeysOf(info)) {
                routed.clear();
                Press(key);
                EXPECT_TRUE(routed.empty()) << key.toString().toStdString() << " ran " << routed.front();
            }
        }
        for (QAction* item : MenuItems())
            EXPECT_EQ(item->isEnabled(), HasBehaviour(item->data().toInt())) << item->text().toStdString();
        for (QToolBar* bar : {m_frame->TopToolBar(), m_frame->BottomToolBar()}) {
            for (QAction* item : bar->actions()) {
                if (item->isSeparator())
                    continue;
                QWidget* button = bar->widgetForAction(item);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->isEnabled(), HasBehaviour(item->data().toInt())) << item->data().toInt();
            }
        }
        QObject::disconnect(connection);
    }
};

TEST_F(CommandStateTest, EveryMenuItemCarriesTheKeysOfItsCommand)
{
    for (QAction* item : MenuItems()) {
        const int id = item->data().toInt();
        const CommandInfo* info = FindCommand(id);
        ASSERT_NE(info, nullptr) << item->text().toStdString();
        EXPECT_EQ(m_frame->CommandAction(id)->shortcuts(), KeysOf(*info)) << id;
        // An item of menu 2 with a text of its own leaves the keys to the
        // command's action, so each key fires once.
        if (item != m_frame->CommandAction(id)) {
            EXPECT_TRUE(item->shortcuts().isEmpty()) << id;
        }
    }
}

TEST_F(CommandStateTest, EveryToolbarSlotNamesACommandOfTheTable)
{
    const std::vector<QAction*> items = ToolBarItems();
    EXPECT_FALSE(items.empty());
    for (QAction* item : items) {
        const int id = item->data().toInt();
        ASSERT_NE(FindCommand(id), nullptr) << id;
        EXPECT_EQ(item, m_frame->CommandAction(id)) << id;
    }
}

TEST_F(CommandStateTest, CommandsWithoutBehaviourAreDisabledEverywhere)
{
    // Without a project window: menu 2 and the keys.
    ExpectStatesFollowBehaviour();
    EXPECT_TRUE(m_frame->CommandAction(kImportSampleNoProject)->isEnabled());
    EXPECT_FALSE(m_frame->CommandAction(kRangeAll)->isEnabled()) << "needs a project window";

    // With one: menu 3, both toolbars and the keys.
    ASSERT_NE(NewProjectWindow(), nullptr);
    ExpectStatesFollowBehaviour();
    for (const int id : {kRangeAll, kZoomIn, kFileSave, kOpenRam, kTile, kHelp, kUndo, kEcho, kMediaLink})
        EXPECT_TRUE(m_frame->CommandAction(id)->isEnabled()) << id;
    for (const int id : {kGrid, kPlayOnce, kMidiSampleDump})
        EXPECT_FALSE(m_frame->CommandAction(id)->isEnabled()) << id;
    // Escape does nothing by itself, as it is meant to, and keeps its key.
    EXPECT_TRUE(m_frame->CommandAction(kPause)->isEnabled());

    // Closing the last window brings back the states of menu 2.
    delete m_frame->ActiveChild();
    Flush();
    ASSERT_TRUE(m_frame->ChildFrames().empty());
    ExpectStatesFollowBehaviour();
}

TEST_F(CommandStateTest, ACommandGivenBehaviourBecomesEnabledAndItsKeyRunsIt)
{
    ASSERT_NE(NewProjectWindow(), nullptr);
    CTwr4View* view = m_frame->ActiveView();
    ASSERT_FALSE(m_frame->CommandAction(kGrid)->isEnabled());
    int runs = 0;
    view->SetHandler(kGrid, [&runs] { ++runs; });
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(m_frame->CommandAction(kGrid)->isEnabled());
    Press(QKeySequence("#"));
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace twrtest
