/*
 * Tests the main window: which menu bar it shows with and without project windows, whether menus
 * and tool bars match the command table, how keys are routed to handler classes, and the status
 * bar texts and progress drawing. It also covers writing settings on close, the help, Magic Eye
 * and System dialogs, and the About logo animation. Routing is watched through the CommandRouted
 * signal, which reports each command id together with the handler class that took it. The helpers
 * flatten menus into command sets and tool bars into slot lists with 0 for separators, so whole
 * layouts compare in one expectation.
 */
#include "FrameTestSupport.h"

#include "app/CStatusProgress.h"
#include "core/CommandIds.h"
#include "core/Progress.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CLogoButton.h"
#include "dialogs/SystemDialog.h"
#include "view/CTwr4View.h"
#include "view/CommandTable.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

QStringList MenuTitles(CMainFrame* frame)
{
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        titles << action->text();
    return titles;
}

// Command numbers of every item of the menus, sub-menus included.
void CollectCommands(QMenu* menu, std::set<int>& commands)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            CollectCommands(action->menu(), commands);
        else if (action->data().isValid())
            commands.insert(action->data().toInt());
    }
}

// Calls the given indexed menu getter for 0, 1, 2, ... until it returns null, and merges the
// commands of every menu it got.
std::set<int> MenuCommands(QMenu* (CMainFrame::*menuAt)(int) const, CMainFrame* frame)
{
    std::set<int> commands;
    for (int i = 0; QMenu* menu = (frame->*menuAt)(i); ++i)
        CollectCommands(menu, commands);
    return commands;
}

std::vector<int> ToolBarSlots(QToolBar* bar)
{
    std::vector<int> entries;
    for (QAction* action : bar->actions())
        entries.push_back(action->isSeparator() ? 0 : action->data().toInt());
    return entries;
}

using FrameWindowTest = FrameTest;

TEST_F(FrameWindowTest, MenuTwoWithoutProjectWindowAndMenuThreeWithOne)
{
    const QStringList menu2 = {"Project", "View", "Setup", "&Help"};
    const QStringList menu3 = {"&Project", "&Object",  "&Cut",    "&Edit", "&Range",
                               "Se&tup",   "S&pecial", "&Window", "&Help"};
    EXPECT_EQ(MenuTitles(m_frame), menu2);
    EXPECT_FALSE(m_frame->ShowsProjectMenu());

    CChildFrame* first = NewProjectWindow();
    ASSERT_NE(first, nullptr);
    CChildFrame* second = NewProjectWindow();
    ASSERT_NE(second, nullptr);
    // Opening a project window switches to the project menu bar with its nine menus.
    EXPECT_EQ(MenuTitles(m_frame), menu3);

    first->close();
    Flush();
    EXPECT_EQ(MenuTitles(m_frame), menu3) << "one project window is still open";
    second->close();
    Flush();
    // The no-project menus come back only once the last project window has closed.
    EXPECT_EQ(MenuTitles(m_frame), menu2);
}

TEST_F(FrameWindowTest, EveryMenuCommandStandsInTheMenusTheTableNames)
{
    const std::set<int> menu2 = MenuCommands(&CMainFrame::NoProjectMenu, m_frame);
    const std::set<int> menu3 = MenuCommands(&CMainFrame::ProjectMenu, m_frame);
    for (const CommandInfo& info : CommandTable()) {
        // A command sits in a menu bar exactly when the table's menus mask has that bar's bit,
        // checked both ways for every command.
        EXPECT_EQ(menu2.contains(info.id), (info.menus & kMenuNoProject) != 0) << info.id;
        EXPECT_EQ(menu3.contains(info.id), (info.menus & kMenuProject) != 0) << info.id;
    }
    // Menu 2 has texts of its own for some of the shared commands.
    QStringList openTexts;
    // The first entry of the first no-project menu is a sub-menu whose items carry their own texts
    // and keys.
    for (QAction* action : m_frame->NoProjectMenu(0)->actions().constFirst()->menu()->actions())
        openTexts << action->text();
    EXPECT_EQ(openTexts, (QStringList{"Ram\tL", "HD\tShift+L", "Virtual\tO"}));
    // The shared action for kOpenHd carries the same text as the menu-2 item.
    EXPECT_EQ(m_frame->CommandAction(kOpenHd)->text(), "HD\tShift+L");
}

TEST_F(FrameWindowTest, ToolBarsHoldTheirSlotsInOrder)
{
    EXPECT_EQ(ToolBarSlots(m_frame->TopToolBar()), (std::vector<int>{kFileSave,
                                                                     0,
                                                                     kCut,
                                                                     kCopy,
                                                                     kInsert,
                                                                     0,
                                                                     kAbout,
                                                                     0,
                                                                     0,
                                                                     kNewVirtual,
                                                                     kRasterOn,
                                                                     kRasterOff,
                                                                     kGroupObjects,
                                                                     kUngroupObjects,
                                                                     0,
                                                                     kCursorToBeginning,
                                                                     kRangeAll,
                                                                     kCursorToEnd,
                                                                     0,
                                                                     kNormalize,
                                                                     kExtractRange,
                                                                     kBuildLoop,
                                                                     kCrossfade,
                                                                     0,
                                                                     0,
                                                                     kStop,
                                                                     kPlayOnce,
                                                                     kPlayLoop,
                                                                     kPlayInRange,
                                                                     0,
                                                                     kRecord}));
    EXPECT_EQ(ToolBarSlots(m_frame->BottomToolBar()),
              (std::vector<int>{kSectionToBeginning, kSectionLeft, kHalfSectionLeft, kOnePixelOneSample, kZoomIn,
                                kRangeToSection, kZoomOut, kShowAll, kHalfSectionRight, kSectionRight, kSectionToEnd, 0,
                                0, kVerticalZoomIn, kVerticalRangeToSection, kVerticalZoomOut, kVerticalShowAll}));
    EXPECT_EQ(m_frame->toolBarArea(m_frame->TopToolBar()), Qt::TopToolBarArea);
    EXPECT_EQ(m_frame->toolBarArea(m_frame->BottomToolBar()), Qt::BottomToolBarArea);
    // The bottom bar uses 32x16 icons inside 38x24 buttons.
    EXPECT_EQ(m_frame->BottomToolBar()->iconSize(), QSize(32, 16));
    QWidget* button = m_frame->BottomToolBar()->widgetForAction(m_frame->CommandAction(kZoomIn));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(38, 24));
    // Every button has a picture.
    for (QToolBar* bar : {m_frame->TopToolBar(), m_frame->BottomToolBar()}) {
        for (QAction* action : bar->actions()) {
            if (!action->isSeparator()) {
                // Every non-separator action must give a non-null pixmap at 24x24.
                EXPECT_FALSE(action->icon().pixmap(QSize(24, 24)).isNull()) << action->data().toInt();
            }
        }
    }
}

TEST_F(FrameWindowTest, EveryAcceleratorReachesItsCommandInTheTablesClass)
{
    ASSERT_NE(NewProjectWindow(), nullptr);
    // The handlers are replaced by recorders, each in the target that has
    // it, so routing decides as with the real handlers and no dialog opens.
    std::vector<CommandTarget*> targets = {m_frame->ActiveView(), m_frame->ActiveDocument(), m_frame, m_app,
                                           &m_frame->FrameworkTarget()};
    std::vector<std::pair<int, HandlerClass>> routed;
    QObject::connect(m_frame, &CMainFrame::CommandRouted, m_frame,
                     [&](int command, HandlerClass by) { routed.emplace_back(command, by); });
    for (CommandTarget* target : targets) {
        for (const CommandInfo& info : CommandTable()) {
            // Only existing handlers are replaced, so routing still picks the same class as the
            // real handlers would.
            if (target->HasHandler(info.id))
                target->SetHandler(info.id, [] {});
        }
    }
    // Every command has behaviour now, so every key works.
    m_frame->UpdateCommandStates();
    for (const CommandInfo& info : CommandTable()) {
        // Table keys are separated by ';' and parsed as portable text, and empty parts are
        // skipped.
        for (const QString& key :
             QString::fromUtf8(info.keys.data(), info.keys.size()).split(';', Qt::SkipEmptyParts)) {
            routed.clear();
            Press(QKeySequence::fromString(key, QKeySequence::PortableText));
            // Each key must route exactly once, to its table id and to the table's handler class.
            ASSERT_EQ(routed.size(), 1u) << key.toStdString();
            EXPECT_EQ(routed[0].first, info.id) << key.toStdString();
            EXPECT_EQ(routed[0].second, info.handler) << key.toStdString();
        }
    }
    // Shift+Tab arrives as Backtab from a keyboard.
    routed.clear();
    QTest::keyClick(m_frame, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(routed.size(), 1u);
    // Backtab with Shift held must reach the same command as the table's Shift+Tab.
    EXPECT_EQ(routed[0].first, kDrawModeDefine);
}

TEST_F(FrameWindowTest, WithoutProjectWindowOnlyFrameApplicationAndFrameworkSeeCommands)
{
    std::vector<std::pair<int, HandlerClass>> routed;
    QObject::connect(m_frame, &CMainFrame::CommandRouted, m_frame,
                     [&](int command, HandlerClass by) { routed.emplace_back(command, by); });
    // Recorders are set on the main frame only, so any route to a view or document target would
    // show up as a wrong class.
    for (const int id : {kOpenRam, kOpenHd, kOpenVirtual, kCursorManager, kRangeManager, kHelp})
        m_frame->SetHandler(id, [] {});
    for (const char* key : {"L", "Shift+L", "O"})
        Press(QKeySequence(key));
    // The open keys route to the main frame even though there is no project window.
    EXPECT_EQ(routed, (std::vector<std::pair<int, HandlerClass>>{{kOpenRam, HandlerClass::MainFrame},
                                                                 {kOpenHd, HandlerClass::MainFrame},
                                                                 {kOpenVirtual, HandlerClass::MainFrame}}));
    routed.clear();
    // RouteCommand gives an empty optional when no target took the command.
    EXPECT_FALSE(m_frame->RouteCommand(kRangeAll).has_value()) << "Range all needs a project";
    EXPECT_EQ(m_frame->RouteCommand(kCursorManager), HandlerClass::MainFrame);
    EXPECT_TRUE(routed.size() == 1 && routed[0].first == kCursorManager);
}

TEST_F(FrameWindowTest, KeysTypedIntoAModelessDialogStayInTheDialog)
{
    ASSERT_NE(NewProjectWindow(), nullptr);
    std::vector<int> routed;
    QObject::connect(m_frame, &CMainFrame::CommandRouted, m_frame,
                     [&](int command, HandlerClass) { routed.push_back(command); });
    // A handler for kRangeAll makes the A key do something, so a leak out of the dialog would be
    // recorded.
    m_frame->ActiveDocument()->SetHandler(kRangeAll, [] {});
    QDialog dialog(m_frame);
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, "A1");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), "A1");
    EXPECT_TRUE(routed.empty());
    dialog.close();
    // Once the dialog has closed, the same key routes to the project again.
    Press(QKeySequence("A"));
    EXPECT_EQ(routed, std::vector<int>{kRangeAll});
}

TEST_F(FrameWindowTest, EnterTilesTheProjectWindows)
{
    ASSERT_NE(NewProjectWindow(), nullptr);
    ASSERT_NE(NewProjectWindow(), nullptr);
    // Cascading first makes the two windows overlap, so that tiling has something to undo.
    m_frame->CascadeWindows();
    const auto windows = m_frame->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    ASSERT_TRUE(windows[0]->geometry().intersects(windows[1]->geometry()));
    Press(QKeySequence(Qt::Key_Return));
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
    // Return only tiles the windows and leaves the project's section count at 1.
    EXPECT_EQ(static_cast<CChildFrame*>(windows[0])->Document()->GetProject()->sectionCount, 1)
        << "Enter does not choose sections";
}

TEST_F(FrameWindowTest, StatusBarShowsTheCommandsTextWhileHovered)
{
    m_frame->CommandAction(kRangeAll)->showStatusText(m_frame);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), "Mark range over entire project");
    m_frame->CommandAction(kRangeEndToNextZero)->showStatusText(m_frame);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), "Mobe range-end to next zero-crossing");
    m_frame->CommandAction(kGetRange1)->showStatusText(m_frame);
    // kGetRange1 shows "Ready" rather than a description.
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), "Ready");
}

TEST_F(FrameWindowTest, ToolbarAndStatusbarCommandsToggleThem)
{
    // Hiding the tool bars hides both of them and unchecks the toggle's action.
    ASSERT_TRUE(m_frame->RouteCommand(kToggleToolbar).has_value());
    EXPECT_TRUE(m_frame->TopToolBar()->isHidden());
    EXPECT_TRUE(m_frame->BottomToolBar()->isHidden());
    EXPECT_FALSE(m_frame->CommandAction(kToggleToolbar)->isChecked());
    m_frame->RouteCommand(kToggleStatusbar);
    EXPECT_TRUE(m_frame->statusBar()->isHidden());
    // Toggling each command a second time shows its bar again.
    m_frame->RouteCommand(kToggleToolbar);
    m_frame->RouteCommand(kToggleStatusbar);
    EXPECT_FALSE(m_frame->TopToolBar()->isHidden());
    EXPECT_FALSE(m_frame->statusBar()->isHidden());
}

TEST_F(FrameWindowTest, ProgressBarIsDrawnOnTheStatusBar)
{
    const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
    // Progress runs from 0 to 256 and is set to 128, exactly half.
    StartGlobalProgress(0, 256);
    SetGlobalProgress(128);
    const QImage image = m_frame->Progress()->Image();
    EXPECT_TRUE(m_frame->Progress()->isVisible());
    // Grey fills the inside up to column 539 and row 17; pixel (0, 0), column 540 and row 18 are
    // border.
    EXPECT_EQ(image.pixel(1, 1), grey);
    EXPECT_EQ(image.pixel(539, 17), grey);
    EXPECT_NE(image.pixel(540, 17), grey);
    EXPECT_NE(image.pixel(539, 18), grey);
    EXPECT_NE(image.pixel(0, 0), grey);
    // Columns 20 .. 148: lines from row 3 to row 16.
    for (const int x : {20, 84, 148}) {
        EXPECT_EQ(image.pixel(x, 3), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(image.pixel(x, 16), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(image.pixel(x, 2), grey) << x;
        EXPECT_EQ(image.pixel(x, 17), grey) << x;
    }
    // Columns 19 and 149, just outside the filled part, stay grey.
    EXPECT_EQ(image.pixel(149, 10), grey);
    EXPECT_EQ(image.pixel(19, 10), grey);
    EndProgress();
    // Ending redraws the bar as empty at once, before the pane is hidden.
    EXPECT_EQ(m_frame->Progress()->Image().pixel(148, 10), grey) << "ending draws the empty bar";
    Flush();
    // The bar is hidden only after the queued events run.
    EXPECT_FALSE(m_frame->Progress()->isVisible()) << "the message pane returns afterwards";
}

TEST_F(FrameWindowTest, ClosingTheMainWindowWritesTheChangedSettings)
{
    ASSERT_NE(NewProjectWindow(), nullptr);
    gSettings.echoDelay = 123;
    gSettings.virtualTrackCount = 4;
    m_frame->close();
    std::ifstream in(ConfigDirectory() + "/TWR4.INI");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("EchoDelay=123"), std::string::npos) << text.str();
    // virtualTrackCount is written under the key Spurenzahl.
    EXPECT_NE(text.str().find("Spurenzahl=4"), std::string::npos) << text.str();
    // Only changed values are written, so HallAnteil, which was not changed, is absent.
    EXPECT_EQ(text.str().find("HallAnteil"), std::string::npos) << "unchanged keys stay out";
    EXPECT_TRUE(m_frame->ChildFrames().empty());
}

TEST_F(FrameWindowTest, HelpShowsTheShortDescription)
{
    // The test needs twrhelp.txt next to the program; otherwise HelpText is empty.
    ASSERT_FALSE(m_app->HelpText().isEmpty()) << "twrhelp.txt lies next to the program";
    QString shown;
    const bool opened = WithModal(
        [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Tonewright Short Description");
            // The help text is shown in a read-only edit named "101".
            auto* edit = dialog->findChild<QPlainTextEdit*>("101");
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(edit->isReadOnly());
            shown = edit->toPlainText();
        },
        [&] { m_frame->RouteCommand(kHelp); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, m_app->HelpText());
}

TEST_F(FrameWindowTest, MagicEyeClosesWithItsPictureButton)
{
    const bool opened = WithModal(
        [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Magic Eye...");
            auto* eye = dialog->findChild<QAbstractButton*>("1");
            ASSERT_NE(eye, nullptr);
            EXPECT_EQ(eye->text(), "EYE");
            // Clicking the picture button alone must close the dialog.
            QTest::mouseClick(eye, Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        },
        [&] { EXPECT_EQ(m_frame->RouteCommand(kMagicEye), HandlerClass::MainFrame); });
    EXPECT_TRUE(opened);
}

// A plain test without the fixture, since an AboutDialog can be built on its own.
TEST(AboutBox, LogoAnimationInvertsTwoColumnsOfDashesPerTick)
{
    AboutDialog about;
    CLogoButton* logo = about.Logo();
    EXPECT_EQ(logo->objectName(), "113");
    EXPECT_EQ(logo->text(), "VORN");
    // The logo's first picture is kept as the reference for spotting inverted pixels.
    const QImage face = logo->Picture();
    const auto inverted = [&](const QImage& now, int x, int y) { return now.pixel(x, y) != face.pixel(x, y); };

    about.AnimateStep();
    QImage now = logo->Picture();
    // One tick inverts columns 0 and 1 on the dash rows, such as 0, 5, 25 and 50, but not on rows
    // 1 or 55, and the column moves on by 2.
    for (const int row : {0, 5, 25, 50}) {
        EXPECT_TRUE(inverted(now, 0, row)) << row;
        EXPECT_TRUE(inverted(now, 1, row)) << row;
        EXPECT_FALSE(inverted(now, 2, row)) << row;
    }
    EXPECT_FALSE(inverted(now, 0, 1));
    EXPECT_FALSE(inverted(now, 0, 55));
    EXPECT_EQ(about.Column(), 2);

    // Columns 0..71 take 36 ticks; then the rows move down by one.
    for (int i = 1; i < 36; ++i)
        about.AnimateStep();
    EXPECT_EQ(about.Column(), 0);
    EXPECT_EQ(about.RowOffset(), 1);
    now = logo->Picture();
    // At the end of the first pass, column 71 is inverted on row 50 but not on row 51.
    EXPECT_TRUE(inverted(now, 71, 50));
    EXPECT_FALSE(inverted(now, 71, 51));
    // The tick at row offset 1 inverts row 1 while row 0 keeps its inversion from the first pass.
    about.AnimateStep();
    EXPECT_TRUE(inverted(logo->Picture(), 0, 0)) << "dashes of the first pass stay";
    EXPECT_TRUE(inverted(logo->Picture(), 0, 1));

    // 36 + 1 + 179 = 216 = 6 * 36 ticks, six full passes, so the row offset wraps back to 0.
    for (int i = 0; i < 5 * 36 - 1; ++i)
        about.AnimateStep();
    EXPECT_EQ(about.RowOffset(), 0) << "row offsets run 0..5";
}

TEST(SystemBox, BufferButtonsHalveAndDoubleWithinTheirLimits)
{
    using B = SystemDialog::Buffer;
    struct Case {
        B buffer;
        std::int32_t value;
        std::int32_t down;
        std::int32_t up;
    };
    // Decreased halves and Increased doubles, but only within limits: Ram 4096 stays at 4096 going
    // down, 65536 stays going up, and Hd stops at 262144. Vip 8191 does not halve. Number moves by
    // one between 2 and 9.
    const Case cases[] = {
        {B::Ram, 4096, 4096, 8192},    {B::Ram, 8192, 4096, 16384},    {B::Ram, 32768, 16384, 65536},
        {B::Ram, 65536, 32768, 65536}, {B::Hd, 131072, 65536, 262144}, {B::Hd, 262144, 131072, 262144},
        {B::Vip, 8191, 8191, 16382},   {B::Record, 4096, 4096, 8192},  {B::Number, 9, 8, 9},
        {B::Number, 2, 2, 3},          {B::Number, 8, 7, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemDialog::Decreased(c.buffer, c.value), c.down) << c.value;
        EXPECT_EQ(SystemDialog::Increased(c.buffer, c.value), c.up) << c.value;
    }
}

TEST_F(FrameWindowTest, SystemDialogStoresOnOkAndRefusesValuesOutOfRange)
{
    gSettings.ramBuffer = 8192;
    gSettings.hdBuffer = 131072;
    WithModal(
        [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "System");
            dialog->findChild<QPushButton*>("126")->click(); // HD "+"
            // Each button press writes gSettings at once, before OK.
            EXPECT_EQ(gSettings.hdBuffer, 262144) << "a press takes effect at once";
            auto* ram = dialog->findChild<QLineEdit*>("114");
            // 1000 is below the 4096 minimum, so OK is refused with a message and the dialog stays
            // open.
            ram->setText("1000");
            dialog->findChild<QLineEdit*>("108")->setText("/tmp/vip");
            qobject_cast<QDialog*>(dialog)->accept();
            EXPECT_TRUE(dialog->isVisible());
            // A leading space is accepted, and 16384 is stored on OK.
            ram->setText(" 16384");
            qobject_cast<QDialog*>(dialog)->accept();
        },
        [&] { EXPECT_EQ(m_frame->RouteCommand(kSystem), HandlerClass::Application); });
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter an integer between 4096 and 65536."}));
    EXPECT_EQ(gSettings.ramBuffer, 16384);
    EXPECT_STREQ(gSettings.vipDirectory, "/tmp/vip");

    // Cancel keeps what the buttons did and drops the typed directory.
    WithModal(
        [&](QWidget* dialog) {
            // RAM "-" halves 16384 to 8192, and that stays in effect even after Cancel.
            dialog->findChild<QPushButton*>("123")->click(); // RAM "-"
            dialog->findChild<QLineEdit*>("108")->setText("/elsewhere");
            qobject_cast<QDialog*>(dialog)->reject();
        },
        [&] { m_frame->RouteCommand(kSystem); });
    EXPECT_EQ(gSettings.ramBuffer, 8192);
    EXPECT_STREQ(gSettings.vipDirectory, "/tmp/vip");
}

} // namespace
} // namespace twrtest
