#include "TestSupport.h"

#include "project/Project.h"
#include "project/SampleRegion.h"

#include <string>
#include <vector>

using namespace twr;

namespace twrtest {
namespace {

class SampleRegionTest : public EngineTest {};

// The region the commands work on: ordered, held within the project, and
// empty without a range, whatever the other border says.
TEST_F(SampleRegionTest, TheCurrentRangeIsOrderedAndHeldWithinTheProject)
{
    ProjectPtr project = MakeProject({.length = 1000});
    ASSERT_TRUE(project);
    struct Case {
        std::int32_t start, end;
        SampleIndex wantStart, wantEnd;
    };
    const Case cases[] = {
        {100, 400, 100, 400},     {400, 100, 100, 400},   // either direction
        {0, 1000, 0, 1000},       {900, 5000, 900, 1000}, // the end is held at the length
        {250, 250, 250, 250},                             // a cursor
        {-1, -1, 0, 0},           {-1, 600, 0, 0},        // no range: nothing to work on
        {2000, 3000, 1000, 1000},                         // beyond the end
    };
    for (const Case& c : cases) {
        project->currentRange.start = c.start;
        project->currentRange.end = c.end;
        const SampleRegion region = CurrentRegion(project.get());
        EXPECT_EQ(region.start, c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(region.end, c.wantEnd) << c.start << ".." << c.end;

        ClearMessages();
        SampleRegion required{7, 9};
        const bool marked = RequireRange(project.get(), required);
        EXPECT_EQ(marked, c.wantEnd > c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(required.start, c.wantStart);
        EXPECT_EQ(required.end, c.wantEnd);
        EXPECT_EQ(Messages(), marked ? std::vector<std::string>{} : std::vector<std::string>{"No range marked !"})
            << c.start << ".." << c.end;
    }
    EXPECT_EQ(CurrentRegion(nullptr).Count(), 0);
}

TEST_F(SampleRegionTest, OnlyAPhysicalProjectWithTracksQualifies)
{
    ProjectPtr physical = MakeProject({.length = 10});
    ProjectPtr virt = MakeProject({.length = 10, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    ASSERT_TRUE(physical && virt);
    EXPECT_TRUE(IsPhysicalWithTracks(physical.get()));
    EXPECT_FALSE(IsPhysicalWithTracks(virt.get()));
    EXPECT_FALSE(IsPhysicalWithTracks(nullptr));
}

} // namespace
} // namespace twrtest
