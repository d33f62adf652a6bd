/*
 * Checks that range, cursor, raster, unit and object commands reach a handler and change the
 * project as expected. Run looks each command up in the command table. It sends the command to the
 * window's document when the table names the document class, and to the view otherwise. Most tests
 * set currentRange, redraw the view, run one command and then compare the view with a full redraw.
 * That comparison catches incremental drawing that leaves stale pixels. Dialog commands are
 * answered in advance through AnswerNextDialog, and user messages are read back with Messages().
 */
#include "DialogTestSupport.h"
#include "MouseTestSupport.h"

#include "core/CommandIds.h"
#include "core/SystemLists.h"
#include "edit/ClipEdit.h"
#include "project/CursorList.h"
#include "project/RangeList.h"
#include "view/CommandTable.h"

using namespace twr;

using namespace twrtest;

using namespace CommandId;

namespace {

class ViewCommandWiringTest : public MouseTest {
protected:
    // Runs the command on the class the command table assigns it.
    static bool Run(Window& w, int command)
    {
        const CommandInfo* info = FindCommand(command);
        // A command missing from the table (null info) goes to the view.
        if (info && info->handler == HandlerClass::Document)
            return w.doc->Execute(command);
        return w.view->Execute(command);
    }
};

TEST_F(ViewCommandWiringTest, EveryRangeCursorRasterUnitAndObjectCommandHasItsHandler)
{
    Window& w = OpenSource(1);
    std::vector<int> commands = {kFlipRangeLeft,
                                 kFlipRangeRight,
                                 kRangeAll,
                                 kCursorToBeginning,
                                 kCursorToEnd,
                                 kStepLeft,
                                 kStepRight,
                                 kNewObject,
                                 kCopyObjects,
                                 kCutObjects,
                                 kGroupObjects,
                                 kUngroupObjects,
                                 kInsertObjects,
                                 kLockObjects,
                                 kUnlockObjects,
                                 kHotspot,
                                 kDeleteObjects,
                                 kExtractObjects,
                                 kRangeToBeginning,
                                 kRangeToEnd,
                                 kGetLastRange,
                                 kFixVertically,
                                 kObjectBackgroundColour,
                                 kObjectName,
                                 kCursorManager,
                                 kRangeManager,
                                 kObjectForegroundColour,
                                 kRangeEditor,
                                 kDuplicateObjects,
                                 kSelectObjects,
                                 kSwitchSelection,
                                 kSplitObjects,
                                 kRasterOff,
                                 kRasterOn,
                                 kDrawMode1,
                                 kDrawMode2,
                                 kDrawModeDefine,
                                 kDrawModeSwitch,
                                 kBarDefinitions,
                                 kRasterDefinition,
                                 kObjectEditor};
    // The numbered store and get commands are added as offsets from each family's first id; for
    // example, n = 2 adds kStoreRange1 + 2. This relies on each family's ids being consecutive.
    for (int n = 0; n < 10; ++n) {
        for (const int first : {kStoreRange1, kGetRange1, kStoreCursor1, kGetCursor1})
            commands.push_back(first + n);
    }
    commands.insert(commands.end(), {kStoreRangeOther, kStoreCursorOther, kUnitsSamples, kUnitsMilliseconds,
                                     kUnitsSmpte24, kUnitsSmpte25, kUnitsSmpte30, kUnitsBeats});
    for (const int command : commands) {
        const CommandInfo* info = FindCommand(command);
        // The same routing rule as Run decides which object's IsImplemented is asked.
        const bool onDocument = info && info->handler == HandlerClass::Document;
        EXPECT_TRUE(onDocument ? w.doc->IsImplemented(command) : w.view->IsImplemented(command)) << command;
    }
}

TEST_F(ViewCommandWiringTest, RangeCommandsChangeTheRangeAndDrawOnlyTheChange)
{
    Window& w = OpenSource(2, 100000);
    Project* project = w.Get();
    struct Case {
        int command;
        MarkedRange before;
        SampleIndex start, end;
    };
    // Each case starts from 20000..30000 on a project whose end is 100000. Flip left moves the
    // 10000-wide range to 10000..20000. Starting at 5000, the 25000-wide range does not fit before
    // 0, so it stays unchanged. Step left cannot move a start of 0, so it shortens the end to
    // 29999 instead. Step right at end 100000 moves the start to 20001.
    const Case cases[] = {
        {kRangeAll, {20000, 30000, 100, -100}, 0, 100000},          // Range all
        {kCursorToBeginning, {20000, 30000, 100, -100}, 0, 0},      // cursor to beginning
        {kCursorToEnd, {20000, 30000, 100, -100}, 100000, 100000},  // cursor to end
        {kRangeToBeginning, {20000, 30000, 100, -100}, 0, 30000},   // range to beginning
        {kRangeToEnd, {20000, 30000, 100, -100}, 20000, 100000},    // range to end
        {kFlipRangeLeft, {20000, 30000, 100, -100}, 10000, 20000},  // flip left
        {kFlipRangeLeft, {5000, 30000, 100, -100}, 5000, 30000},    // flip left does not fit
        {kFlipRangeRight, {20000, 30000, 100, -100}, 30000, 40000}, // flip right
        {kStepLeft, {0, 30000, 100, -100}, 0, 29999},               // one sample left
        {kStepRight, {20000, 100000, 100, -100}, 20001, 100000},    // one sample right
    };
    for (const Case& c : cases) {
        project->currentRange = c.before;
        // Redrawing first means the later comparison checks only the command's own partial drawing
        // against a fresh full picture.
        w.view->RedrawWindow();
        ASSERT_TRUE(Run(w, c.command));
        EXPECT_EQ(project->currentRange.start, c.start) << c.command;
        EXPECT_EQ(project->currentRange.end, c.end) << c.command;
        // Every range command also records its result as the last range.
        EXPECT_EQ(project->lastRange, project->currentRange) << c.command;
        EXPECT_TRUE(MatchesFullRedraw(w.view.get())) << c.command;
    }
    project->currentRange = {20000, 30000, 100, -100};
    // The last range differs from the current one, so the check shows kGetLastRange copying it
    // back.
    project->lastRange = {1000, 2000, 100, -100};
    ASSERT_TRUE(Run(w, kGetLastRange)); // Get last Range
    EXPECT_EQ(project->currentRange.start, 1000);
}

TEST_F(ViewCommandWiringTest, StoredCursorsAndRangesAreKeptUnderTheirKeys)
{
    Window& w = OpenSource(1, 100000);
    Project* project = w.Get();
    project->currentRange = {30000, 30000, 100, -100};
    ASSERT_TRUE(Run(w, kStoreCursor3)); // Store Cursor 3
    project->currentRange = {70000, 70000, 100, -100};
    w.view->RedrawWindow();
    // Storing under the same key twice must replace the cursor; a count of 1 and the newer
    // position prove it.
    ASSERT_TRUE(Run(w, kStoreCursor3));
    EXPECT_EQ(project->cursorCount, 1);
    EXPECT_EQ(FindCursorByName(project, "3")->sourceStart, 70000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get())) << "the cursor strip shows the flag";

    project->currentRange = {10000, 10000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, kGetCursor3)); // Get Cursor 3
    EXPECT_EQ(project->currentRange.start, 70000);
    EXPECT_EQ(project->currentRange.end, 70000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));

    // The current range is a cursor (start equals end). Storing it as range 2 is refused with a
    // message and no "F2" entry.
    ASSERT_TRUE(Run(w, kStoreRange2)); // Store Range 2 on a cursor
    EXPECT_THAT(Messages(), testing::ElementsAre("No range marked !"));
    EXPECT_EQ(FindRangeByName(project, "F2"), nullptr);

    project->currentRange = {20000, 40000, 300, -300};
    ASSERT_TRUE(Run(w, kStoreRange2));
    project->currentRange = {50000, 50000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, kGetRange2)); // Get Range 2
    EXPECT_EQ(project->currentRange, (MarkedRange{20000, 40000, 300, -300}));
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
    // An unstored key still counts as handled (true) but leaves the range unchanged.
    ASSERT_TRUE(Run(w, kGetRange3)); // Get Range 3: not stored, nothing happens
    EXPECT_EQ(project->currentRange.start, 20000);
}

TEST_F(ViewCommandWiringTest, OtherNamesComeFromTheNameDialogs)
{
    Window& w = OpenSource(1, 100000);
    Project* project = w.Get();
    project->currentRange = {20000, 40000, 300, -300};
    w.view->RedrawWindow();
    // The callback answers whichever dialog the next command opens.
    AnswerNextDialog([](QDialog* dialog) {
        Enter(dialog, "101", "Chorus");
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, kStoreRangeOther)); // Store Range "Other"
    ASSERT_TRUE(FindRangeByName(project, "Chorus"));
    EXPECT_EQ(FindRangeByName(project, "Chorus")->sourceEnd, 40000);

    // A rejected name dialog must store nothing.
    AnswerNextDialog([](QDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(Run(w, kStoreCursorOther)); // Store Cursor "Other", cancelled
    EXPECT_EQ(project->cursorCount, 0);
    AnswerNextDialog([](QDialog* dialog) {
        Enter(dialog, "101", "Intro");
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, kStoreCursorOther));
    ASSERT_TRUE(FindCursorByName(project, "Intro"));
    EXPECT_EQ(FindCursorByName(project, "Intro")->sourceStart, 20000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

TEST_F(ViewCommandWiringTest, ObjectnameNamesTheSelectedObjects)
{
    Project* source = OpenSource(1).Get();
    Window& w = OpenVirtual(2, 10000);
    Project* project = w.Get();
    PlayListEntry* a = AddObject(project, 0, 1000, 3000, source);
    PlayListEntry* b = AddObject(project, 1, 1000, 3000, source);
    // Only a is selected, so only a gets the name.
    a->flags = kObjectSelected;
    w.view->RedrawWindow();
    AnswerNextDialog([](QDialog* dialog) {
        Enter(dialog, "101", "Verse");
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, kObjectName));
    EXPECT_STREQ(a->name, "Verse");
    EXPECT_STRNE(b->name, "Verse");
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

TEST_F(ViewCommandWiringTest, UnitAndRasterCommandsSetTheProject)
{
    Window& w = OpenSource(1, 100000);
    Project* project = w.Get();
    // Unit and raster commands only set project fields. The unit change also redraws, because
    // labels are written in the unit.
    ASSERT_TRUE(Run(w, kUnitsMilliseconds));
    EXPECT_EQ(project->timeUnit, kUnitMilliseconds);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get())) << "the status line and bars are written in the new unit";
    ASSERT_TRUE(Run(w, kRasterOn));
    EXPECT_EQ(project->rasterOn, 1);
    ASSERT_TRUE(Run(w, kRasterOff));
    EXPECT_EQ(project->rasterOn, 0);
    ASSERT_TRUE(Run(w, kFixVertically));
    EXPECT_EQ(project->verticalFix, 1);
}

TEST_F(ViewCommandWiringTest, ObjectCommandsNeedAVirtualProject)
{
    Window& w = OpenSource(1);
    // Every command below is handled (returns true) on a source project but only reports the
    // message.
    for (const int command : {kNewObject, kCopyObjects, kLockObjects, kDeleteObjects, kSelectObjects, kSplitObjects}) {
        // Cleared per command so ElementsAre sees exactly that command's single message.
        ClearMessages();
        ASSERT_TRUE(Run(w, command));
        EXPECT_THAT(Messages(), testing::ElementsAre("This operation is only available with virtual projects!"))
            << command;
    }
}

TEST_F(ViewCommandWiringTest, ObjectCommandsChangeTheArrangementAndItsPicture)
{
    Project* source = OpenSource(1).Get();
    Window& w = OpenVirtual(2, 10000);
    Project* project = w.Get();
    // a spans 1000..3000 on track 0 and b spans 5000..7000 on track 1, so the range 0..4000
    // selects a only.
    PlayListEntry* a = AddObject(project, 0, 1000, 3000, source);
    PlayListEntry* b = AddObject(project, 1, 5000, 7000, source);
    w.view->RedrawWindow();

    project->currentRange = {0, 4000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, kSelectObjects)); // Select Objects
    EXPECT_TRUE(a->flags & kObjectSelected);
    EXPECT_FALSE(b->flags & kObjectSelected);
    ASSERT_TRUE(Run(w, kLockObjects)); // Lock
    EXPECT_TRUE(a->flags & kObjectLocked);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
    ASSERT_TRUE(Run(w, kUnlockObjects));   // Unlock
    // Switching the selection twice returns it to a alone, ready for the copy.
    ASSERT_TRUE(Run(w, kSwitchSelection)); // Switch Selection
    ASSERT_TRUE(Run(w, kSwitchSelection));
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));

    // Copy into the virtual clip, paste at 8000.
    ASSERT_TRUE(Run(w, kCopyObjects));
    Project* clip = FindClip(1);
    ASSERT_TRUE(clip);
    // The clip length equals a's length: 3000 - 1000 = 2000.
    EXPECT_EQ(clip->length, 2000);
    project->currentRange = {8000, 8000, 100, -100};
    ASSERT_TRUE(Run(w, kInsertObjects)); // Insert Objects
    EXPECT_EQ(GetTrack(project, 0)->objectCount, 2);
    // The pasted object is appended last on track 0, starting at the cursor.
    EXPECT_EQ(static_cast<PlayListEntry*>(LastNode(&GetTrack(project, 0)->objects))->start, 8000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));

    ASSERT_TRUE(Run(w, kSwitchSelection)); // Switch Selection: only b is selected now
    ASSERT_TRUE(Run(w, kDeleteObjects));   // Delete Objects
    // Deleting b empties track 1 and leaves both objects on track 0.
    EXPECT_EQ(GetTrack(project, 0)->objectCount, 2);
    EXPECT_TRUE(GetTrack(project, 1)->objects.IsEmpty());
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ViewCommandWiringTest, NewObjectTakesTheActiveProjectsRange)
{
    Project* source = OpenSource(1).Get();
    Window& w = OpenVirtual(2, 10000);
    Project* project = w.Get();
    // New object takes its length from the active project's range (2000..5000, 3000 samples), not
    // from the window's own project.
    source->currentRange = {2000, 5000, 100, -100};
    gSystemLists->activeProject = source;
    project->currentRange = {1000, 1000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, kNewObject));
    ASSERT_EQ(GetTrack(project, 0)->objectCount, 1);
    const auto* object = static_cast<PlayListEntry*>(FirstNode(&GetTrack(project, 0)->objects));
    // It is placed at the window's cursor 1000 and keeps the 3000 length, so it ends at 4000.
    EXPECT_EQ(object->start, 1000);
    EXPECT_EQ(object->end, 4000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

} // namespace
