/*
 * Checks how positions snap to a raster in several settings: a regular grid of step and offset in
 * a physical project, grids taken from the marked range, the raster definition calls, and object
 * borders in a virtual project. The fixture makes a 100000-sample project at 22050 Hz. The second
 * project is made only by the object-border test and is released in teardown with the first.
 */
#include "TestSupport.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "project/Raster.h"

using namespace twr;

namespace twrtest {
namespace {

class RasterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        project = MakeProject({.length = 100000, .sampleRate = 22050});
        ASSERT_TRUE(project);
    }
    void TearDown() override
    {
        project.reset();
        virt.reset();
        EngineTest::TearDown();
    }
    ProjectPtr project;
    ProjectPtr virt;
};

TEST_F(RasterTest, FixedBarsSnapToTheNearestBeat)
{
    EXPECT_EQ(project->rasterKind, 3);
    EXPECT_EQ(project->rasterStep, 11025);
    // Snapping is off in a new project, so 16538 stays. Once it is on, the grid 0, 11025, 22050
    // has its midpoint at 16537.5, so 16538 goes up and 16537 goes down.
    EXPECT_EQ(SnapPosition(project.get(), 16538, 1.0), 16538);
    RasterOn(project.get());
    EXPECT_EQ(SnapPosition(project.get(), 16538, 1.0), 22050);
    EXPECT_EQ(SnapPosition(project.get(), 16537, 1.0), 11025);
    RasterOff(project.get());
    EXPECT_EQ(SnapPosition(project.get(), 16537, 1.0), 16537);
}

TEST_F(RasterTest, GridSnappingHonoursTheOffset)
{
    // Grid points lie at the offset plus multiples of the step, here 30, 130, 230. 180 is the
    // midpoint and goes down, 181 goes up, and a step of 0 leaves the position alone.
    EXPECT_EQ(SnapToGrid(130, 100, 30), 130);
    EXPECT_EQ(SnapToGrid(180, 100, 30), 130);
    EXPECT_EQ(SnapToGrid(181, 100, 30), 230);
    EXPECT_EQ(SnapToGrid(7, 0, 0), 7);
}

TEST_F(RasterTest, RangeAndFreeBarRastersComeFromTheMarkedRange)
{
    project->currentRange = {5000, 49100, 0, 0};
    // The range 5000..49100 becomes one raster step of 44100 starting at 5000. The free-bar raster
    // splits it in four, giving 11025, with the offset reduced modulo the step.
    ASSERT_TRUE(TakeRangeRaster(project.get()));
    EXPECT_EQ(project->rasterStep, 44100);
    EXPECT_EQ(project->rasterOffset, 5000);
    ASSERT_TRUE(TakeFreeBarRaster(project.get(), 4));
    EXPECT_EQ(project->rasterStep, 11025);
    EXPECT_EQ(project->rasterOffset, 5000 % 11025);
    project->currentRange = {10, 13, 0, 0};
    // Three samples split in four would give 0, so the step is held at 1.
    ASSERT_TRUE(TakeFreeBarRaster(project.get(), 4));
    EXPECT_EQ(project->rasterStep, 1);
    project->currentRange = {10, 10, 0, 0};
    // A cursor is no range, so both calls fail and each posts the same message.
    EXPECT_FALSE(TakeRangeRaster(project.get()));
    EXPECT_FALSE(TakeFreeBarRaster(project.get(), 4));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No range marked !", "No range marked !"}));
}

TEST_F(RasterTest, TheDefinitionStoresKindTempoAndSwitch)
{
    SetFixedBarRaster(project.get(), 90.0);
    // At 90 beats per minute, a beat at 22050 Hz is 22050 * 60 / 90 = 14700 samples.
    EXPECT_EQ(project->rasterStep, 14700);
    EXPECT_EQ(project->rasterOffset, 0);
    EXPECT_FLOAT_EQ(project->tempo, 90.0f);
    CloseRasterDefinition(project.get(), RasterSwitch::On, RasterKind::FreeBar, 100.0);
    EXPECT_EQ(project->rasterOn, 1);
    EXPECT_EQ(project->rasterKind, 4);
    EXPECT_FLOAT_EQ(project->tempo, 100.0f);
    CloseRasterDefinition(project.get(), RasterSwitch::Off, RasterKind::Range, 100.0);
    EXPECT_EQ(project->rasterOn, 0);
    // 44100 * 60 / 120 = 22050.
    EXPECT_EQ(BeatLength(44100, 120.0), 22050);
}

TEST_F(RasterTest, ObjectBordersSnapWithinTenPixels)
{
    virt = MakeProject({.length = 100000, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    // A virtual project starts with raster kind 1; once the raster is switched on, the cases below
    // snap to object borders.
    ASSERT_EQ(virt->rasterKind, 1);
    PlayListEntry* object = CreatePlayListEntry();
    object->start = 1000;
    object->end = 3000;
    object->hotspot = 500;
    Insert(&GetTrack(virt.get(), 0)->objects, object, nullptr);
    ++GetTrack(virt.get(), 0)->objectCount;
    RasterOn(virt.get());
    struct Case {
        SampleIndex position;
        double samplesPerPixel;
        SampleIndex snapped;
    };
    const Case cases[] = {
        {1090, 10.0, 1000}, {1100, 10.0, 1100}, {1600, 20.0, 1500}, {40, 5.0, 0},
        {2000, 10.0, 2000}, {2950, 10.0, 3000}, {1250, 50.0, 1000},
    };
    // At 10 samples per pixel the reach is under 100 samples, so 1090 snaps to the start 1000 but
    // 1100 stays. Borders include start plus hotspot, 1500, and the project start 0. At 50 samples
    // per pixel, 1250 lies 250 from both 1000 and 1500 and goes to 1000.
    for (const Case& c : cases)
        EXPECT_EQ(SnapPosition(virt.get(), c.position, c.samplesPerPixel), c.snapped) << c.position;
    object->flags = kObjectSelected;
    // With the object marked selected, skipping selected objects removes its borders, so 1090
    // stays.
    EXPECT_EQ(SnapPosition(virt.get(), 1090, 10.0, SnapBorders::SkipSelected), 1090);
    EXPECT_EQ(NearestObjectBorder(virt.get(), 1250, SnapBorders::All), 1000);
}

} // namespace
} // namespace twrtest
