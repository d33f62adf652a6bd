/*
 * Edits the current range through the range editor dialog, whose start, length and end groups each
 * have fields in several units: frames, milliseconds, SMPTE and bars. The tests check that every
 * entered field is stored in the project at once, clamped to the range and the project, and
 * rewritten in the other fields. The last suite opens a window on a source project and checks that
 * each stored field redraws the view exactly once and ends matching a full redraw.
 */
#include "DialogTestSupport.h"
#include "MouseTestSupport.h"

#include "dialogs/RangeEditorDialog.h"

#include <QLineEdit>

using namespace twr;

namespace twrtest {
namespace {

class DialogRangeEditorTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // 44100 Hz with the default bar: 4/4, 120 BPM, 96 PPQ.
        m_project = NewProject({.length = 1000000});
        ASSERT_TRUE(m_project);
        // The range is start 100000, end 600000, upper 20000. The start cases keep the end, so
        // each expects a length of 600000 minus its start.
        m_project->currentRange = {100000, 600000, 20000, -20000};
    }

    QString Text(RangeEditorDialog& dialog, const char* name) { return Control<QLineEdit>(&dialog, name)->text(); }

    Project* m_project = nullptr;
};

TEST_F(DialogRangeEditorTest, OpeningShowsStartLengthAndEndInEveryUnit)
{
    m_project->currentRange = {66150, 88200, 100, -100};
    RangeEditorDialog dialog(m_project);

    EXPECT_EQ(Text(dialog, "205"), "66.150");
    // 66150 frames at 44100 Hz is 1500 ms. SMPTE "00:01:12" is 1 s and 12 of 25 frames, the half
    // second rounded down. "000:03:000" is bar 0, beat 3, since a beat at 120 BPM is 22050 frames.
    EXPECT_EQ(Text(dialog, "206"), "1.500 ms");
    EXPECT_EQ(Text(dialog, "207"), "00:01:12");
    EXPECT_EQ(Text(dialog, "211"), "000:03:000");
    EXPECT_EQ(Text(dialog, "213"), "22.050");
    // The length of 22050 frames is 500 ms, and the end of 88200 is 2 s.
    EXPECT_EQ(Text(dialog, "214"), "500 ms");
    EXPECT_EQ(Text(dialog, "217"), "88.200");
    EXPECT_EQ(Text(dialog, "219"), "00:02:00");
}

struct UnitCase {
    const char* startField;
    const char* text;
    SampleIndex frames;
};

class DialogRangeEditorUnits : public DialogRangeEditorTest, public testing::WithParamInterface<UnitCase> {};

TEST_P(DialogRangeEditorUnits, StartTypedInAUnitBecomesTheRangeStart)
{
    const UnitCase& c = GetParam();
    RangeEditorDialog dialog(m_project);
    Enter(&dialog, c.startField, QString::fromLatin1(c.text));

    EXPECT_EQ(m_project->currentRange.start, c.frames);
    EXPECT_EQ(m_project->currentRange.end, 600000);
    EXPECT_EQ(m_project->currentRange.upper, 20000) << "the amplitude window stays";
    EXPECT_EQ(dialog.Start(), c.frames);
    // The start and length groups are rewritten from the new start.
    EXPECT_EQ(Text(dialog, "205").remove('.').toInt(), c.frames);
    EXPECT_EQ(Text(dialog, "213").remove('.').toInt(), 600000 - c.frames);
}

// "2.500 ms" is 2500 ms, or 110250 frames. "1:2:0" is 4 + 2 = 6 beats of 22050 frames, or 132300.
// 48 pulses at 96 per beat make half a beat.
INSTANTIATE_TEST_SUITE_P(AllUnits, DialogRangeEditorUnits,
                         testing::Values(UnitCase{"205", "123.456", 123456}, // every digit counts
                                         UnitCase{"205", "1x2y3", 123}, UnitCase{"206", "1000", 44100}, // milliseconds
                                         UnitCase{"206", "2.500 ms", 110250},
                                         UnitCase{"207", "00:00:01:12", 65268}, // 1480 ms at 25 fps
                                         UnitCase{"207", "01:12", 65268},       // fields from the right
                                         UnitCase{"207", "1;12", 0},            // other characters give 0
                                         UnitCase{"211", "1:2:0", 132300},      // bars and beats from 0
                                         UnitCase{"211", "0:0:48", 11025}),     // half a beat in pulses
                         [](const auto& test) {
                             return CaseName({test.param.startField, test.param.text});
                         });

TEST_F(DialogRangeEditorTest, SmpteFieldsFollowTheProgramWideFrameRate)
{
    // At 30 fps, 15 frames are half a second, which is 22050 frames.
    gSettings.smpteFrameRate = 30;
    RangeEditorDialog dialog(m_project);
    Enter(&dialog, "207", "00:00:00:15");
    EXPECT_EQ(m_project->currentRange.start, 22050);
}

TEST_F(DialogRangeEditorTest, StartIsKeptAtOrBeforeTheEnd)
{
    RangeEditorDialog dialog(m_project);
    // A start past the end is clamped to the end, leaving a length of 0.
    Enter(&dialog, "205", "700000");
    EXPECT_EQ(m_project->currentRange.start, 600000);
    EXPECT_EQ(m_project->currentRange.end, 600000);
    EXPECT_EQ(Text(dialog, "213"), "0");
}

TEST_F(DialogRangeEditorTest, EndIsKeptBetweenStartAndProjectLength)
{
    RangeEditorDialog dialog(m_project);
    // An end before the start is raised to the start.
    Enter(&dialog, "217", "50000");
    EXPECT_EQ(m_project->currentRange.end, 100000);
    EXPECT_EQ(Text(dialog, "213"), "0");

    Enter(&dialog, "218", "60000"); // 60 s = 2646000 frames, past the end
    EXPECT_EQ(m_project->currentRange.end, 1000000);
    EXPECT_EQ(Text(dialog, "213"), "900.000");
    EXPECT_EQ(Text(dialog, "217"), "1.000.000");
}

TEST_F(DialogRangeEditorTest, LengthMovesTheEndAndStopsAtTheProjectEnd)
{
    RangeEditorDialog dialog(m_project);
    // 1000 ms is 44100 frames, added to the start of 100000.
    Enter(&dialog, "214", "1000");
    EXPECT_EQ(m_project->currentRange.start, 100000);
    EXPECT_EQ(m_project->currentRange.end, 144100);
    EXPECT_EQ(Text(dialog, "217"), "144.100");

    // 100 bars are 8820000 frames, so the end stops at the project length of 1000000.
    Enter(&dialog, "216", "100:0:0");
    EXPECT_EQ(m_project->currentRange.end, 1000000);
    EXPECT_EQ(dialog.Length(), 900000);
    EXPECT_EQ(Text(dialog, "213"), "900.000");
}

TEST_F(DialogRangeEditorTest, FieldLeftUnchangedKeepsTheExactPosition)
{
    // 100001 frames is not a whole millisecond: reading "2.267 ms" back
    // would move the start.
    m_project->currentRange = {100001, 600000, 1, -1};
    RangeEditorDialog dialog(m_project);
    // Entering each field's own text unchanged stores nothing new, so the exact frame survives.
    Enter(&dialog, "206", Text(dialog, "206"));
    Enter(&dialog, "211", Text(dialog, "211"));
    EXPECT_EQ(m_project->currentRange.start, 100001);
}

TEST_F(DialogRangeEditorTest, CancelKeepsTheValuesEntered)
{
    RangeEditorDialog dialog(m_project);
    // Each field is stored as it is entered, so reject has nothing to undo.
    Enter(&dialog, "205", "5000");
    dialog.reject();
    EXPECT_EQ(m_project->currentRange.start, 5000);
}

} // namespace
} // namespace twrtest

namespace twrtest {
namespace {

class DialogRangeEditorViewTest : public MouseTest {};

TEST_F(DialogRangeEditorViewTest, EachEditedFieldRedrawsTheViewOnceLikeAFreshDrawing)
{
    // A two-track source of 20000 frames with two sections. The view is redrawn before the
    // snapshot, so the counter and image start from a settled state.
    Window& w = OpenSource(2, 20000);
    Project* project = w.Get();
    project->sectionCount = 2;
    project->currentRange = {2000, 6000, 20000, -20000};
    w.view->RedrawWindow();
    const QImage before = w.view->Image().copy();
    const int drawn = w.view->ChangesDrawn();

    {
        RangeEditorDialog dialog(project);
        Enter(&dialog, "205", "3000"); // start moves right
        EXPECT_EQ(w.view->ChangesDrawn(), drawn + 1) << "the change is shown at once";
        EXPECT_FALSE(w.view->Image() == before);
        Enter(&dialog, "217", "9000"); // end moves right
        // A length of 0 pulls the end back to the start, 3000.
        Enter(&dialog, "213", "0");    // collapses to a cursor
    }
    EXPECT_EQ(project->currentRange.start, 3000);
    EXPECT_EQ(project->currentRange.end, 3000);
    EXPECT_EQ(w.view->ChangesDrawn(), drawn + 3) << "one drawing per stored field";
    EXPECT_TRUE(MatchesFullRedraw(w.view.get()));
}

} // namespace
} // namespace twrtest
