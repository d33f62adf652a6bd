/*
 * Checks the single change notice each operation in a table of named operations sends: its flags,
 * its tracks and the sample span it marks. Each case runs on a new two-track RAM project with
 * kRange (5000 to 8000) marked, and only the notices for that project are collected. Operations
 * that keep the length are expected to mark just their own span. Those that change the length mark
 * from the range start to the project end and carry the Length flag.
 */
#include "TestSupport.h"

#include "core/AppSettings.h"
#include "dsp/Operations.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <vector>

using namespace twr;

using namespace twrtest;

namespace {

constexpr std::int32_t kLength = 20000;
constexpr MarkedRange kRange = {5000, 8000, 32767, -32768};

// What the operations of the table mark: the windows draw only that.
class OperationMarksTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The settings are global, so this copy is put back in TearDown and later tests see the
        // values they had before.
        m_saved = gSettings;
        gSettings.undoFlags = 0;
        gSettings.fadeStartFactor = 0;
        gSettings.fadeEndFactor = 100;
    }
    void TearDown() override
    {
        gSettings = m_saved;
        EngineTest::TearDown();
    }

    // Runs the row on a fresh two-track project with kRange marked and
    // returns the one notice of the project (what.None when there was none).
    ProjectChange Marks(std::string_view step)
    {
        ProjectPtr project =
            MakeFilledProject({.storage = kStorageRam, .tracks = 2, .name = "MARKS.RAP"}, Pattern(kLength));
        EXPECT_TRUE(project);
        // On a failed build, the EXPECT above records the failure and an empty change is returned,
        // so the case's checks fail instead of dereferencing null.
        if (!project)
            return {};
        project->currentRange = kRange;
        std::vector<ProjectChange> notices;
        // The subscription lives until Marks returns, and the pointer check drops notices of any
        // other project.
        const ProjectChangeSubscription subscription =
            SubscribeProjectChanges([&](std::span<const ProjectChange> changes) {
                for (const ProjectChange& change : changes) {
                    if (change.project == project.get())
                        notices.push_back(change);
                }
            });
        {
            // Notices are counted only after this block closes, so any notice the scope delivers
            // when it ends is included.
            const ProjectChangeScope command;
            const Operation* row = FindOperation(step);
            EXPECT_TRUE(row);
            // The row && guard stops a step missing from the table from being dereferenced, and
            // run must report that it changed the samples.
            EXPECT_TRUE(row && row->run(project.get(), {}).changed);
        }
        EXPECT_EQ(notices.size(), 1u);
        EXPECT_EQ(project->modified, 1);
        return notices.empty() ? ProjectChange{} : notices.front();
    }

private:
    AppSettings m_saved{};
};

TEST_F(OperationMarksTest, SampleOperationsMarkTheirSpanAndTheLengthOnlyWhenItChanges)
{
    struct Case {
        const char* step;
        SampleIndex start, end;
        bool length;
    };
    const Case cases[] = {
        {"fade", 5000, 8000, false},
        {"invert", 5000, 8000, false},
        {"set-zero", 5000, 8000, false},
        {"backward", 5000, 8000, false},
        {"amplitude-half", 0, kLength, false},
        {"delete", 5000, kToProjectEnd, true},
        {"insert-workspace", 5000, kToProjectEnd, true},
        {"samples-half", 0, kToProjectEnd, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const ProjectChange change = Marks(c.step);
        EXPECT_TRUE(change.Has(ProjectChangeFlags::Samples));
        EXPECT_TRUE(change.Has(ProjectChangeFlags::Title));
        EXPECT_EQ(change.tracks, kAllTracks);
        EXPECT_EQ(change.start, c.start);
        EXPECT_EQ(change.end, c.end);
        EXPECT_EQ(change.Has(ProjectChangeFlags::Length), c.length);
        EXPECT_FALSE(change.Has(ProjectChangeFlags::Objects));
        if (!c.length) {
            EXPECT_FALSE(change.Has(ProjectChangeFlags::Range)) << "the range stays where it is";
        }
    }
}

} // namespace
