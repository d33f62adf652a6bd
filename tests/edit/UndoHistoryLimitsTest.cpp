/*
 * Tests the limits on the undo history: the number of steps kept, the RAM budget, cleanup of HD
 * working files, changing the step setting between edits, and refused or taken-back steps. The
 * fixture enables RAM and HD undo with 20 steps and a 1 MB budget, and restores the global
 * settings afterwards. An edit is modelled as SaveUndo followed by a direct write, and the
 * expected states are recorded after each one. Teardown frees clips and undo copies first and then
 * checks that no shared sample memory is left in use.
 */
#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/BlockEntry.h"
#include "core/BlockShare.h"
#include "core/SystemLists.h"
#include "core/WorkArea.h"
#include "edit/ClipEdit.h"
#include "edit/Undo.h"
#include "edit/UndoHistory.h"

#include <filesystem>
#include <string>

using namespace twr;

namespace twrtest {
namespace {

class UndoHistoryLimitsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The settings are global, so they are saved here and restored in TearDown after each test
        // changes them.
        m_saved = gSettings;
        gSettings.undoFlags = kUndoRam | kUndoHd;
        gSettings.undoSteps = 20;
        gSettings.undoMemory = 1024;
        std::snprintf(gSettings.hdDirectory, sizeof gSettings.hdDirectory, "%s", TempPath().c_str());
    }
    void TearDown() override
    {
        // Clips and undo copies are freed before the settings are restored, so that the
        // shared-slot count checked below can reach zero.
        while (Project* clip = FindClip(0))
            FreeProject(clip);
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
        gSettings = m_saved;
        EXPECT_EQ(ShareSlotsInUse(), 0) << "shared sample memory left behind";
        EngineTest::TearDown();
    }

    static Samples Track(Project* project) { return ReadTrack(GetTrack(project, 0)); }

    // An edit as the operations make it: the undo copy first, then samples
    // written from `at`.
    static void Overwrite(Project* project, SampleIndex at, const Samples& values)
    {
        // The undo copy must be taken before the write, otherwise the state before the edit is
        // lost.
        ASSERT_TRUE(SaveUndo(project));
        WriteTrack(GetTrack(project, 0), values, at);
    }

    // Undo until refused; the number of steps that succeeded.
    static int StepsBack(Project* project)
    {
        int steps = 0;
        // Stops at the first refused step; that refusal adds one "No Undo available" message.
        while (Undo(project))
            ++steps;
        return steps;
    }

private:
    AppSettings m_saved{};
};

TEST_F(UndoHistoryLimitsTest, UndoStepsBoundsTheStatesKeptOldestFirst)
{
    struct Case {
        std::int32_t storage;
        std::int32_t steps;
        int edits;
    };
    // With 3 steps and 5 edits, undo succeeds three times and stops at states[2]. With 5 steps and
    // only 2 edits, it stops at the original states[0].
    for (const Case c : {Case{kStorageRam, 3, 5}, Case{kStorageHd, 3, 5}, Case{kStorageRam, 5, 2}}) {
        gSettings.undoSteps = c.steps;
        ProjectPtr project = MakeFilledProject({.storage = c.storage, .name = "STEPS"}, Pattern(5000));
        std::vector<Samples> states{Track(project.get())};
        for (int k = 0; k < c.edits; ++k) {
            Overwrite(project.get(), 100 * k, Samples(50, k + 1));
            states.push_back(Track(project.get()));
        }
        const int expected = std::min(c.steps, c.edits);
        EXPECT_EQ(StepsBack(project.get()), expected) << c.storage << "/" << c.steps;
        EXPECT_EQ(Track(project.get()), states[static_cast<std::size_t>(c.edits - expected)]);
        EXPECT_THAT(Messages(), testing::ElementsAre("No Undo available"));
        ClearMessages();
        project.reset();
        // Once the project is freed, no undo copy is left over.
        EXPECT_EQ(FindUndoCopy(), nullptr) << "Undo stepped back as far as it goes";
    }
}

// Each edit rewrites the same 600,000 bytes: one earlier state beyond the
// undo copy fits into 1 MB, two do not.
TEST_F(UndoHistoryLimitsTest, UndoMemoryDropsTheOldestRamStatesWithOneMessage)
{
    gSettings.undoMemory = 1;
    // 300000 samples at 2 bytes each rewrite 600,000 bytes per edit.
    const SampleCount region = 300000;
    ProjectPtr project = MakeFilledProject({.name = "MEM.RAP"}, Pattern(1000000));
    std::vector<Samples> states{Track(project.get())};
    for (int k = 1; k <= 5; ++k) {
        Overwrite(project.get(), 0, Samples(static_cast<std::size_t>(region), k * 100));
        states.push_back(Track(project.get()));
        // The bound allows two states of the region, each with up to two extra blocks.
        EXPECT_LE(HistoryRamBytes(project.get(), FindUndoCopy()), 2 * (region * 2 + 2 * kBlockSizeLimit)) << k;
    }
    // Dropping the oldest states happens on several edits, but only one message is given.
    EXPECT_THAT(Messages(), testing::ElementsAre("Undo history limited to 1 MB: the oldest steps were dropped."));
    ClearMessages();
    // The undo copy (state 4) and one state behind it (3) are left.
    EXPECT_EQ(StepsBack(project.get()), 2);
    EXPECT_EQ(Track(project.get()), states[3]);
    // Redo walks forward to states 4 and 5; the single "No Undo available" message comes from the
    // StepsBack above.
    for (std::size_t at = 4; at <= 5; ++at) {
        ASSERT_TRUE(Redo(project.get()));
        EXPECT_EQ(Track(project.get()), states[at]);
    }
    EXPECT_THAT(Messages(), testing::ElementsAre("No Undo available"));
}

// HD states are working files of the work area; they go with the states.
TEST_F(UndoHistoryLimitsTest, HdStatesLeaveNoWorkingFileBehind)
{
    auto files = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(WorkSessionDirectory(TempPath())))
            names.push_back(entry.path().filename().string());
        return names;
    };
    // Lists the working directory before the project exists, to compare against after everything
    // is freed.
    const std::vector<std::string> empty = files();
    {
        ProjectPtr project = MakeFilledProject({.storage = kStorageHd, .name = "FILES.HDP"}, Pattern(20000));
        const std::size_t before = files().size();
        for (int k = 0; k < 4; ++k)
            Overwrite(project.get(), 0, Samples(10, k));
        EXPECT_GT(files().size(), before);
        ASSERT_TRUE(Undo(project.get()));
        ASSERT_TRUE(Undo(project.get()));
        Overwrite(project.get(), 5000, Samples(10, 9)); // drops the two states ahead
        EXPECT_FALSE(Redo(project.get()));
        // The undo copies are freed inside the scope, so together with the project at the scope's
        // end all their working files should be gone.
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
    }
    EXPECT_EQ(files(), empty);
    EXPECT_THAT(Messages(), testing::ElementsAre("No Redo available"));
}

// Lowering UndoSteps to 1 turns Undo back into the exchange with the copy;
// raising it again starts a history from there.
TEST_F(UndoHistoryLimitsTest, ChangingUndoStepsBetweenEditsKeepsUndoConsistent)
{
    ProjectPtr owned = MakeFilledProject({.name = "MODE.RAP"}, Pattern(3000));
    // The pointer is released from ownership because the exchange moves the name to another
    // project, and it is freed by hand at the end.
    Project* project = owned.release();
    std::vector<Samples> states{Track(project)};
    for (int k = 1; k <= 3; ++k) {
        Overwrite(project, 100 * k, Samples(10, k));
        states.push_back(Track(project));
    }
    ASSERT_TRUE(Undo(project));
    gSettings.undoSteps = 1;
    ASSERT_TRUE(Undo(project)); // the exchange: the copy (state 1) takes the name
    // After the exchange the copy carries the name, so it is looked up by name and directory.
    Project* shown = FindProject("MODE.RAP", TempPath().c_str());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Track(shown), states[1]);
    // Undo on the shown project exchanges again, and the released project holds states[2].
    ASSERT_TRUE(Undo(shown));
    EXPECT_EQ(Track(project), states[2]);
    gSettings.undoSteps = 20;
    // The exchange discarded the states ahead, so raising the step count again leaves nothing to
    // redo.
    EXPECT_FALSE(Redo(project)) << "the states ahead went with the exchange";
    Overwrite(project, 0, Samples(10, 9));
    ASSERT_TRUE(Undo(project));
    EXPECT_EQ(Track(project), states[2]);
    ASSERT_TRUE(Undo(project)); // the exchange's copy held state 1
    EXPECT_EQ(Track(project), states[1]);
    EXPECT_FALSE(Undo(project));
    EXPECT_THAT(Messages(), testing::ElementsAre("No Redo available", "No Undo available"));
    FreeProject(project);
}

TEST_F(UndoHistoryLimitsTest, RefusalsAndTakingBackAnEdit)
{
    ProjectPtr a = MakeFilledProject({.name = "A.RAP"}, Pattern(1000, 16, 1));
    ProjectPtr b = MakeFilledProject({.name = "B.RAP"}, Pattern(1000, 16, 2));
    const Samples original = Track(a.get());
    Overwrite(a.get(), 0, Samples(10, 1));
    const Samples first = Track(a.get());
    Overwrite(a.get(), 0, Samples(10, 2));
    EXPECT_FALSE(Redo(a.get()));
    EXPECT_FALSE(Undo(b.get()));
    EXPECT_FALSE(Redo(b.get()));
    gSettings.undoFlags = kUndoHd;
    // With only HD undo enabled, a RAM project's undo is refused with its own message.
    EXPECT_FALSE(Undo(a.get()));
    gSettings.undoFlags = kUndoRam;

    // A failed edit is taken back for good: nothing to redo, the steps
    // before it stay.
    ASSERT_TRUE(TakeBackEdit(a.get()));
    EXPECT_EQ(Track(a.get()), first);
    EXPECT_FALSE(Redo(a.get()));
    ASSERT_TRUE(Undo(a.get()));
    EXPECT_EQ(Track(a.get()), original);

    // Another project's edit ends the history of the first.
    ASSERT_TRUE(Redo(a.get()));
    // An edit on B ends A's history, so A then has neither redo nor undo.
    Overwrite(b.get(), 0, Samples(10, 3));
    EXPECT_FALSE(Redo(a.get()));
    EXPECT_FALSE(Undo(a.get()));
    // In order: Redo A finds nothing ahead; Undo and Redo on B find no history; Undo A with only
    // HD undo is refused; Redo after the take-back finds nothing; then Redo and Undo on A after
    // B's edit are refused.
    EXPECT_THAT(Messages(),
                testing::ElementsAre("No Redo available", "No Undo for this project", "No Undo for this project",
                                     "Undo not permitted for RAM-projects", "No Redo available",
                                     "No Undo for this project", "No Undo for this project"));
}

} // namespace
} // namespace twrtest
