/*
 * Checks the project view geometry. It covers how LayoutSections splits a client area into section
 * rectangles by section count and project kind, and how each track's band and the scroll bars are
 * cut from those rectangles. It also covers the sample and amplitude conversions of a Section, hit
 * testing by point, and copying of section windows and active flags. LayoutSections must run
 * before band positions or hit tests are read, and changing sectionCount afterwards changes what
 * the hit tests see.
 */
#include "ViewTestSupport.h"

#include "view/ViewGeometry.h"

using namespace twr;

using namespace twrtest;

namespace {

class ViewGeometryTest : public ViewTest {};

struct LayoutCase {
    int sections;
    ProjectKind kind;
    // Only the first `sections` entries are compared; the rest stay zero.
    SectionRect rects[3]; // of the shown sections
};

TEST_F(ViewGeometryTest, SectionRectanglesFollowTheSectionCountAndKind)
{
    // Client area 800 x 600: base 3, 17, 796, 597; hmid 307, wmid 399.
    const LayoutCase cases[] = {
        {1, ProjectKind::Physical, {{3, 27, 796, 597}}},
        {2, ProjectKind::Physical, {{3, 27, 796, 307}, {3, 319, 796, 597}}},
        {3, ProjectKind::Physical, {{3, 27, 796, 307}, {3, 319, 399, 597}, {402, 319, 796, 597}}},
        {1, ProjectKind::Virtual, {{3, 27, 818, 597}}},
        {3, ProjectKind::Virtual, {{3, 27, 818, 307}, {3, 319, 417, 597}, {402, 319, 818, 597}}},
    };
    // The virtual rows differ from the physical ones only in their right edges, which reach 818
    // instead of 796 (and 417 instead of 399), 22 pixels further.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sections << " sections, kind " << static_cast<int>(c.kind));
        auto project = MakeProject({.length = 1000, .tracks = 2, .kind = c.kind});
        ASSERT_TRUE(project);
        project->sectionCount = c.sections;
        const SectionRects rects = LayoutSections(project.get(), 800, 600);
        for (int j = 0; j < c.sections; ++j)
            EXPECT_EQ(rects[j], c.rects[j]) << "rectangle " << j;
    }
}

TEST_F(ViewGeometryTest, BandsAndBarsAreCutFromTheRectangles)
{
    auto project = MakeProject({.length = 1000, .tracks = 2});
    project->sectionCount = 2;
    LayoutSections(project.get(), 800, 600);
    // trackHeight = (307 - 27 - 22) / 2 = 129, band height 126.
    const Section& t0s0 = GetTrack(project.get(), 0)->sections[0];
    const Section& t1s1 = GetTrack(project.get(), 1)->sections[1];
    EXPECT_EQ(t0s0.left, 4);
    EXPECT_EQ(t0s0.width, 770);
    EXPECT_EQ(t0s0.top, 30);
    EXPECT_EQ(t0s0.height, 126);
    // Track 1's band sits one track height below the rectangle top, plus the same 3-pixel inset
    // that puts track 0 at 27 + 3 = 30.
    EXPECT_EQ(t1s1.top, 319 + 129 + 3);
    EXPECT_EQ(t1s1.height, 126);
    const Section& vertical = project->verticalBars[1];
    EXPECT_EQ(vertical.left, 783);
    EXPECT_EQ(vertical.width, 10);
    EXPECT_EQ(vertical.top, 325);
    EXPECT_EQ(vertical.height, 597 - 319 - 28);
    const Section& horizontal = project->horizontalBars[0];
    EXPECT_EQ(horizontal.left, 6);
    EXPECT_EQ(horizontal.width, 766);
    EXPECT_EQ(horizontal.top, 294);
    EXPECT_EQ(horizontal.height, 10);
}

TEST_F(ViewGeometryTest, MoreTracksThanRowsStillGiveEveryBandOneRow)
{
    auto project = MakeProject({.length = 100, .tracks = 8});
    // Eight tracks in a 60-pixel-high area leave less than one row per track, so the expected
    // height of 1 shows the band height never drops below one row.
    LayoutSections(project.get(), 200, 60);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        EXPECT_EQ(track->sections[0].height, 1);
}

TEST_F(ViewGeometryTest, ConversionsTruncateTowardZeroAndClampOnlyForward)
{
    Section s;
    s.left = 10;
    s.width = 100;
    s.top = 20;
    s.height = 50;
    s.first = 1000;
    s.last = 1300;
    s.upper = 100;
    s.lower = -100;
    EXPECT_EQ(SampleToX(s, 900), 10);
    EXPECT_EQ(SampleToX(s, 1000), 10);
    EXPECT_EQ(SampleToX(s, 1001), 10); // 0.33 + 10 + 0.5
    EXPECT_EQ(SampleToX(s, 1002), 11); // 0.67 + 10.5
    EXPECT_EQ(SampleToX(s, 1300), 110);
    EXPECT_EQ(SampleToX(s, 5000), 110);
    EXPECT_EQ(AmplitudeToY(s, 101), 20);
    EXPECT_EQ(AmplitudeToY(s, -101), 70);
    EXPECT_EQ(AmplitudeToY(s, 0), 45);
    EXPECT_EQ(AmplitudeToY(s, 99), 20); // 0.25 truncated
    EXPECT_EQ(XToSample(s, 10), 1000);
    // Positions left of the section map back linearly: (0 - 10) * 300 / 100 = -30 gives 970, so a
    // caller must clamp a backward result itself.
    EXPECT_EQ(XToSample(s, 0), 970);   // not clamped
    EXPECT_EQ(XToSample(s, 43), 1099); // 99 truncated from 99.0
    EXPECT_EQ(YToAmplitude(s, 20), 100);
    // 200 amplitude units over 50 pixels is 4 per pixel, so one pixel below the top gives 100 - 4
    // = 96, and 60 pixels below gives 100 - 240 = -140 without clamping.
    EXPECT_EQ(YToAmplitude(s, 21), 96);
    EXPECT_EQ(YToAmplitude(s, 80), -140);
}

TEST_F(ViewGeometryTest, EmptyWindowsAndSizesMapToTheEdgeInsteadOfDividingByZero)
{
    // With first equal to last and upper equal to lower, every conversion returns the window's
    // edge or start value.
    Section s;
    s.left = 5;
    s.top = 7;
    s.first = s.last = 50;
    s.upper = s.lower = 3;
    EXPECT_EQ(SampleToX(s, 50), 5);
    EXPECT_EQ(AmplitudeToY(s, 3), 7);
    EXPECT_EQ(XToSample(s, 100), 50);
    EXPECT_EQ(YToAmplitude(s, 100), 3);
}

TEST_F(ViewGeometryTest, FindSectionAtSearchesTracksThenSectionsBordersIncluded)
{
    auto project = MakeProject({.length = 1000, .tracks = 2});
    project->sectionCount = 2;
    LayoutSections(project.get(), 800, 600);
    const Section& t1s1 = GetTrack(project.get(), 1)->sections[1];
    EXPECT_EQ(FindSectionAt(project.get(), t1s1.left, t1s1.top), &t1s1);
    // The far corner left + width, top + height still lands in track 1, so the right and bottom
    // borders belong to the section.
    EXPECT_EQ(FindTrackAt(project.get(), t1s1.left + t1s1.width, t1s1.top + t1s1.height), 1);
    EXPECT_EQ(FindSectionIndexAt(project.get(), t1s1.left, t1s1.top), 1);
    EXPECT_EQ(FindSectionAt(project.get(), t1s1.left - 1, t1s1.top), nullptr);
    EXPECT_EQ(FindTrackAt(project.get(), 0, 0), -1);
    // A section that is not shown is never hit.
    project->sectionCount = 1;
    // Nothing is laid out again; with sectionCount 1 the search skips section 1 even though its
    // coordinates are unchanged.
    EXPECT_EQ(FindSectionIndexAt(project.get(), t1s1.left, t1s1.top), -1);
}

TEST_F(ViewGeometryTest, WindowCopiesAndActiveFlags)
{
    auto project = MakeProject({.length = 1000, .tracks = 3});
    SampleInfo* first = GetTrack(project.get(), 0);
    first->sections[1].first = 10;
    first->sections[1].last = 20;
    first->sections[1].upper = 30;
    first->sections[1].lower = -30;
    // Spreads the first track's window of section 1 to section 1 of every track.
    CopySectionWindow(project.get(), 1);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        EXPECT_EQ(track->sections[1].first, 10);
        EXPECT_EQ(track->sections[1].last, 20);
        EXPECT_EQ(track->sections[1].upper, 30);
        EXPECT_EQ(track->sections[1].lower, -30);
    }
    // Copies section 1's window into section 2, so track 2 section 2 now ends at 20.
    CopySectionWindows(project.get(), 1, 2);
    EXPECT_EQ(GetTrack(project.get(), 2)->sections[2].last, 20);
    project->activeSection = 2;
    SetActiveFlags(project.get());
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        EXPECT_EQ(track->sections[0].active, 0);
        EXPECT_EQ(track->sections[2].active, 1);
    }
}

} // namespace
