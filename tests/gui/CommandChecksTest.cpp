/*
 * Checks the check marks of the main window's command actions: toggles carry plain marks, and each
 * choice group is an exclusive action group. The marks follow changes made by triggering an
 * action, by routed commands, and by editing the project or settings and calling
 * UpdateCommandStates. They also follow switching windows and a state callback set on the view.
 * Checked reports which ids of a group are marked, and fails on any that cannot carry a mark. Menu
 * 2, shown without a project window, keeps its own marked items.
 */
#include "FrameTestSupport.h"

#include "core/CommandIds.h"
#include "view/CTwr4View.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

class CommandChecksTest : public FrameTest {
protected:
    QAction* Action(int id) const { return m_frame->CommandAction(id); }

    // The checked commands among `ids`, in their order.
    std::vector<int> Checked(std::initializer_list<int> ids) const
    {
        std::vector<int> checked;
        for (const int id : ids) {
            // An id that cannot be checked fails here yet is still read, so one wrong action shows
            // up alongside the rest.
            EXPECT_TRUE(Action(id)->isCheckable()) << id;
            if (Action(id)->isChecked())
                checked.push_back(id);
        }
        return checked;
    }
};

constexpr std::initializer_list<int> kSections = {kOneSection, kTwoSections, kThreeSections};
constexpr std::initializer_list<int> kUnits = {kUnitsSamples, kUnitsMilliseconds, kUnitsSmpte24,
                                               kUnitsSmpte25, kUnitsSmpte30,      kUnitsBeats};
constexpr std::initializer_list<int> kRaster = {kRasterOn, kRasterOff};
constexpr std::initializer_list<int> kDrawModes = {kDrawMode1, kDrawMode2};
constexpr std::initializer_list<int> kGridStyles = {kGridLine, kGridDashes, kGridDots, kGridDashDotDot, kGridDashDot};
// The toggles stand alone, outside any action group, unlike the choice lists above.
constexpr std::initializer_list<int> kToggles = {kFixVertically, kGrid, kToggleToolbar, kToggleStatusbar};

TEST_F(CommandChecksTest, TogglesCarryCheckMarksAndChoicesRadioMarks)
{
    // A project window is opened first; without one, the project's choices carry no mark, as the
    // last test shows.
    ASSERT_NE(NewProjectWindow(), nullptr);
    for (const int id : kToggles) {
        EXPECT_TRUE(Action(id)->isCheckable()) << id;
        EXPECT_EQ(Action(id)->actionGroup(), nullptr) << id;
    }
    for (const auto& choices : {kSections, kUnits, kRaster, kDrawModes, kGridStyles}) {
        for (const int id : choices) {
            EXPECT_TRUE(Action(id)->isCheckable()) << id;
            ASSERT_NE(Action(id)->actionGroup(), nullptr) << id;
            EXPECT_TRUE(Action(id)->actionGroup()->isExclusive()) << id;
        }
    }
    // Plain commands show no mark.
    for (const int id : {kZoomIn, kCascade, kRangeAll, kRasterDefinition})
        EXPECT_FALSE(Action(id)->isCheckable()) << id;
}

TEST_F(CommandChecksTest, MarksFollowTheCommandsThatChangeTheirState)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    // A new window starts with one section, samples, the raster off and both bars shown.
    EXPECT_EQ(Checked(kSections), std::vector<int>{kOneSection});
    EXPECT_EQ(Checked(kUnits), std::vector<int>{kUnitsSamples});
    EXPECT_EQ(Checked(kRaster), std::vector<int>{kRasterOff});
    EXPECT_EQ(Checked(kToggles), (std::vector<int>{kToggleToolbar, kToggleStatusbar}));

    struct Step {
        int command;
        std::initializer_list<int> group;
        std::vector<int> checked;
    };
    // Each step gives a command, the group to read afterwards and the ids marked in it. The
    // draw-mode switch from mode 2 goes back to mode 1, and Fix vertically, run twice, turns on
    // then off.
    const Step steps[] = {
        {kTwoSections, kSections, {kTwoSections}},
        {kThreeSections, kSections, {kThreeSections}},
        {kUnitsMilliseconds, kUnits, {kUnitsMilliseconds}},
        {kUnitsSmpte25, kUnits, {kUnitsSmpte25}},
        {kRasterOn, kRaster, {kRasterOn}},
        {kRasterOff, kRaster, {kRasterOff}},
        {kDrawMode2, kDrawModes, {kDrawMode2}},
        {kDrawModeSwitch, kDrawModes, {kDrawMode1}},
        {kFixVertically, kToggles, {kFixVertically, kToggleToolbar, kToggleStatusbar}},
        {kFixVertically, kToggles, {kToggleToolbar, kToggleStatusbar}},
        {kToggleToolbar, kToggles, {kToggleStatusbar}},
        {kToggleStatusbar, kToggles, {}},
    };
    for (const Step& step : steps) {
        // Through the action, as a menu click or key sends it.
        Action(step.command)->trigger();
        EXPECT_EQ(Checked(step.group), step.checked) << step.command;
    }
    // The raster buttons on the toolbar show the choice too.
    m_frame->RouteCommand(kToggleToolbar);
    m_frame->RouteCommand(kRasterOn);
    auto* on = qobject_cast<QToolButton*>(m_frame->TopToolBar()->widgetForAction(Action(kRasterOn)));
    auto* off = qobject_cast<QToolButton*>(m_frame->TopToolBar()->widgetForAction(Action(kRasterOff)));
    ASSERT_TRUE(on && off);
    EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(off->isChecked());
}

TEST_F(CommandChecksTest, StatesReadWhileUpdatingShowChangesMadeElsewhere)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    Project* project = child->Document()->GetProject();
    // The grid has no command of its own yet; its flag and style still show.
    project->gridShown = 1;
    const std::int32_t gridStyle = gSettings.gridStyle;
    gSettings.gridStyle = 2;
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(Action(kGrid)->isChecked());
    EXPECT_EQ(Checked(kGridStyles), std::vector<int>{kGridDots});
    // The global setting is restored so later code sees the old style.
    gSettings.gridStyle = gridStyle;

    // Each window shows its own project's state when it becomes active.
    CChildFrame* second = NewProjectWindow();
    ASSERT_NE(second, nullptr);
    m_frame->RouteCommand(kThreeSections);
    EXPECT_EQ(Checked(kSections), std::vector<int>{kThreeSections});
    // Activating the first window shows its one section again without an explicit update.
    m_frame->MdiArea()->setActiveSubWindow(child);
    EXPECT_EQ(Checked(kSections), std::vector<int>{kOneSection});
    EXPECT_TRUE(Action(kGrid)->isChecked());

    // A command that gains a state later shows it with one query.
    bool looping = true;
    // The callback reads looping by reference, so each update shows its current value.
    m_frame->ActiveView()->SetCheckState(kPlayLoop, CheckStyle::Check, [&looping] { return looping; });
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(Action(kPlayLoop)->isChecked());
    looping = false;
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(Action(kPlayLoop)->isChecked());
}

TEST_F(CommandChecksTest, MenuTwoMarksItsOwnToggleItems)
{
    // No project window: the items of menu 2 with texts of their own carry
    // the marks, and the project's choices show none.
    QAction* toolbarItem = m_frame->NoProjectMenu(1)->actions().at(0);
    ASSERT_EQ(toolbarItem->data().toInt(), kToggleToolbar);
    EXPECT_TRUE(toolbarItem->isCheckable());
    EXPECT_TRUE(toolbarItem->isChecked());
    toolbarItem->trigger();
    EXPECT_TRUE(m_frame->TopToolBar()->isHidden());
    EXPECT_FALSE(toolbarItem->isChecked());
    EXPECT_FALSE(Action(kUnitsSamples)->isCheckable());
}

} // namespace
} // namespace twrtest
