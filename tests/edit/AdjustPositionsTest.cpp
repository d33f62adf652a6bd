/*
 * Tests AdjustPositions, which moves the positions of play-list range and cursor entries and a
 * track's section window after an edit of the stretch a to b. Each case sets one range entry and
 * the first section's first and last, then sets the project to its new length. AdjustPositions is
 * then called with the old length, 1000, and the results are compared. Cursors are checked by a
 * separate test.
 */
#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "edit/AdjustPositions.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

using namespace twr;

namespace twrtest {
namespace {

// a and b are the borders of the edited stretch. The pairs are start and end before and after the
// call; newLength is the project length the edit leaves.
struct AdjustCase {
    const char* name;
    AdjustType type;
    SampleIndex a;
    SampleIndex b;
    SampleCount newLength;
    std::pair<SampleIndex, SampleIndex> rangeBefore;
    std::pair<SampleIndex, SampleIndex> rangeAfter;
    std::pair<SampleIndex, SampleIndex> windowBefore;
    std::pair<SampleIndex, SampleIndex> windowAfter;
};

std::ostream& operator<<(std::ostream& out, const AdjustCase& c)
{
    return out << c.name;
}

class AdjustPositionsTest : public EngineTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustPositionsTest, MovesRangesAndSectionWindows)
{
    const AdjustCase& c = GetParam();
    ProjectPtr project = MakeProject({.length = 1000, .name = "P.RAP"});
    // The Scaled case relies on a factor of 1.5. The old value is put back straight after the
    // call, so later tests see it whatever the expectations report.
    const double savedFactor = gSettings.resampleFactor;
    gSettings.resampleFactor = 1.5;
    PlayListEntry* range = AddRangeEntry(project.get(), c.rangeBefore.first, c.rangeBefore.second, -1, 1, "F1");
    Section& section = GetTrack(project.get(), 0)->sections[0];
    section.first = c.windowBefore.first;
    section.last = c.windowBefore.second;
    // The project already holds the new length, as after a real edit. The old length goes in as
    // the second argument.
    project->length = c.newLength;
    AdjustPositions(project.get(), 1000, c.a, c.b, c.type);
    gSettings.resampleFactor = savedFactor;
    EXPECT_EQ(std::make_pair(range->sourceStart, range->sourceEnd), c.rangeAfter);
    EXPECT_EQ(std::make_pair(section.first, section.last), c.windowAfter);
}

// A range inside a deleted stretch widens to the whole project: 120 to 180 becomes 0 to 900. One
// behind it shifts back by 100. Kept 100 to 500 subtracts 100 and clamps to 0 to 400. Scaled
// rounds down: 101 times 1.5 is 151.5, giving 151, and the window start 3 gives 4.
const AdjustCase kCases[] = {
    {"DeletedInside", AdjustType::Deleted, 100, 200, 900, {120, 180}, {0, 900}, {150, 300}, {50, 200}},
    {"DeletedBehind", AdjustType::Deleted, 100, 200, 900, {300, 400}, {200, 300}, {0, 1000}, {0, 900}},
    {"DeletedOverlap", AdjustType::Deleted, 100, 200, 900, {50, 150}, {50, 100}, {120, 180}, {20, 80}},
    {"DeletedWindowCollapses", AdjustType::Deleted, 100, 200, 900, {300, 400}, {200, 300}, {50, 120}, {0, 900}},
    {"InsertedWhole", AdjustType::Inserted, 100, 150, 1050, {0, 1000}, {0, 1050}, {0, 1000}, {0, 1050}},
    {"InsertedBehind", AdjustType::Inserted, 100, 150, 1050, {100, 300}, {100, 350}, {10, 20}, {10, 20}},
    {"KeptInside", AdjustType::Kept, 100, 500, 400, {150, 250}, {50, 150}, {10, 20}, {0, 400}},
    {"KeptEndsInside", AdjustType::Kept, 100, 500, 400, {50, 250}, {0, 150}, {0, 1000}, {0, 400}},
    {"KeptStartsInside", AdjustType::Kept, 100, 500, 400, {150, 700}, {50, 400}, {0, 1000}, {0, 400}},
    {"KeptOutside", AdjustType::Kept, 100, 500, 400, {600, 700}, {0, 400}, {0, 1000}, {0, 400}},
    {"Halved", AdjustType::Halved, 0, 0, 500, {101, 301}, {50, 150}, {3, 1000}, {1, 500}},
    {"Doubled", AdjustType::Doubled, 0, 0, 2000, {101, 301}, {202, 602}, {3, 1000}, {6, 2000}},
    {"Scaled", AdjustType::Scaled, 0, 0, 1500, {101, 301}, {151, 451}, {3, 1000}, {4, 1500}},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Types, AdjustPositionsTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

class AdjustCursorTest : public EngineTest {};

// A cursor has start equal to end. Keeping 100 to 500 moves 50 to 0, moves 200 to 100, and clamps
// 800 to the new length, 400.
TEST_F(AdjustCursorTest, ACursorKeepsOnePosition)
{
    ProjectPtr project = MakeProject({.length = 1000, .name = "P.RAP"});
    PlayListEntry* before = AddCursorEntry(project.get(), 50, "1");
    PlayListEntry* inside = AddCursorEntry(project.get(), 200, "2");
    PlayListEntry* after = AddCursorEntry(project.get(), 800, "3");
    project->length = 400;
    AdjustPositions(project.get(), 1000, 100, 500, AdjustType::Kept);
    EXPECT_EQ(std::make_pair(before->sourceStart, before->sourceEnd), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(inside->sourceStart, inside->sourceEnd), std::make_pair(100, 100));
    EXPECT_EQ(std::make_pair(after->sourceStart, after->sourceEnd), std::make_pair(400, 400));
}

} // namespace
} // namespace twrtest
