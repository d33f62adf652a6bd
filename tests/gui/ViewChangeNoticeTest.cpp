#include "DialogTestSupport.h"
#include "MouseTestSupport.h"

#include "core/AppSettings.h"
#include "edit/SamplePrimitives.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"
#include "view/CommandTable.h"

#include <QListWidget>

using namespace twr;

namespace twrtest {
namespace {

constexpr int kRangeManager = 32924;
constexpr int kSwitchSelection = 32941;
constexpr int kDuplicateObjects = 32939;
constexpr int kInsertObjects = 32814;
constexpr int kCutObjects = 32811;

class ViewChangeNoticeTest : public MouseTest {
protected:
    static bool Run(Window& w, int command)
    {
        const CommandInfo* info = FindCommand(command);
        if (info && info->handler == HandlerClass::Document)
            return w.doc->Execute(command);
        return w.view->Execute(command);
    }
};

TEST_F(ViewChangeNoticeTest, ARangeChosenInTheRangeManagerIsDrawnOnceWhileTheDialogIsOpen)
{
    Window& w = OpenSource(2, 100000);
    Project* project = w.Get();
    AddRangeEntry(project, 100, 2000, -300, 300, "Intro");
    AddRangeEntry(project, 5000, 9000, -400, 400, "Chorus");
    project->selectedRange = nullptr;
    project->currentRange = {20000, 30000, 100, -100};
    w.view->RedrawWindow();
    const QImage before = w.view->Image().copy();
    const int drawn = w.view->ChangesDrawn();

    int drawnWhileOpen = -1;
    bool changedWhileOpen = false;
    AnswerNextDialog([&](QDialog* dialog) {
        Control<QListWidget>(dialog, "112")->setCurrentRow(1);
        drawnWhileOpen = w.view->ChangesDrawn();
        changedWhileOpen = !(w.view->Image() == before);
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, kRangeManager));

    EXPECT_EQ(project->currentRange, (MarkedRange{5000, 9000, 400, -400}));
    EXPECT_EQ(drawnWhileOpen, drawn + 1);
    EXPECT_TRUE(changedWhileOpen) << "the view shows the range while the dialog is open";
    EXPECT_EQ(w.view->ChangesDrawn(), drawn + 1);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

TEST_F(ViewChangeNoticeTest, ObjectCommandsDrawOnceAndLeaveWhatAFullRedrawDraws)
{
    Project* source = OpenSource(1).Get();
    Window& w = OpenVirtual(4, 10000);
    Project* project = w.Get();
    AddObject(project, 0, 1000, 3000, source, 100)->flags = kObjectSelected;
    AddObject(project, 2, 4000, 6000, source, 100);
    project->currentRange = {2000, 2000, 0, 0};
    w.view->RedrawWindow();
    // Switching only inverts marks; duplicating adds objects and renumbers
    // their groups; cutting also fills the clip; inserting changes objects
    // and the range.
    for (const int command : {kSwitchSelection, kSwitchSelection, kDuplicateObjects, kCutObjects, kInsertObjects}) {
        SCOPED_TRACE(command);
        const int drawn = w.view->ChangesDrawn();
        ASSERT_TRUE(Run(w, command));
        EXPECT_EQ(w.view->ChangesDrawn(), drawn + 1);
        EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
    }
}

class SourceChangeTest : public ViewChangeNoticeTest {
protected:
    void SetUp() override
    {
        ViewChangeNoticeTest::SetUp();
        gSettings.objectDrawMode1 = 0x01; // the waveform of the objects
        sourceWindow = &OpenSource(2, 100000);
        source = sourceWindow->Get();
        arrangement = &OpenVirtual(4, 10000, {0, 0});
        // Plays source track 0 from 1000 to 5000.
        AddObject(arrangement->Get(), 1, 2000, 6000, source, 1000);
        arrangement->view->RedrawWindow();
        sourceWindow->view->RedrawWindow();
    }

    Window* sourceWindow = nullptr;
    Window* arrangement = nullptr;
    Project* source = nullptr;
};

TEST_F(SourceChangeTest, ChangedSamplesRedrawTheVirtualProjectsThatPlayThem)
{
    struct Case {
        const char* name;
        std::uint32_t tracks;
        SampleIndex start, end;
        bool arrangementDrawn;
    };
    const Case cases[] = {
        {"before the object's window", TrackBit(0), 0, 1000, false},
        {"after it", TrackBit(0), 5000, 9000, false},
        {"another track", TrackBit(1), 1000, 5000, false},
        {"overlapping its start", TrackBit(0), 900, 1001, true},
        {"both tracks", TrackBit(0) | TrackBit(1), 4999, 6000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sourceDrawn = sourceWindow->view->ChangesDrawn();
        const int arrangementDrawn = arrangement->view->ChangesDrawn();
        MarkSamplesChanged(source, c.tracks, c.start, c.end);
        EXPECT_EQ(sourceWindow->view->ChangesDrawn(), sourceDrawn + 1);
        EXPECT_EQ(arrangement->view->ChangesDrawn(), arrangementDrawn + (c.arrangementDrawn ? 1 : 0));
    }
}

TEST_F(SourceChangeTest, TheObjectShowsTheNewSamplesAfterOneRedrawPerCommand)
{
    const QImage before = arrangement->view->Image().copy();
    const int drawn = arrangement->view->ChangesDrawn();
    {
        // One command changes the source and the arrangement's range.
        const ProjectChangeScope command;
        Clear(GetTrack(source, 0), 1000, 4000);
        BuildProjectGraphic(source, 1000, 4000);
        MarkSamplesChanged(source, TrackBit(0), 1000, 5000);
        Project* project = arrangement->Get();
        const MarkedRange range = project->currentRange;
        project->currentRange = {3000, 4000, 100, -100};
        MarkRangeChanged(project, range);
    }
    EXPECT_EQ(arrangement->view->ChangesDrawn(), drawn + 1);
    EXPECT_FALSE(arrangement->view->Image() == before) << "the silenced samples are shown";
    EXPECT_TRUE(MatchesFullRedraw(arrangement->view.get()));
    EXPECT_TRUE(MatchesFullRedraw(sourceWindow->view.get()));
}

TEST_F(SourceChangeTest, AClosedViewIsNoLongerDrawn)
{
    const int drawn = sourceWindow->view->ChangesDrawn();
    arrangement->view.reset();
    MarkProjectChanged(source, ProjectChangeFlags::Length);
    EXPECT_EQ(sourceWindow->view->ChangesDrawn(), drawn + 1);
}

} // namespace
} // namespace twrtest
