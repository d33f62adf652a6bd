#include "EffectTestSupport.h"

#include "core/SystemLists.h"
#include "dsp/Fade.h"
#include "dsp/Resample.h"
#include "dsp/SampleOps.h"
#include "edit/ClipEdit.h"

#include <filesystem>
#include <functional>
#include <string>

using namespace twr;

namespace twrtest {
namespace {

// What a state of a project consists of, as the user sees it.
struct State {
    std::vector<Samples> tracks;
    SampleCount length = 0;
    std::int32_t rate = 0;

    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& out, const State& s)
{
    return out << s.tracks.size() << " tracks, " << s.length << " samples at " << s.rate << " Hz";
}

State StateOf(Project* project)
{
    State state{{}, project->length, project->sampleRate};
    for (std::int32_t t = 0; t < project->trackCount; ++t)
        state.tracks.push_back(ReadTrack(GetTrack(project, t)));
    return state;
}

using Edit = std::function<bool(Project*)>;

struct Sequence {
    const char* name;
    std::vector<Edit> edits;
};

std::ostream& operator<<(std::ostream& out, const Sequence& s)
{
    return out << s.name;
}

void Mark(Project* project, SampleIndex s, SampleIndex e)
{
    project->currentRange = {s, e, 0, 0};
}

Edit Fade(SampleIndex s, SampleIndex e, std::int32_t from, std::int32_t to)
{
    return [=](Project* p) {
        Mark(p, s, e);
        return FadeRange(p, FadeParams{from, to});
    };
}

Edit Delete(SampleIndex s, SampleIndex e)
{
    return [=](Project* p) {
        Mark(p, s, e);
        return ClipDelete(p);
    };
}

// Copies [s, e) and inserts it at `at`.
Edit Paste(SampleIndex s, SampleIndex e, SampleIndex at)
{
    return [=](Project* p) {
        Mark(p, s, e);
        if (!ClipCopy(p))
            return false;
        Mark(p, at, at);
        return ClipInsert(p);
    };
}

Edit Invert(SampleIndex s, SampleIndex e)
{
    return [=](Project* p) {
        Mark(p, s, e);
        return InvertRange(p);
    };
}

Edit ResampleBy(double factor)
{
    return [=](Project* p) { return Resample(p, ResampleParams{factor, 0, 0}); };
}

// Inserts silence the size of [s, e) at s.
Edit Workspace(SampleIndex s, SampleIndex e)
{
    return [=](Project* p) {
        Mark(p, s, e);
        return ClipInsertWorkspace(p);
    };
}

// Copies [s, e) and writes it over the samples from `at`.
Edit Overwrite(SampleIndex s, SampleIndex e, SampleIndex at)
{
    return [=](Project* p) {
        Mark(p, s, e);
        if (!ClipCopy(p))
            return false;
        Mark(p, at, at);
        return ClipOverwrite(p);
    };
}

// Sequences of edits on a stereo project of 70,000 samples (more than two
// blocks per track), mixing edits that change samples in place, the length
// and the rate.
const std::vector<Sequence> kSequences{
    {"fades", {Fade(0, 20000, 0, 100), Fade(30000, 70000, 100, 0), Fade(10000, 40000, 50, 50)}},
    {"delete, paste, invert",
     {Delete(1000, 5000), Paste(0, 40000, 2000), Invert(100, 90000), Delete(0, 100), Fade(0, 50000, 0, 100)}},
    {"resample between edits", {Invert(0, 35000), ResampleBy(0.5), Delete(100, 200), ResampleBy(2.0)}},
    {"workspace and overwrite",
     {Workspace(5000, 45000), Overwrite(0, 33000, 50000), Fade(0, 110000, 100, 0), Overwrite(90000, 100000, 0)}},
};

class UndoHistoryTest : public EffectTest, public testing::WithParamInterface<Sequence> {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        gSettings.undoFlags = kUndoRam | kUndoHd;
        gSettings.undoSteps = 20;
    }
    void TearDown() override
    {
        while (Project* clip = FindClip(0))
            FreeProject(clip);
        EffectTest::TearDown();
    }

    // Runs the sequence, keeping the state after each edit (states[0] is
    // the project before the first).
    std::vector<State> RunSequence(Project* project)
    {
        std::vector<State> states{StateOf(project)};
        for (const Edit& edit : GetParam().edits) {
            EXPECT_TRUE(edit(project)) << "edit " << states.size();
            states.push_back(StateOf(project));
        }
        return states;
    }

    // The project shows states[at]; the undo copy shows the state Undo
    // would restore, and there is none at the start.
    static void ExpectAt(Project* project, const std::vector<State>& states, std::size_t at, const std::string& what)
    {
        EXPECT_EQ(StateOf(project), states[at]) << what;
        Project* copy = FindUndoCopy();
        if (at == 0) {
            EXPECT_EQ(copy, nullptr) << what;
            return;
        }
        ASSERT_NE(copy, nullptr) << what;
        EXPECT_EQ(StateOf(copy), states[at - 1]) << what << ": the undo copy";
    }

    void CheckEveryDepth(std::int32_t storage, const char* name)
    {
        std::vector<State> states;
        {
            ProjectPtr owned = MakeFilledProject({.storage = storage, .tracks = 2, .sampleRate = 22050, .name = name},
                                                 Pattern(70000, 16, 1));
            WriteTrack(GetTrack(owned.get(), 1), Pattern(70000, 16, 2));
            Project* project = owned.get();
            states = RunSequence(project);
            const std::size_t n = states.size() - 1;
            ExpectAt(project, states, n, "after the edits");

            // All the way back and forward again, one state at a time.
            for (std::size_t at = n; at-- > 0;) {
                ASSERT_TRUE(Undo(project)) << "undo to " << at;
                EXPECT_EQ(FindProject(name, TempPath().c_str()), project) << "the project keeps its window";
                ExpectAt(project, states, at, "undo to " + std::to_string(at));
            }
            EXPECT_FALSE(Undo(project));
            for (std::size_t at = 1; at <= n; ++at) {
                ASSERT_TRUE(Redo(project)) << "redo to " << at;
                ExpectAt(project, states, at, "redo to " + std::to_string(at));
            }
            EXPECT_FALSE(Redo(project));
            EXPECT_THAT(Messages(), testing::ElementsAre("No Undo available", "No Redo available"));

            // From every depth back to the last edit.
            for (std::size_t depth = 1; depth <= n; ++depth) {
                for (std::size_t k = 0; k < depth; ++k)
                    ASSERT_TRUE(Undo(project));
                ExpectAt(project, states, n - depth, "down " + std::to_string(depth));
                for (std::size_t k = 0; k < depth; ++k)
                    ASSERT_TRUE(Redo(project));
                ExpectAt(project, states, n, "up from " + std::to_string(depth));
            }
            EXPECT_EQ(Messages().size(), 2u) << "no further messages";
        }
        // The project went with its states ahead; the undo copy is left.
        EXPECT_EQ(gSystemLists->undoOwner, nullptr);
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
        ClearMessages();
    }
};

TEST_P(UndoHistoryTest, UndoAndRedoReachEveryStateOnRamAndHd)
{
    CheckEveryDepth(kStorageRam, "HIST.RAP");
    CheckEveryDepth(kStorageHd, "HIST.HDP");
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoHistoryTest, testing::ValuesIn(kSequences));

// A new edit after some Undo steps drops the states ahead; the states behind
// stay reachable.
TEST_F(EffectTest, ANewEditAfterUndoDropsTheStatesAhead)
{
    gSettings.undoFlags = kUndoRam | kUndoHd;
    gSettings.undoSteps = 20;
    for (const std::int32_t storage : {kStorageRam, kStorageHd}) {
        ProjectPtr project = MakeFilledProject({.storage = storage, .name = "AHEAD"}, Pattern(40000, 16, 7));
        const Samples original = Track(project.get());
        Mark(project.get(), 0, 10000);
        ASSERT_TRUE(InvertRange(project.get()));
        const Samples inverted = Track(project.get());
        Mark(project.get(), 20000, 30000);
        ASSERT_TRUE(InvertRange(project.get()));
        ASSERT_TRUE(Undo(project.get()));
        Mark(project.get(), 0, 100);
        ASSERT_TRUE(FadeRange(project.get(), FadeParams{0, 0}));
        const Samples faded = Track(project.get());
        EXPECT_FALSE(Redo(project.get()));
        ASSERT_TRUE(Undo(project.get()));
        EXPECT_EQ(Track(project.get()), inverted);
        ASSERT_TRUE(Undo(project.get()));
        EXPECT_EQ(Track(project.get()), original);
        ASSERT_TRUE(Redo(project.get()));
        ASSERT_TRUE(Redo(project.get()));
        EXPECT_EQ(Track(project.get()), faded);
        EXPECT_THAT(Messages(), testing::ElementsAre("No Redo available"));
        ClearMessages();
        project.reset();
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
    }
}

} // namespace
} // namespace twrtest
