/*
 * Checks that each mouse-wheel notch on the view runs the same scroll or zoom as its menu command,
 * and that Ctrl-zoom keeps the spot under the mouse in place. The fixture wraps a two-track
 * project of 100000 samples in a document and shows an 800 x 600 view of it. Its helpers set track
 * 0's window, read any track's window back, and send a synthetic wheel event. AfterCommand runs a
 * command from a start window and then puts that start back, so the wheel can be tried from the
 * same state and the two results compared.
 */
#include "ViewTestSupport.h"

#include "core/CommandIds.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/ViewWheel.h"

#include <QTest>
#include <QWheelEvent>

using namespace twr;
using namespace twrtest;
namespace vc = CommandId;

namespace {

// A section's sample range (first .. last) and amplitude range (upper above lower), compared field
// by field.
struct Window {
    std::int32_t first, last, upper, lower;
    friend bool operator==(const Window&, const Window&) = default;
};

class ViewWheelTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ProjectParams params = ToParams({.length = 100000, .tracks = 2, .name = "WHEEL.RAP"}, TempPath());
        m_doc = std::make_unique<CTwr4Doc>(params);
        ASSERT_NE(m_doc->GetProject(), nullptr);
        m_project = m_doc->GetProject();
        m_view = std::make_unique<CTwr4View>(m_doc.get());
        m_view->resize(800, 600);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void TearDown() override
    {
        m_view.reset();
        m_doc.reset();
        ViewTest::TearDown();
    }

    Section& Band(int track, int section = 0) { return GetTrack(m_project, track)->sections[section]; }

    // Writes the four bounds into track 0's section and then calls CopySectionWindow for that
    // section, so a test starts every track from that window.
    void SetWindow(const Window& w, int section = 0)
    {
        Section& s = Band(0, section);
        s.first = w.first;
        s.last = w.last;
        s.upper = w.upper;
        s.lower = w.lower;
        CopySectionWindow(m_project, section);
    }

    Window WindowOf(int track, int section = 0)
    {
        const Section& s = Band(track, section);
        return {s.first, s.last, s.upper, s.lower};
    }

    // The window the command leaves, starting from `start`.
    Window AfterCommand(const Window& start, int command)
    {
        SetWindow(start);
        m_doc->Execute(command);
        const Window result = WindowOf(0);
        // Restoring the start lets the caller's wheel event begin exactly where the command began.
        SetWindow(start);
        return result;
    }

    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers)
    {
        // Only the vertical angle delta is set (120 per notch), with no pixel delta and no scroll
        // phase. sendEvent delivers the event at once, so its effect can be read as soon as Wheel
        // returns.
        QWheelEvent event(QPointF(at), QPointF(m_view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view.get(), &event);
    }

    std::unique_ptr<CTwr4Doc> m_doc;
    std::unique_ptr<CTwr4View> m_view;
    Project* m_project = nullptr;
};

// Samples 20000 .. 60000 of 100000 and amplitudes of plus or minus 16000 leave room to scroll and
// zoom in every direction.
constexpr Window kStart{20000, 60000, 16000, -16000};

TEST_F(ViewWheelTest, WheelStepsScrollAndZoomAsTheirCommandsDo)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int delta;
        int command;
    };
    const Case cases[] = {
        {Qt::NoModifier, 120, vc::kHalfSectionLeft},
        {Qt::NoModifier, -120, vc::kHalfSectionRight},
        {Qt::ShiftModifier, 120, vc::kHalfSectionUp},
        {Qt::ShiftModifier, -120, vc::kLowerHalf},
        {Qt::ControlModifier, 120, vc::kZoomIn},
        {Qt::ControlModifier, -120, vc::kZoomOut},
        {Qt::ControlModifier | Qt::ShiftModifier, 120, vc::kVerticalZoomIn},
        {Qt::ControlModifier | Qt::ShiftModifier, -120, vc::kVerticalZoomOut},
    };
    // The middle of the first track's band: zooming around it is zooming
    // around the window's centre, as the commands do.
    const Section& band = Band(0);
    const QPoint middle(band.left + band.width / 2, band.top + band.height / 2);
    for (const Case& c : cases) {
        // The second argument is true for a notch towards the user, so the gesture table itself is
        // checked before the wheel is tried.
        EXPECT_EQ(WheelCommand(GestureFor(c.modifiers), c.delta < 0), c.command);
        const Window expected = AfterCommand(kStart, c.command);
        Wheel(middle, c.delta, c.modifiers);
        const Window result = WindowOf(0);
        if (c.command == vc::kVerticalZoomIn || c.command == vc::kVerticalZoomOut) {
            // The band's odd height puts the middle half a row off centre.
            EXPECT_EQ(result.upper - result.lower, expected.upper - expected.lower) << c.command;
            // The allowed slip is one row's worth of amplitude: for a band of 501 rows that is
            // 32000 / 501 = 63.
            EXPECT_NEAR(result.upper, expected.upper, (kStart.upper - kStart.lower) / band.height) << c.command;
            EXPECT_EQ(result.first, expected.first);
        }
        else {
            EXPECT_EQ(result, expected) << c.command;
        }
        EXPECT_EQ(WindowOf(1), result) << "every track follows";
        // Each case starts from kStart again, since the wheel moved the window.
        SetWindow(kStart);
    }
}

TEST_F(ViewWheelTest, CtrlWheelKeepsThePositionUnderTheMouseInPlace)
{
    const Section& band = Band(1);
    struct Case {
        QPoint at;
        int delta;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {{band.left + band.width / 5, band.top + 5}, 120, Qt::ControlModifier},
        {{band.left + band.width - 3, band.top + 5}, 240, Qt::ControlModifier},
        {{band.left + 100, band.top + band.height / 4}, 120, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SetWindow(kStart);
        const bool vertical = c.modifiers.testFlag(Qt::ShiftModifier);
        // The sample or amplitude under the same pixel is read before and after the notch, with
        // the band's new window.
        const std::int32_t before = vertical ? YToAmplitude(band, c.at.y()) : XToSample(band, c.at.x());
        Wheel(c.at, c.delta, c.modifiers);
        const std::int32_t after = vertical ? YToAmplitude(band, c.at.y()) : XToSample(band, c.at.x());
        const Window w = WindowOf(1);
        const std::int32_t onePixel =
            vertical ? (w.upper - w.lower) / band.height + 1 : (w.last - w.first) / band.width + 1;
        EXPECT_NEAR(after, before, onePixel) << c.at.x() << "," << c.at.y();
    }
    // Zooming out near the start keeps the window inside the project with the
    // length the command gives it.
    const Window nearStart{1000, 41000, 16000, -16000};
    // The window 1000 .. 41000 is 40000 samples long. Zoomed out around its right edge it would
    // start before sample 0, so the wheel must clamp first to 0 while keeping the length the plain
    // command gives.
    const Window expected = AfterCommand(nearStart, vc::kZoomOut);
    SetWindow(nearStart);
    Wheel({band.left + band.width - 1, band.top + 5}, -120, Qt::ControlModifier);
    EXPECT_EQ(WindowOf(0).first, 0);
    EXPECT_EQ(WindowOf(0).last, expected.last - expected.first);
}

TEST_F(ViewWheelTest, TheSectionUnderTheMouseBecomesActiveAndScrolls)
{
    // Two zoom-ins leave room to scroll right before the view is split into two sections.
    m_doc->Execute(vc::kZoomIn);
    m_doc->Execute(vc::kZoomIn);
    m_view->Execute(vc::kTwoSections);
    QCoreApplication::processEvents();
    const Window first = WindowOf(0, 0);
    const Window second = WindowOf(0, 1);
    const Section& lower = Band(1, 1);
    // A notch away from zero over the lower section runs a half-section scroll right on section 1
    // only, moving its first sample by half its span.
    Wheel({lower.left + 10, lower.top + 10}, -120, Qt::NoModifier);
    EXPECT_EQ(m_project->activeSection, 1);
    EXPECT_EQ(WindowOf(0, 0), first);
    EXPECT_EQ(WindowOf(0, 1).first, second.first + (second.last - second.first) / 2);
    // Half a notch does nothing until the other half follows.
    Wheel({lower.left + 10, lower.top + 10}, -60, Qt::NoModifier);
    EXPECT_EQ(WindowOf(0, 1).first, second.first + (second.last - second.first) / 2);
    Wheel({lower.left + 10, lower.top + 10}, -60, Qt::NoModifier);
    EXPECT_EQ(WindowOf(0, 1).first, second.first + (second.last - second.first));
}

} // namespace
