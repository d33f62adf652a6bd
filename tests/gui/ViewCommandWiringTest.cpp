#include "DialogTestSupport.h"
#include "MouseTestSupport.h"

#include "core/SystemLists.h"
#include "project/CursorList.h"
#include "project/RangeList.h"
#include "view/CommandTable.h"

using namespace twrtest;

namespace {

class ViewCommandWiringTest : public MouseTest {
protected:
    // Runs the command on the class the command table assigns it.
    static bool Run(Window& w, int command)
    {
        const CommandInfo* info = FindCommand(command);
        if (info && info->handler == HandlerClass::Document)
            return w.doc->Execute(command);
        return w.view->Execute(command);
    }
};

TEST_F(ViewCommandWiringTest, EveryRangeCursorRasterUnitAndObjectCommandHasItsHandler)
{
    Window& w = OpenSource(1);
    std::vector<int> commands = {32779, 32780, 32781, 32782, 32783, 32784, 32785, 32809, 32810, 32811, 32812,
                                 32813, 32814, 32815, 32817, 32818, 32819, 32864, 32874, 32875, 32876, 32881,
                                 32910, 32911, 32923, 32924, 32933, 32937, 32939, 32940, 32941, 32942, 32944,
                                 32945, 32946, 32947, 32948, 32949, 32961, 32966, 32973};
    for (int id = 32820; id <= 32862; ++id) {
        if (id != 32841)
            commands.push_back(id);
    }
    for (int id = 32884; id <= 32889; ++id)
        commands.push_back(id);
    for (const int command : commands) {
        const CommandInfo* info = FindCommand(command);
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
    const Case cases[] = {
        {32781, {20000, 30000, 100, -100}, 0, 100000},      // Range all
        {32782, {20000, 30000, 100, -100}, 0, 0},           // cursor to beginning
        {32783, {20000, 30000, 100, -100}, 100000, 100000}, // cursor to end
        {32874, {20000, 30000, 100, -100}, 0, 30000},       // range to beginning
        {32875, {20000, 30000, 100, -100}, 20000, 100000},  // range to end
        {32779, {20000, 30000, 100, -100}, 10000, 20000},   // flip left
        {32779, {5000, 30000, 100, -100}, 5000, 30000},     // flip left does not fit
        {32780, {20000, 30000, 100, -100}, 30000, 40000},   // flip right
        {32784, {0, 30000, 100, -100}, 0, 29999},           // one sample left
        {32785, {20000, 100000, 100, -100}, 20001, 100000}, // one sample right
    };
    for (const Case& c : cases) {
        project->currentRange = c.before;
        w.view->RedrawWindow();
        ASSERT_TRUE(Run(w, c.command));
        EXPECT_EQ(project->currentRange.start, c.start) << c.command;
        EXPECT_EQ(project->currentRange.end, c.end) << c.command;
        EXPECT_EQ(project->lastRange, project->currentRange) << c.command;
        EXPECT_TRUE(MatchesFullRedraw(w.view.get())) << c.command;
    }
    project->currentRange = {20000, 30000, 100, -100};
    project->lastRange = {1000, 2000, 100, -100};
    ASSERT_TRUE(Run(w, 32876)); // Get last Range
    EXPECT_EQ(project->currentRange.start, 1000);
}

TEST_F(ViewCommandWiringTest, StoredCursorsAndRangesAreKeptUnderTheirKeys)
{
    Window& w = OpenSource(1, 100000);
    Project* project = w.Get();
    project->currentRange = {30000, 30000, 100, -100};
    ASSERT_TRUE(Run(w, 32845)); // Store Cursor 3
    project->currentRange = {70000, 70000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, 32845));
    EXPECT_EQ(project->cursorCount, 1);
    EXPECT_EQ(FindCursorByName(project, "3")->sourceStart, 70000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get())) << "the cursor strip shows the flag";

    project->currentRange = {10000, 10000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, 32855)); // Get Cursor 3
    EXPECT_EQ(project->currentRange.start, 70000);
    EXPECT_EQ(project->currentRange.end, 70000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));

    ASSERT_TRUE(Run(w, 32821)); // Store Range 2 on a cursor
    EXPECT_THAT(Messages(), testing::ElementsAre("No range marked !"));
    EXPECT_EQ(FindRangeByName(project, "F2"), nullptr);

    project->currentRange = {20000, 40000, 300, -300};
    ASSERT_TRUE(Run(w, 32821));
    project->currentRange = {50000, 50000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, 32832)); // Get Range 2
    EXPECT_EQ(project->currentRange, (MarkedRange{20000, 40000, 300, -300}));
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
    ASSERT_TRUE(Run(w, 32833)); // Get Range 3: not stored, nothing happens
    EXPECT_EQ(project->currentRange.start, 20000);
}

TEST_F(ViewCommandWiringTest, OtherNamesComeFromTheNameDialogs)
{
    Window& w = OpenSource(1, 100000);
    Project* project = w.Get();
    project->currentRange = {20000, 40000, 300, -300};
    w.view->RedrawWindow();
    AnswerNextDialog([](QDialog* dialog) {
        Enter(dialog, "101", "Chorus");
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, 32830)); // Store Range "Other"
    ASSERT_TRUE(FindRangeByName(project, "Chorus"));
    EXPECT_EQ(FindRangeByName(project, "Chorus")->sourceEnd, 40000);

    AnswerNextDialog([](QDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(Run(w, 32842)); // Store Cursor "Other", cancelled
    EXPECT_EQ(project->cursorCount, 0);
    AnswerNextDialog([](QDialog* dialog) {
        Enter(dialog, "101", "Intro");
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, 32842));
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
    a->flags = kObjectSelected;
    w.view->RedrawWindow();
    AnswerNextDialog([](QDialog* dialog) {
        Enter(dialog, "101", "Verse");
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, 32911));
    EXPECT_STREQ(a->name, "Verse");
    EXPECT_STRNE(b->name, "Verse");
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

TEST_F(ViewCommandWiringTest, UnitAndRasterCommandsSetTheProject)
{
    Window& w = OpenSource(1, 100000);
    Project* project = w.Get();
    ASSERT_TRUE(Run(w, 32885));
    EXPECT_EQ(project->timeUnit, kUnitMilliseconds);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get())) << "the status line and bars are written in the new unit";
    ASSERT_TRUE(Run(w, 32945));
    EXPECT_EQ(project->rasterOn, 1);
    ASSERT_TRUE(Run(w, 32944));
    EXPECT_EQ(project->rasterOn, 0);
    ASSERT_TRUE(Run(w, 32881));
    EXPECT_EQ(project->verticalFix, 1);
}

TEST_F(ViewCommandWiringTest, ObjectCommandsNeedAVirtualProject)
{
    Window& w = OpenSource(1);
    for (const int command : {32809, 32810, 32815, 32819, 32940, 32942}) {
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
    PlayListEntry* a = AddObject(project, 0, 1000, 3000, source);
    PlayListEntry* b = AddObject(project, 1, 5000, 7000, source);
    w.view->RedrawWindow();

    project->currentRange = {0, 4000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, 32940)); // Select Objects
    EXPECT_TRUE(a->flags & kObjectSelected);
    EXPECT_FALSE(b->flags & kObjectSelected);
    ASSERT_TRUE(Run(w, 32815)); // Lock
    EXPECT_TRUE(a->flags & kObjectLocked);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
    ASSERT_TRUE(Run(w, 32817)); // Unlock
    ASSERT_TRUE(Run(w, 32941)); // Switch Selection
    ASSERT_TRUE(Run(w, 32941));
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));

    // Copy into the virtual clip, paste at 8000.
    ASSERT_TRUE(Run(w, 32810));
    Project* clip = FindVirtualClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->length, 2000);
    project->currentRange = {8000, 8000, 100, -100};
    ASSERT_TRUE(Run(w, 32814)); // Insert Objects
    EXPECT_EQ(GetTrack(project, 0)->objectCount, 2);
    EXPECT_EQ(static_cast<PlayListEntry*>(LastNode(&GetTrack(project, 0)->objects))->start, 8000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));

    ASSERT_TRUE(Run(w, 32941)); // Switch Selection: only b is selected now
    ASSERT_TRUE(Run(w, 32819)); // Delete Objects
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
    source->currentRange = {2000, 5000, 100, -100};
    gSystemLists->activeProject = source;
    project->currentRange = {1000, 1000, 100, -100};
    w.view->RedrawWindow();
    ASSERT_TRUE(Run(w, 32809));
    ASSERT_EQ(GetTrack(project, 0)->objectCount, 1);
    const auto* object = static_cast<PlayListEntry*>(FirstNode(&GetTrack(project, 0)->objects));
    EXPECT_EQ(object->start, 1000);
    EXPECT_EQ(object->end, 4000);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

} // namespace
