/*
 * Checks that moving the mouse over a track band of a new project window puts the sample position
 * and amplitude under the pointer into the frame's status bar, with the position written in the
 * project's chosen time unit. It also checks that moving onto the status line at the top of the
 * view, or leaving the window, brings back the idle "Ready" text.
 */
#include "FrameTestSupport.h"

#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "project/TimeUnits.h"
#include "view/CTwr4View.h"
#include "view/ViewGeometry.h"

#include <QStatusBar>

#include <gtest/gtest.h>

using namespace twr;

namespace twrtest {
namespace {

using PointerStatusTest = FrameTest;

TEST_F(PointerStatusTest, TheStatusBarShowsPositionAndAmplitudeUnderTheMouse)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    CTwr4View* view = child->View();
    Project* project = child->Document()->GetProject();
    const Section& band = GetTrack(project, 1)->sections[0];
    // The point lies a third of the way across and a quarter of the way down the first section of
    // track 1, well inside the band, so both conversions have a defined result.
    const QPoint point(band.left + band.width / 3, band.top + band.height / 4);
    // A lambda rather than a stored string, so the text is built again after the unit command has
    // changed what FormatPosition returns.
    const auto expected = [&] {
        return QString("Position: %1   Amplitude: %2")
            .arg(QString::fromStdString(FormatPosition(project, XToSample(band, point.x()))))
            .arg(YToAmplitude(band, point.y()));
    };

    QTest::mouseMove(view, point);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), expected());
    EXPECT_TRUE(m_frame->statusBar()->currentMessage().contains(QString::number(YToAmplitude(band, point.y()))));

    // In the unit chosen for the project.
    m_frame->RouteCommand(CommandId::kUnitsMilliseconds);
    // Moving one pixel aside and back gives the view a fresh move to the same point after the unit
    // change, so the bar is refilled in milliseconds.
    QTest::mouseMove(view, point + QPoint(1, 0));
    QTest::mouseMove(view, point);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), expected());
    EXPECT_TRUE(m_frame->statusBar()->currentMessage().contains(" ms"))
        << m_frame->statusBar()->currentMessage().toStdString();

    // Off the bands (the status line at the top) and outside the window the
    // bar goes back to its idle text.
    QTest::mouseMove(view, QPoint(band.left + 5, 3));
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), "Ready");
    // The pointer goes back over the band first, so the bar shows a reading again before the Leave
    // event.
    QTest::mouseMove(view, point);
    // The Leave event is sent straight to the view to act as the pointer leaving the window.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), "Ready");
}

} // namespace
} // namespace twrtest
