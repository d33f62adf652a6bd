#include "FrameTestSupport.h"
#include "SoundTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/FontSettings.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "edit/LinkMode.h"
#include "project/ProjectChanges.h"
#include "view/CTwr4View.h"
#include "view/CommandTable.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"
#include "view/SoundControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

// Commands that do nothing by design: no menu text (32865, 32905, 32906,
// 32932), the four-track conversion (32917) and Escape (32959), whose pause
// the playback and recording poll as a key state.
const std::set<int> kDoesNothing = {32865, 32905, 32906, 32917, 32932, kPause};

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QList<QKeySequence> KeysOf(const CommandInfo& info)
{
    return CommandKeys(info);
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
        }
        else {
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

TEST_F(CommandStateTest, EveryMenuItemShowsTheKeyThatRunsIt)
{
    for (QAction* item : MenuItems()) {
        const int id = item->data().toInt();
        const CommandInfo* info = FindCommand(id);
        ASSERT_NE(info, nullptr) << item->text().toStdString();
        const QList<QKeySequence> keys = m_frame->CommandAction(id)->shortcuts();
        EXPECT_EQ(keys, KeysOf(*info)) << id;
        // The hint after the tab is the first accelerator, in the desktop's
        // names; an item without keys shows none.
        const qsizetype tab = item->text().indexOf('\t');
        const QString hint = tab < 0 ? QString() : item->text().mid(tab + 1);
        EXPECT_EQ(hint, keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText))
            << item->text().toStdString();
        // An item of menu 2 with a text of its own leaves the keys to the
        // command's action, so each key fires once.
        if (item != m_frame->CommandAction(id)) {
            EXPECT_TRUE(item->shortcuts().isEmpty()) << id;
        }
    }
}

TEST_F(CommandStateTest, MenuItemsNameTheirKeysAsTheDesktopDoes)
{
    // Items whose old hints named a key that does nothing, a German key name
    // or a key the table gives to another command; and items that had none.
    const std::pair<int, const char*> cases[] = {
        {kFileSave, "Save Project\tCtrl+S"},
        {kCursorToBeginning, "Cursor to beginning\tHome"},
        {kCursorToEnd, "Cursor to end\tEnd"},
        {kStoreRange1, "1\tShift+F1"},
        {kRangeEndToNextZero, "End of Range -> 0\tPgDown"},
        {kRangeStartToPreviousZero, "Beginning of Range <- 0\tShift+PgUp"},
        {kStoreCursorOther, "Other\t?"},
        {kRedo, "Redo\tCtrl+A"},
        {kCopy, "Copy\tC"},
        {kSplitRange, "Split Range\tB"},
        {kRangeToBeginning, "Range to beginning\tCtrl+Left"},
        {kCascade, "&Cascade"},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(m_frame->CommandAction(id)->text(), QString::fromUtf8(text)) << id;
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
    for (const int id : {kRangeAll, kZoomIn, kFileSave, kOpenRam, kTile, kHelp, kUndo, kEcho, kGrid, kPlayOnce, kRecord,
                         kMidiSampleDump, kMediaLink, kSaveAsHdProject})
        EXPECT_TRUE(m_frame->CommandAction(id)->isEnabled()) << id;
    // Escape does nothing by itself, as it is meant to, and keeps its key.
    EXPECT_TRUE(m_frame->CommandAction(kPause)->isEnabled());

    // Closing the last window brings back the states of menu 2.
    delete m_frame->ActiveChild();
    Flush();
    ASSERT_TRUE(m_frame->ChildFrames().empty());
    ExpectStatesFollowBehaviour();
}

TEST_F(CommandStateTest, AViewCommandIsEnabledWithAProjectWindowAndItsKeyRunsIt)
{
    // Without a project window nothing receives "Grid": the key does nothing.
    EXPECT_FALSE(m_frame->CommandAction(kGrid)->isEnabled());
    Press(QKeySequence("#"));
    ASSERT_NE(NewProjectWindow(), nullptr);
    Project* project = m_frame->ActiveView()->GetProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->gridShown, 0);
    EXPECT_TRUE(m_frame->CommandAction(kGrid)->isEnabled());
    Press(QKeySequence("#"));
    EXPECT_NE(project->gridShown, 0);
}

// Every row of the table reaches a handler of its own (not the do-nothing
// one every target starts with) along the routing, with a RAM project
// window and with a virtual one active; without a project window, every
// command of menu 2 does.
TEST_F(CommandStateTest, EveryCommandOfTheTableHasBehaviour)
{
    std::set<int> exempt = kDoesNothing;
    for (const CommandInfo& info : CommandTable()) {
        if ((info.menus & kMenuNoProject) && !exempt.contains(info.id)) {
            EXPECT_TRUE(m_frame->CommandHasBehaviour(info.id)) << "no project window: " << info.id;
        }
    }
    const ProjectKind kinds[] = {ProjectKind::Physical, ProjectKind::Virtual};
    for (const ProjectKind kind : kinds) {
        ASSERT_NE(NewProjectWindow([kind](QDialog* dialog) {
                      auto* button = dialog->findChild<QAbstractButton*>(kind == ProjectKind::Virtual ? "108" : "107");
                      if (button)
                          button->click();
                  }),
                  nullptr);
        Project* project = m_frame->ActiveView()->GetProject();
        ASSERT_NE(project, nullptr);
        ASSERT_EQ(project->IsVirtual(), kind == ProjectKind::Virtual);
        for (const CommandInfo& info : CommandTable()) {
            if (!exempt.contains(info.id)) {
                EXPECT_TRUE(m_frame->CommandHasBehaviour(info.id))
                    << info.id << (project->IsVirtual() ? " (virtual)" : "");
            }
        }
    }
}

// Everything a command can change that shows: windows, settings, the open
// projects and their views, link mode, messages and change notices.
std::string StateDigest(CMainFrame* frame, std::size_t messages)
{
    std::ostringstream out;
    out << frame->isVisible() << ' ' << frame->TopToolBar()->isVisible() << frame->statusBar()->isVisible() << ' '
        << static_cast<const void*>(frame->ActiveChild()) << ' ' << QApplication::topLevelWidgets().size() << '\n';
    for (CChildFrame* child : frame->ChildFrames()) {
        const QRect g = child->geometry();
        out << g.x() << ',' << g.y() << ',' << g.width() << ',' << g.height() << ' ' << child->isMinimized()
            << child->isMaximized() << child->windowTitle().toStdString() << '\n';
    }
    const auto bytes = [&out](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            out << static_cast<int>(p[i]) << '.';
        out << '\n';
    };
    bytes(&gSettings, sizeof gSettings);
    bytes(&gFont, sizeof gFont);
    for (MinList* list : {&gSystemLists->physicalProjects, &gSystemLists->virtualProjects}) {
        for (Project* p : Nodes<Project>(*list)) {
            out << p->name << ' ' << p->trackCount << ' ' << p->length << ' ' << p->sectionCount << p->activeSection
                << p->objectDrawMode << p->gridShown << p->verticalFix << p->rasterOn << p->rasterKind << p->timeUnit
                << ' ' << p->rangeCount << ' ' << p->cursorCount << ' ' << p->changeCounter << p->modified << ' '
                << p->undoCount << p->undoPosition << ' ' << p->playModeFlags << ' ';
            bytes(&p->currentRange, sizeof p->currentRange);
            bytes(&p->lastRange, sizeof p->lastRange);
            for (SampleInfo* track : Nodes<SampleInfo>(p->tracks)) {
                for (const Section& section : track->sections)
                    out << section.first << ',' << section.last << ',' << section.upper << ',' << section.lower << ' ';
                int objects = 0;
                for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
                    objects += 1 + static_cast<int>(object->flags);
                out << objects << '\n';
            }
        }
    }
    if (SoundControl* sound = SoundControl::Current())
        out << sound->Playback().Playing() << static_cast<int>(sound->Playback().State()) << ' ';
    out << CurrentLinkMode().armed << ' ' << (gSystemLists->activeProject ? gSystemLists->activeProject->serial : 0)
        << ' ' << ProjectChangeDeliveries() << ' ' << messages;
    return out.str();
}

// A handler that only returns counts as none: every command, run with a
// RAM project window active, opens a dialog or changes something that
// shows; a command whose effect the first state already had (raster off,
// the first section shown, ...) gets a second run in a state that differs
// everywhere. Dialogs are cancelled.
TEST_F(CommandStateTest, EveryCommandOfTheTableDoesSomethingWhenItRuns)
{
    // Two tracks, so that "Mono" has something to do.
    ASSERT_NE(NewProjectWindow([](QDialog* dialog) { dialog->findChild<QLineEdit*>("101")->setText("2"); }), nullptr);
    Project* project = m_frame->ActiveView()->GetProject();
    ASSERT_NE(project, nullptr);
    const auto run = [this](int command) {
        const std::string before = StateDigest(m_frame, Messages().size());
        const bool dialog = WithModal([](QWidget*) {}, [&] { m_frame->RouteCommand(command); });
        Flush();
        return dialog || StateDigest(m_frame, Messages().size()) != before;
    };
    // The second state: two tracks again, ranges stored under every
    // function key and another one current, zoomed in on the third section, the raster on,
    // milliseconds, draw mode 2, the grid shown and dashed, vertical fix on,
    // the minimised windows out of place.
    const auto disturb = [this, project](int command) {
        if (!ProjectFrame(project))
            return;
        m_frame->MdiArea()->setActiveSubWindow(ProjectFrame(project));
        project->currentRange = {project->length / 4, project->length / 2, 1000, -1000};
        for (int slot = 0; slot < 10; ++slot)
            m_frame->RouteCommand(kStoreRange1 + slot);
        project->currentRange = {project->length / 3, project->length / 2, 1000, -1000};
        gSettings.gridStyle = 1;
        if (project->trackCount == 1)
            m_frame->RouteCommand(kStereo);
        for (CChildFrame* child : m_frame->ChildFrames()) {
            if (child->isMinimized())
                child->move(37, 41);
        }
        project->sectionCount = 3;
        project->activeSection = 2;
        project->rasterOn = 1;
        project->timeUnit = kUnitMilliseconds;
        project->objectDrawMode = 1;
        project->gridShown = 1;
        project->verticalFix = 1;
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            for (Section& section : track->sections) {
                section.first = project->length / 8;
                section.last = project->length / 2;
                section.upper = 2000;
                section.lower = -2000;
            }
        }
        m_frame->MdiArea()->setActiveSubWindow(ProjectFrame(project));
        m_frame->ActiveView()->RedrawWindow();
        // A loop playing on the virtual output, for the commands that end it;
        // Record is ignored while something plays, so for it nothing does.
        PlaybackEngine& playback = m_app->Sound()->Playback();
        gSettings.playDevice = DeviceIndex(WaveDirection::Output, kVirtualOutputName);
        if (command == kRecord) {
            m_app->Sound()->Stop();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !playback.Playing(); }, 5000));
        }
        else if (!playback.Playing()) {
            m_app->Sound()->PlayLoop(project);
        }
    };
    std::set<int> exempt = kDoesNothing;
    exempt.insert(kExit); // last: it ends the program
    for (const CommandInfo& info : CommandTable()) {
        if (exempt.contains(info.id))
            continue;
        if (run(info.id))
            continue;
        disturb(info.id);
        EXPECT_TRUE(run(info.id)) << info.id << " runs a handler that does nothing";
    }
    // The changed projects ask before the program ends; the question is
    // cancelled, so the program goes on.
    EXPECT_TRUE(run(kExit));
}

} // namespace
} // namespace twrtest
