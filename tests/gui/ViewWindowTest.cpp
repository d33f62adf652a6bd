/*
 * Tests a shown view of a real document: layout and drawing when it is shown and resized, the
 * project's links to the view cleared when it closes, zoom and section commands routed through the
 * document and the view, mouse presses on the position bars, and drawing at device pixel ratio
 * two. The fixture makes a two-track document and shows an 800 x 600 view of it. TearDown releases
 * any bar drag, so a drag left by one test cannot reach the next.
 */
#include "ViewTestSupport.h"

#include "core/CommandIds.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/PositionBars.h"
#include "view/ProjectWindows.h"
#include "view/SectionZoom.h"

#include <QTest>

using namespace twr;

using namespace twrtest;
namespace vc = CommandId;

namespace {

class ViewWindowTest : public ViewTest {
protected:
    void TearDown() override
    {
        ReleaseBar();
        ViewTest::TearDown();
    }

    std::unique_ptr<CTwr4Doc> MakeDocument(std::int32_t length = 100000)
    {
        ProjectParams params = ToParams({.length = length, .tracks = 2, .name = "VIEW.RAP"}, TempPath());
        auto doc = std::make_unique<CTwr4Doc>(params);
        // Returns null when the document made no project, so callers can stop with
        // ASSERT_TRUE(doc).
        return doc->GetProject() ? std::move(doc) : nullptr;
    }

    // A shown 800 x 600 view of the document.
    std::unique_ptr<CTwr4View> ShowView(CTwr4Doc* doc)
    {
        auto view = std::make_unique<CTwr4View>(doc);
        view->resize(800, 600);
        view->show();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Reads one pixel of the view's drawn image as a ColourRef, for comparison with the test
    // colours.
    static ColourRef Pixel(const CTwr4View& view, int x, int y) { return FromQRgb(view.Image().pixel(x, y)); }
};

TEST_F(ViewWindowTest, ShowingTheViewLaysOutAndDrawsTheProject)
{
    auto doc = MakeDocument();
    ASSERT_TRUE(doc);
    Project* project = doc->GetProject();
    auto view = ShowView(doc.get());
    EXPECT_EQ(ProjectView(project), view.get());
    EXPECT_EQ(ProjectDrawingContext(project), &view->Dc());
    EXPECT_EQ(view->Image().size(), QSize(800, 600));
    // The first section rectangle leaves a 3-column left margin, 27 rows above and 3 on the right
    // for an 800 x 600 view.
    EXPECT_EQ(view->Rects()[0], (SectionRect{3, 27, 796, 597}));
    const Section& s = GetTrack(project, 1)->sections[0];
    EXPECT_EQ(Pixel(*view, s.left + 10, s.top + 5), kTestBackground);
    EXPECT_EQ(Pixel(*view, 1, 1), kColourWhite);
    EXPECT_EQ(view->windowTitle(), QString::fromUtf8(project->title));
    EXPECT_THAT(Messages(), testing::IsEmpty());

    view->resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Image().size(), QSize(640, 480));
    EXPECT_EQ(s.width, 640 - 4 - 3 - 23);
    EXPECT_EQ(Pixel(*view, s.left + 10, s.top + 5), kTestBackground);

    view.reset();
    // Destroying the view must remove both the widget and its drawing context from the project.
    EXPECT_EQ(ProjectViewWidget(project), nullptr) << "a closed view is no longer the project's";
    EXPECT_EQ(ProjectDrawingContext(project), nullptr);
}

TEST_F(ViewWindowTest, ZoomCommandsRunThroughTheDocumentAndRedrawTheChange)
{
    auto doc = MakeDocument();
    ASSERT_TRUE(doc);
    Project* project = doc->GetProject();
    auto view = ShowView(doc.get());
    for (const int command : ZoomCommandIds())
        EXPECT_TRUE(doc->IsImplemented(command)) << command;
    for (const int command : {vc::kOneSection, vc::kTwoSections, vc::kThreeSections, vc::kSplitRange})
        EXPECT_TRUE(view->IsImplemented(command)) << command;

    const QImage before = view->Image().copy();
    ASSERT_TRUE(doc->Execute(vc::kZoomIn));
    const Section& s = GetTrack(project, 1)->sections[0];
    // Zooming in on the whole 0 .. 100000 keeps the middle half, 25000 .. 75000.
    EXPECT_EQ(s.first, 25000);
    EXPECT_EQ(s.last, 75000);
    EXPECT_EQ(s.drawnFirst, 25000) << "the changed section was redrawn";
    EXPECT_NE(view->Image(), before);

    // The handlers reach the project through the document only.
    view.reset();
    // With the view gone, the document still runs the command and changes the section, so the
    // handlers need no view.
    EXPECT_TRUE(doc->Execute(vc::kShowAll));
    EXPECT_EQ(s.last, 100000);
}

TEST_F(ViewWindowTest, SectionCountAndSplitRangeRepaintTheWindow)
{
    auto doc = MakeDocument();
    ASSERT_TRUE(doc);
    Project* project = doc->GetProject();
    auto view = ShowView(doc.get());
    ASSERT_TRUE(view->Execute(vc::kTwoSections));
    EXPECT_EQ(project->sectionCount, 2);
    const Section& lower = GetTrack(project, 0)->sections[1];
    // The new lower section shows the whole project, and drawnLast shows it was drawn up to the
    // end.
    EXPECT_EQ(lower.last, 100000);
    EXPECT_EQ(lower.drawnLast, 100000);
    EXPECT_EQ(Pixel(*view, lower.left + 10, lower.top + 5), kTestBackground);

    // A range of 40000 .. 60000 is split into three sections. The checks below expect section 1 to
    // begin, and section 2 to end, half the band's column count outside the range.
    project->currentRange = {40000, 60000, 100, -100};
    ASSERT_TRUE(view->Execute(vc::kSplitRange));
    EXPECT_EQ(project->sectionCount, 3);
    const Section* s = GetTrack(project, 1)->sections;
    EXPECT_EQ(s[1].first, 40000 - s[1].width / 2);
    EXPECT_EQ(s[2].last, 60000 + s[2].width / 2);
    EXPECT_EQ(s[2].drawnLast, s[2].last);
    EXPECT_EQ(Pixel(*view, s[2].left + 10, s[2].top + 5), kTestBackground);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ViewWindowTest, PressingThePositionBarsWithTheMouseScrolls)
{
    auto doc = MakeDocument();
    ASSERT_TRUE(doc);
    Project* project = doc->GetProject();
    auto view = ShowView(doc.get());
    Section& s = GetTrack(project, 0)->sections[0];
    s.first = 50000;
    s.last = 75000;
    CopySectionWindow(project, 0);
    // The visible part of the horizontal bar spans columns 389 .. 581.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(700, 588));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(700, 588));
    // The window 50000 .. 75000 moves right by its own length of 25000, and track 1 follows.
    EXPECT_EQ(s.first, 75000);
    EXPECT_EQ(GetTrack(project, 1)->sections[0].first, 75000);

    // After the first click the window is 75000 .. 100000, so the bar's visible part lies at about
    // columns 580 .. 772. This press at 700 lands on it and starts a drag.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(700, 588));
    QTest::mouseMove(view.get(), QPoint(680, 588));
    // Twenty columns left over a 766-column bar is 100000 * 20 / 766 = 2610 samples, giving 72390.
    EXPECT_EQ(s.first, 75000 - 100000 * 20 / 766);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(680, 588));
    EXPECT_FALSE(CurrentBarDrag().dragging);
}

TEST_F(ViewWindowTest, AtDevicePixelRatioTwoTheViewDrawsEveryDevicePixel)
{
    auto doc = MakeDocument();
    ASSERT_TRUE(doc);
    Project* project = doc->GetProject();
    auto view = ShowView(doc.get());
    // Copies taken at ratio 1, before the ratio changes, to compare against.
    const Section atOne = GetTrack(project, 1)->sections[0];
    const Section barAtOne = project->horizontalBars[0];

    // At ratio 2 every layout value is in device pixels and doubles, as do the image and the bars.
    view->SetDevicePixelRatio(2);
    EXPECT_EQ(view->Image().size(), QSize(1600, 1200));
    const Section& s = GetTrack(project, 1)->sections[0];
    EXPECT_EQ(s.left, 2 * atOne.left);
    EXPECT_EQ(s.top, 2 * atOne.top);
    EXPECT_EQ(s.width, 2 * atOne.width) << "a waveform column per device pixel";
    EXPECT_EQ(s.height, 2 * atOne.height);
    EXPECT_EQ(project->horizontalBars[0].width, 2 * barAtOne.width);
    EXPECT_EQ(view->Rects()[0], (SectionRect{6, 54, 1592, 1194}));
    EXPECT_EQ(Pixel(*view, s.left + 10, s.top + 5), kTestBackground);
    EXPECT_EQ(Pixel(*view, s.left + s.width + 2, s.top + 5), kColourWhite);

    // The mouse, in screen pixels, lands on the same spot: a click right of
    // the horizontal bar's visible part scrolls one section.
    Section& first = GetTrack(project, 0)->sections[0];
    first.first = 50000;
    first.last = 75000;
    CopySectionWindow(project, 0);
    // Mouse events stay in screen pixels and the view converts them, so the same point as at ratio
    // 1 hits the same part of the bar.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(700, 588));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(700, 588));
    EXPECT_EQ(first.first, 75000);
    // 700.5 screen pixels times 2 is exactly device column 1401.
    EXPECT_EQ(view->ToDevice(QPointF(700.5, 588)), QPoint(1401, 1176));

    view->resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Image().size(), QSize(1280, 960));
    // A ratio of 0 makes the view use the screen's own ratio again.
    view->SetDevicePixelRatio(0);
    EXPECT_EQ(view->Image().size(), QSize(640, 480)) << "back to the screen's ratio";
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

} // namespace
