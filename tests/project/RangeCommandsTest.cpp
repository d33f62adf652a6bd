/*
 * Tests range commands on a 1000-sample project. Each command moves the bounds of the current
 * range as the table shows and keeps the amplitude bounds. The new range is also stored as the
 * last range, and the returned change holds the old one. Commands do nothing while the mouse is
 * marking or when the project has no samples.
 */
#include "TestSupport.h"

#include "project/RangeCommands.h"

using namespace twr;

namespace twrtest {
namespace {

TEST(RangeCommandsTest, EachCommandMovesTheBoundsAsTheTableSays)
{
    struct Case {
        RangeCommand command;
        MarkedRange before;
        SampleIndex start, end;
    };
    // FlipLeft and FlipRight move the range by its own width, and leave it unchanged if the move
    // would pass 0 or 1000. For example, {100, 250} would reach -50, and {700, 900} would reach
    // 1100. StepLeft moves the end one sample left, and StepRight moves the start one sample
    // right.
    const Case cases[] = {
        {RangeCommand::All, {300, 400, 5, -5}, 0, 1000},
        {RangeCommand::CursorToBeginning, {300, 400, 5, -5}, 0, 0},
        {RangeCommand::CursorToEnd, {300, 400, 5, -5}, 1000, 1000},
        {RangeCommand::RangeToBeginning, {300, 400, 5, -5}, 0, 400},
        {RangeCommand::RangeToEnd, {300, 400, 5, -5}, 300, 1000},
        {RangeCommand::FlipLeft, {300, 400, 5, -5}, 200, 300},
        {RangeCommand::FlipLeft, {100, 250, 5, -5}, 100, 250},
        {RangeCommand::FlipLeft, {150, 300, 5, -5}, 0, 150},
        {RangeCommand::FlipRight, {300, 400, 5, -5}, 400, 500},
        {RangeCommand::FlipRight, {700, 900, 5, -5}, 700, 900},
        {RangeCommand::FlipRight, {600, 800, 5, -5}, 800, 1000},
        {RangeCommand::StepLeft, {0, 400, 5, -5}, 0, 399},
        {RangeCommand::StepRight, {300, 1000, 5, -5}, 301, 1000},
    };
    // A bare Project with only a length is enough. The commands read just the length and the
    // ranges.
    Project project{};
    project.length = 1000;
    for (const Case& c : cases) {
        project.currentRange = c.before;
        const RangeChange change = ApplyRangeCommand(&project, c.command, RangeMarking{});
        EXPECT_EQ(project.currentRange, (MarkedRange{c.start, c.end, 5, -5})) << static_cast<int>(c.command);
        EXPECT_EQ(project.lastRange, project.currentRange);
        EXPECT_EQ(change.before, c.before);
    }
}

TEST(RangeCommandsTest, CommandsWaitForTheMouseAndNeedSamples)
{
    Project project{};
    project.length = 1000;
    project.currentRange = {300, 400, 5, -5};
    RangeMarking marking;
    marking.marking = true;
    // While marking is true the command is refused, and no change is reported.
    EXPECT_FALSE(ApplyRangeCommand(&project, RangeCommand::All, marking).Changed());
    project.length = 0;
    EXPECT_FALSE(ApplyRangeCommand(&project, RangeCommand::All, RangeMarking{}).Changed());
    EXPECT_EQ(project.currentRange, (MarkedRange{300, 400, 5, -5}));
    // Neither refused command touched the current range or set a last range.
    EXPECT_EQ(project.lastRange, MarkedRange{});
}

TEST(RangeCommandsTest, LastRangeAndVerticalFix)
{
    Project project{};
    project.currentRange = {1, 2, 3, 4};
    project.lastRange = {5, 6, 7, 8};
    // RecallLastRange copies lastRange into currentRange, all four bounds, and reports a change.
    EXPECT_TRUE(RecallLastRange(&project).Changed());
    EXPECT_EQ(project.currentRange, (MarkedRange{5, 6, 7, 8}));
    ToggleVerticalFix(&project);
    EXPECT_EQ(project.verticalFix, 1);
    ToggleVerticalFix(&project);
    EXPECT_EQ(project.verticalFix, 0);
}

} // namespace
} // namespace twrtest
