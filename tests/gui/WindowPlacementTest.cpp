/*
 * Checks that project windows in the main frame's MDI area open and cascade inside the visible
 * viewport, with every track band still large enough to draw. It also checks that the area scrolls
 * to a window moved past its edge, and tests the pure functions NewWindowGeometry and
 * CascadeGeometries on fixed workspace sizes. The fixture tests build windows with FrameTest's
 * m_frame and NewProjectWindow. They call Flush after each resize, move or command so that layout
 * has settled before any geometry is read.
 */
#include "FrameTestSupport.h"

#include "app/WindowPlacement.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "view/CTwr4View.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace twr;

namespace twrtest {
namespace {

using WindowPlacementTest = FrameTest;

// The rectangle starts at the origin so it can be compared directly with child geometries, which
// these checks treat as viewport coordinates.
QRect Workspace(CMainFrame* frame)
{
    return QRect(QPoint(0, 0), frame->MdiArea()->viewport()->size());
}

// Every band of every track lies inside the view and is tall and wide enough
// to show a waveform.
void ExpectTracksShown(CChildFrame* child)
{
    CTwr4View* view = child->View();
    Project* project = child->Document()->GetProject();
    // A failed ASSERT here returns only from this helper, but it still fails the calling test.
    ASSERT_GT(project->trackCount, 0);
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        // Only the first section of each track is measured. It must be at least 20 pixels tall and
        // 100 wide, and its bottom edge must not pass the view's height.
        const Section& band = GetTrack(project, t)->sections[0];
        EXPECT_GE(band.height, 20) << "track " << t;
        EXPECT_GE(band.width, 100) << "track " << t;
        EXPECT_LE(band.top + band.height, view->height()) << "track " << t;
    }
}

TEST_F(WindowPlacementTest, NewWindowsOpenInsideTheVisibleWorkspace)
{
    // Enough windows to run out of room for the step down and right, in a
    // main window smaller than the screen.
    m_frame->resize(700, 520);
    // The resize must settle before the first window is placed, or placement would use the old
    // workspace size.
    Flush();
    for (int i = 0; i < 8; ++i) {
        CChildFrame* child = NewProjectWindow();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(Workspace(m_frame).contains(child->geometry())) << i;
        ExpectTracksShown(child);
    }
    // The second window does not hide the first one's title bar.
    const auto windows = m_frame->MdiArea()->subWindowList();
    // Distinct top-left corners mean the second window is offset from the first, so the first
    // title bar stays visible.
    EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());
}

TEST_F(WindowPlacementTest, CascadeKeepsEveryWindowLargeEnoughToShowItsTracks)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(NewProjectWindow(), nullptr);
    // Maximizing one window first shows that the cascade command also takes windows out of the
    // maximized state.
    m_frame->ActiveChild()->showMaximized();
    Flush();
    m_frame->RouteCommand(CommandId::kCascade);
    Flush();
    // Five distinct corners for five windows means no two cascaded windows share a top-left
    // position.
    std::set<std::pair<int, int>> corners;
    for (CChildFrame* child : m_frame->ChildFrames()) {
        EXPECT_FALSE(child->isMaximized());
        EXPECT_TRUE(Workspace(m_frame).contains(child->geometry()));
        // Each cascaded window keeps at least half of the workspace height.
        EXPECT_GE(child->height(), Workspace(m_frame).height() / 2);
        corners.emplace(child->x(), child->y());
        ExpectTracksShown(child);
    }
    EXPECT_EQ(corners.size(), 5u) << "each window's title bar stays visible";
    // The active window stays on top, at the end of the stack.
    EXPECT_EQ(m_frame->MdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), m_frame->ActiveChild());
}

TEST_F(WindowPlacementTest, TheWorkspaceScrollsToAWindowBeyondItsEdge)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    QScrollBar* horizontal = m_frame->MdiArea()->horizontalScrollBar();
    EXPECT_FALSE(horizontal->isVisible());
    // Only 50 pixels of the window stay inside the viewport, so the area needs a horizontal scroll
    // bar.
    child->move(Workspace(m_frame).width() - 50, 10);
    Flush();
    ASSERT_TRUE(horizontal->isVisible());
    // After scrolling fully right, the window's right edge must fall within the viewport width.
    horizontal->setValue(horizontal->maximum());
    Flush();
    EXPECT_LE(child->geometry().right(), m_frame->MdiArea()->viewport()->width());
}

TEST(WindowPlacement, StacksStartAgainBeforeLeavingTheWorkspace)
{
    struct Case {
        QSize workspace;
        int windows;
    };
    // The cases cover no windows, more windows than fit a step diagonal, and a 30 by 20 workspace
    // smaller than any offset. The 24 passed below is the step size.
    const Case cases[] = {{{1000, 600}, 0}, {{1000, 600}, 3}, {{1000, 600}, 40}, {{400, 300}, 7}, {{30, 20}, 2}};
    for (const Case& c : cases) {
        const QRect area(QPoint(0, 0), c.workspace);
        EXPECT_TRUE(area.contains(NewWindowGeometry(c.workspace, c.windows, 24))) << c.windows;
        const std::vector<QRect> cascade = CascadeGeometries(c.workspace, c.windows, 24);
        ASSERT_EQ(cascade.size(), static_cast<std::size_t>(c.windows));
        for (const QRect& frame : cascade) {
            EXPECT_TRUE(area.contains(frame)) << c.windows;
            // For 1000 by 600 the bound is 600 * 2 / 3 - 24 = 376 pixels.
            EXPECT_GE(frame.height(), c.workspace.height() * 2 / 3 - 24) << c.windows;
        }
    }
    // The window with index 2 sits two steps in: 2 * 24 = 48 on each axis.
    EXPECT_EQ(NewWindowGeometry({1000, 600}, 2, 24).topLeft(), QPoint(48, 48));
    // The third cascade frame starts at 48,48 and reaches the workspace corner: 1000 - 48 = 952
    // wide, 600 - 48 = 552 tall.
    EXPECT_EQ(CascadeGeometries({1000, 600}, 3, 24)[2], QRect(48, 48, 952, 552));
}

} // namespace
} // namespace twrtest
