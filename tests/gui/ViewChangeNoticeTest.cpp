/*
 * Checks that each command or change notice makes a project view draw its changes exactly once
 * (ChangesDrawn goes up by one) and leaves the same picture a full redraw would draw. The tests
 * cover several cases: a range picked in the range manager, object commands in a virtual project,
 * and sample changes in a source, which must also redraw the virtual projects whose objects play
 * those samples, and only those. PaintRecorder watches the paint events a widget gets, to show
 * that a fade repaints only the columns of its range. The last test closes a view and checks that
 * later notices no longer reach it.
 */
#include "DialogTestSupport.h"
#include "MouseTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "dsp/Operations.h"
#include "edit/SamplePrimitives.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"
#include "view/CommandTable.h"

#include <QListWidget>
#include <QPaintEvent>
#include <QRegion>

using namespace twr;

namespace twrtest {
namespace {

constexpr int kRangeManager = 32924;
constexpr int kSwitchSelection = 32941;
constexpr int kDuplicateObjects = 32939;
constexpr int kInsertObjects = 32814;
constexpr int kCutObjects = 32811;
using CommandId::kFade;
using CommandId::kInvert;
using CommandId::kOneSection;
using CommandId::kSetZero;
using CommandId::kSplitRange;

class ViewChangeNoticeTest : public MouseTest {
protected:
    // Sends the command to the document when the command table lists a document handler for it,
    // and to the view otherwise, including when the table has no entry. Returns whatever Execute
    // reports.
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
    // The copy keeps the picture from before the dialog, so it can be compared with what the view
    // shows while the dialog is still open.
    const QImage before = w.view->Image().copy();
    const int drawn = w.view->ChangesDrawn();

    int drawnWhileOpen = -1;
    bool changedWhileOpen = false;
    // The driver runs while the dialog is modal. It chooses the second entry, "Chorus", and
    // samples the draw count and the picture at that moment, before accepting.
    AnswerNextDialog([&](QDialog* dialog) {
        Control<QListWidget>(dialog, "112")->setCurrentRow(1);
        drawnWhileOpen = w.view->ChangesDrawn();
        changedWhileOpen = !(w.view->Image() == before);
        dialog->accept();
    });
    ASSERT_TRUE(Run(w, kRangeManager));

    // The chosen entry's bounds become the current range, and its last two values come back in the
    // reverse order of AddRangeEntry's arguments.
    EXPECT_EQ(project->currentRange, (MarkedRange{5000, 9000, 400, -400}));
    EXPECT_EQ(drawnWhileOpen, drawn + 1);
    EXPECT_TRUE(changedWhileOpen) << "the view shows the range while the dialog is open";
    // Accepting the dialog adds no further draw to the one made while it was open.
    EXPECT_EQ(w.view->ChangesDrawn(), drawn + 1);
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

TEST_F(ViewChangeNoticeTest, ObjectCommandsDrawOnceAndLeaveWhatAFullRedrawDraws)
{
    Project* source = OpenSource(1).Get();
    Window& w = OpenVirtual(4, 10000);
    Project* project = w.Get();
    // One object is selected on track 0 and another is left unselected on track 2. The range is an
    // empty cursor at 2000, which the insert uses.
    AddObject(project, 0, 1000, 3000, source, 100)->flags = kObjectSelected;
    AddObject(project, 2, 4000, 6000, source, 100);
    project->currentRange = {2000, 2000, 0, 0};
    w.view->RedrawWindow();
    // Switching only inverts marks; duplicating adds objects and renumbers
    // their groups; cutting also fills the clip; inserting changes objects
    // and the range.
    for (const int command : {kSwitchSelection, kSwitchSelection, kDuplicateObjects, kCutObjects, kInsertObjects}) {
        // The commands run one after another on the state each one leaves, so each draw count is
        // measured from the previous command.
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
        // Builds the source's picture data for all its samples, so the arrangement's object can
        // draw its waveform from it.
        BuildProjectGraphic(source, 0, source->length);
        arrangement = &OpenVirtual(4, 10000, {0, 0});
        // Plays source track 0 from 1000 to 5000.
        AddObject(arrangement->Get(), 1, 2000, 6000, source, 1000);
        arrangement->view->RedrawWindow();
        sourceWindow->view->RedrawWindow();
    }

    // Runs the fade operation directly, with no dialog, inside a ProjectChangeScope, so its
    // notices are drawn the way a single command's are.
    bool Fade()
    {
        const ProjectChangeScope command;
        return FindOperationByCommand(kFade)->run(source, {}).changed;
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
    // The object plays source track 0 over 1000..5000. The end of a changed stretch does not
    // count: 0..1000 leaves the arrangement alone, while 900..1001 touches sample 1000 and redraws
    // it. Likewise 4999..6000 reaches sample 4999.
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
        // The source's own view draws each notice once, whether or not the arrangement is touched.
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
        // Silences source samples 1000..4000, rebuilds their picture, and reports a wider stretch
        // together with a new range in the arrangement. The arrangement still draws only once,
        // when the scope closes.
        Clear(GetTrack(source, 0), 1000, 4000);
        BuildProjectGraphic(source, 1000, 4000);
        MarkSamplesChanged(source, TrackBit(0), 1000, 5000);
        Project* project = arrangement->Get();
        const MarkedRange range = project->currentRange;
        project->currentRange = {3000, 4000, 100, -100};
        // MarkRangeChanged is passed the range from before the change, so the columns it covered
        // are drawn again as well.
        MarkRangeChanged(project, range);
    }
    EXPECT_EQ(arrangement->view->ChangesDrawn(), drawn + 1);
    EXPECT_FALSE(arrangement->view->Image() == before) << "the silenced samples are shown";
    EXPECT_TRUE(MatchesFullRedraw(arrangement->view.get()));
    EXPECT_TRUE(MatchesFullRedraw(sourceWindow->view.get()));
}

// Collects what a window paints on the screen.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }

    // Paints what is still pending, then forgets it.
    void Reset()
    {
        Flush();
        painted = {};
    }
    // Paints what is pending and returns everything painted since Reset.
    QRegion Painted()
    {
        Flush();
        return painted;
    }

protected:
    // Adds up the region of every paint event and lets the event through, so the widget still
    // paints as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }

private:
    // Repeats the delivery rounds, so that events posted while earlier ones are handled also
    // arrive before the region is read.
    static void Flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QRegion painted;
};

// The rectangles of a QRegion do not overlap, so the sum of their areas is the region's area.
std::int64_t Area(const QRegion& region)
{
    std::int64_t area = 0;
    for (const QRect& rect : region)
        area += static_cast<std::int64_t>(rect.width()) * rect.height();
    return area;
}

TEST_F(SourceChangeTest, AFadeRepaintsOnlyTheColumnsOfItsRangeAndNoArrangementThatDoesNotPlayThem)
{
    gSettings.fadeStartFactor = 0;
    gSettings.fadeEndFactor = 100;
    // 40000..50000 lies well outside the 1000..5000 the arrangement's object plays.
    source->currentRange = {40000, 50000, 32767, -32768};
    sourceWindow->view->RedrawWindow();
    CTwr4View* view = sourceWindow->view.get();
    PaintRecorder sourcePaints(view);
    PaintRecorder arrangementPaints(arrangement->view.get());
    sourcePaints.Reset();
    arrangementPaints.Reset();
    const int arrangementDrawn = arrangement->view->ChangesDrawn();
    const QImage before = view->Image().copy();

    // The fade as its command runs it once its dialog has closed (a closing
    // dialog repaints the window it leaves).
    ASSERT_TRUE(Fade());

    EXPECT_FALSE(view->Image() == before) << "the faded samples are shown";
    const QRegion painted = sourcePaints.Painted();
    ASSERT_FALSE(painted.isEmpty());
    // Only the columns of the range, on the bands of the tracks.
    const Section& first = GetTrack(source, 0)->sections[0];
    const Section& last = GetTrack(source, 1)->sections[0];
    const double ratio = view->PixelRatio();
    // SampleToX and the section bounds are divided by the pixel ratio to compare them with paint
    // regions in widget coordinates. The span is widened by 5 pixels on each side and reaches 2
    // past the bottom of the last track's band.
    const QRect span(
        QPoint(static_cast<int>((SampleToX(first, 40000) - 5) / ratio), static_cast<int>(first.top / ratio)),
        QPoint(static_cast<int>((SampleToX(first, 50000) + 5) / ratio) + 1,
               static_cast<int>((last.top + last.height + 2) / ratio) + 1));
    EXPECT_TRUE(span.contains(painted.boundingRect()))
        << "painted " << painted.boundingRect().x() << ',' << painted.boundingRect().width() << " of span " << span.x()
        << ',' << span.width();
    // The painted area must stay below a tenth of the view's area.
    EXPECT_LT(Area(painted), static_cast<std::int64_t>(view->width()) * view->height() / 10);
    EXPECT_TRUE(MatchesFullRedraw(view)) << "the picture is what a full redraw draws";
    // The arrangement plays 1000 .. 5000 only.
    EXPECT_EQ(arrangement->view->ChangesDrawn(), arrangementDrawn);
    EXPECT_TRUE(arrangementPaints.Painted().isEmpty());

    // A fade over the samples the object plays redraws the arrangement.
    source->currentRange = {3000, 4000, 32767, -32768};
    ASSERT_TRUE(Fade());
    EXPECT_EQ(arrangement->view->ChangesDrawn(), arrangementDrawn + 1);
    EXPECT_TRUE(MatchesFullRedraw(arrangement->view.get()));
}

TEST_F(SourceChangeTest, ChangedColumnsMatchAFullRedrawAtEveryZoom)
{
    struct Case {
        const char* name;
        bool grid;
        bool split; // three sections: the whole project, then range start and end one sample per column
        SampleIndex start, end;
    };
    const Case cases[] = {
        {"the whole project in one section", false, false, 20000, 20500},
        {"with the grid and its labels", true, false, 30000, 60000},
        {"zoomed in on both ends", false, true, 10000, 10040},
        {"zoomed in with the grid", true, true, 70000, 72000},
        {"up to the end", false, false, 99000, 100000},
        {"from the start", true, true, 0, 300},
    };
    gSettings.fadeStartFactor = 0;
    gSettings.fadeEndFactor = 100;
    CTwr4View* view = sourceWindow->view.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->gridShown = c.grid ? 1 : 0;
        source->currentRange = {c.start, c.end, 32767, -32768};
        if (c.split) {
            // A split changes the sections, so the view is redrawn afterwards to give a fresh
            // baseline.
            ASSERT_TRUE(Run(*sourceWindow, kSplitRange));
        }
        view->RedrawWindow();
        // Invert, fade and set-zero run one after another on the same range. Only the fade opens a
        // dialog, which gets accepted.
        for (const int command : {kInvert, kFade, kSetZero}) {
            SCOPED_TRACE(command);
            const QImage before = view->Image().copy();
            const int drawn = view->ChangesDrawn();
            if (command == kFade)
                AnswerNextDialog([](QDialog* dialog) { dialog->accept(); });
            ASSERT_TRUE(Run(*sourceWindow, command));
            EXPECT_EQ(view->ChangesDrawn(), drawn + 1);
            // Inverting leaves the peaks of a reduced picture as they are.
            if (command != kInvert || c.split) {
                EXPECT_FALSE(view->Image() == before);
            }
            EXPECT_TRUE(MatchesFullRedraw(view));
        }
        // Returns to one section, so the next case starts from the same layout.
        ASSERT_TRUE(Run(*sourceWindow, kOneSection));
        view->RedrawWindow();
    }
}

TEST_F(SourceChangeTest, AClosedViewIsNoLongerDrawn)
{
    const int drawn = sourceWindow->view->ChangesDrawn();
    // Destroys the arrangement's view while its window record remains. A length notice on the
    // source must still draw the source view once and must not reach the destroyed view.
    arrangement->view.reset();
    MarkProjectChanged(source, ProjectChangeFlags::Length);
    EXPECT_EQ(sourceWindow->view->ChangesDrawn(), drawn + 1);
}

} // namespace
} // namespace twrtest
