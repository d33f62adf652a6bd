/*
 * Tests the clip commands (delete, extract, insert, workspace insert, overwrite, cut, copy, mix)
 * and the exchange that Undo and Redo make. ClipTestBase saves the global settings, turns undo off
 * and points the sample directories at the temp path. It afterwards frees the clips and undo copy
 * that sit in the global lists. RangeEditTest runs every command on two-track RAM and HD projects
 * and compares the result with Expected, which does the same edit on plain vectors. Further tests
 * cover moved cursors and ranges, refusals with their messages, failed allocations, full disks and
 * memory shared between project, clip and undo copy.
 */
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/BlockShare.h"
#include "core/PlayListEntry.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/ClipEdit.h"
#include "edit/SamplePrimitives.h"
#include "edit/Undo.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

#include <csignal>
#include <filesystem>
#include <numeric>
#include <string>
#include <sys/resource.h>

using namespace twr;

namespace twrtest {
namespace {

// Settings the clip and undo code read, restored after each test.
class ClipTestBase : public EngineTest {
protected:
    // m_saved is taken before any change, so TearDown can put back every field a test touches.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_saved = gSettings;
        // Undo stays off until a test turns it on. With it off, Undo refuses with a message, as
        // RefusalsComeInTheirOrder expects.
        gSettings.undoFlags = 0;
        gSettings.undoLevels = 10;
        // Sample and virtual-project files are created under the temp path, so each test's files
        // stay in one directory.
        CopyToField(gSettings.hdDirectory, TempPath());
        CopyToField(gSettings.vipDirectory, TempPath());
    }
    // FindClip returns one project per call, so each kind is looped until none is left. Only after
    // all of them are freed can the shared-slot count be expected to reach zero.
    void TearDown() override
    {
        // Clip and undo copy belong to no test object: free what is left.
        while (Project* clip = FindClip(0))
            FreeProject(clip);
        while (Project* clip = FindClip(1))
            FreeProject(clip);
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
        gSettings = m_saved;
        EXPECT_EQ(ShareSlotsInUse(), 0) << "shared sample memory left behind";
        EngineTest::TearDown();
    }

    // Sets the current range to [s, e), with both extra fields zero; s equal to e marks a
    // position, not a range.
    static void Mark(Project* project, SampleIndex s, SampleIndex e) { project->currentRange = {s, e, 0, 0}; }

    static Samples Track(Project* project, std::int32_t k = 0) { return ReadTrack(GetTrack(project, k)); }

private:
    // The settings as they were before SetUp changed them.
    AppSettings m_saved{};
};

// ----- the range commands on RAM and HD projects ---------------------------

enum class Op { Delete, Extract, Insert, InsertWorkspace, Overwrite, Cut, Copy };

// length is the project's sample count, and [s, e) is the marked range; for Insert and Overwrite,
// s is the position.
struct EditCase {
    const char* name;
    Op op;
    SampleCount length;
    SampleIndex s;
    SampleIndex e;
    SampleCount clipLength; // Insert / Overwrite: a clip of this many samples is made first
};

std::ostream& operator<<(std::ostream& out, const EditCase& c)
{
    return out << c.name;
}

// The expected samples, computed on plain vectors.
Samples Expected(const EditCase& c, const Samples& project, const Samples& clip)
{
    // Mirrors each command on a vector. Delete and Cut erase [s, e), Extract keeps only it, and
    // Insert puts the clip at s. InsertWorkspace adds e - s zeros at s, and Copy leaves the
    // project as it is.
    Samples out = project;
    const auto s = static_cast<std::ptrdiff_t>(c.s);
    const auto e = static_cast<std::ptrdiff_t>(c.e);
    switch (c.op) {
    case Op::Delete:
    case Op::Cut:
        out.erase(out.begin() + s, out.begin() + e);
        break;
    case Op::Extract:
        out = Samples(project.begin() + s, project.begin() + e);
        break;
    case Op::Insert:
        out.insert(out.begin() + s, clip.begin(), clip.end());
        break;
    case Op::InsertWorkspace:
        out.insert(out.begin() + s, static_cast<std::size_t>(e - s), 0);
        break;
    case Op::Overwrite:
        // Overwrite stops at the project's end and never lengthens it. With 300 clip samples at
        // 900 in a 1000-sample project, only 100 are written.
        for (std::size_t i = 0; i < clip.size() && static_cast<std::size_t>(s) + i < out.size(); ++i)
            out[static_cast<std::size_t>(s) + i] = clip[i];
        break;
    case Op::Copy:
        break;
    }
    return out;
}

// The fallback false is reached only by a value outside the enum.
bool RunEdit(Op op, Project* project)
{
    switch (op) {
    case Op::Delete:
        return ClipDelete(project);
    case Op::Extract:
        return ClipExtract(project);
    case Op::Insert:
        return ClipInsert(project);
    case Op::InsertWorkspace:
        return ClipInsertWorkspace(project);
    case Op::Overwrite:
        return ClipOverwrite(project);
    case Op::Cut:
        return ClipCut(project);
    case Op::Copy:
        return ClipCopy(project);
    }
    return false;
}

// The parameter pairs a storage value with an edit case.
class RangeEditTest : public ClipTestBase, public ::testing::WithParamInterface<std::tuple<std::int32_t, EditCase>> {};

TEST_P(RangeEditTest, GivesTheSamplesOfTheEditOnEveryTrack)
{
    const auto& [storage, c] = GetParam();
    // Undo is on for both storages, so every command except Copy leaves an undo copy to check
    // below.
    gSettings.undoFlags = kUndoRam | kUndoHd;
    const Samples original = Pattern(c.length, 16, 3);
    ProjectPtr project = MakeFilledProject({.storage = storage, .tracks = 2, .name = "EDIT.HDP"}, original);
    ASSERT_TRUE(project);
    Samples clipSamples;
    // The clip gets its samples from pattern seed 7 so they differ from the project's. The clip
    // outlives its source project, which is freed at the end of this block.
    if (c.clipLength > 0) {
        clipSamples = Pattern(c.clipLength, 16, 7);
        ProjectPtr source = MakeFilledProject({.storage = storage, .tracks = 2, .name = "SRC.HDP"}, clipSamples);
        Mark(source.get(), 0, c.clipLength);
        ASSERT_TRUE(ClipCopy(source.get()));
    }
    Mark(project.get(), c.s, c.e);
    ASSERT_TRUE(RunEdit(c.op, project.get()));
    const Samples expected = Expected(c, original, clipSamples);
    EXPECT_EQ(project->length, static_cast<SampleCount>(expected.size()));
    for (std::int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(GetTrack(project.get(), k)->length, project->length);
        EXPECT_EQ(Track(project.get(), k), expected) << "track " << k;
        // The graphic holds one entry per 128 samples, rounded down; 70,000 samples give 546.
        EXPECT_EQ(GetTrack(project.get(), k)->graphic->length, project->length / 128);
    }
    // Cut and Copy put the range into clip 0; its second track is compared, so both tracks must
    // have been copied.
    if (c.op == Op::Cut || c.op == Op::Copy) {
        Project* clip = FindClip(0);
        ASSERT_TRUE(clip);
        EXPECT_EQ(Track(clip, 1), Samples(original.begin() + c.s, original.begin() + c.e));
    }
    // The undo copy holds the state before the edit.
    if (c.op != Op::Copy) {
        // After Undo, the restored state is found by its name in the temp path. No ProjectPtr owns
        // it here, so the test frees it.
        ASSERT_TRUE(Undo(project.get()));
        Project* restored = FindProject("EDIT.HDP", TempPath().c_str());
        ASSERT_TRUE(restored);
        EXPECT_EQ(Track(restored, 0), original);
        FreeProject(restored);
    }
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// The cases take ranges within one block and across several. They remove the start and the end,
// insert at the very end, and overwrite past the end.
const EditCase kEditCases[] = {
    {"DeleteInOneBlock", Op::Delete, 1000, 100, 200, 0},
    {"DeleteAcrossBlocks", Op::Delete, 70000, 10000, 50000, 0},
    {"DeleteTheStart", Op::Delete, 70000, 0, 16384, 0},
    {"DeleteTheEnd", Op::Delete, 70000, 33000, 70000, 0},
    {"ExtractAcrossBlocks", Op::Extract, 70000, 123, 40001, 0},
    {"InsertSmallClip", Op::Insert, 1000, 100, 100, 50},
    {"InsertLargeClip", Op::Insert, 70000, 20000, 20000, 40000},
    {"InsertAtTheEnd", Op::Insert, 1000, 1000, 1000, 300},
    {"InsertWorkspace", Op::InsertWorkspace, 1000, 10, 20, 0},
    {"InsertWorkspaceAcrossBlocks", Op::InsertWorkspace, 70000, 16000, 60000, 0},
    {"OverwritePastTheEnd", Op::Overwrite, 1000, 900, 900, 300},
    {"OverwriteLarge", Op::Overwrite, 70000, 5, 5, 50000},
    {"CutAcrossBlocks", Op::Cut, 70000, 16383, 49153, 0},
    {"CopyLeavesTheProject", Op::Copy, 70000, 1, 69999, 0},
};

// Names join the storage and the case, such as HdCutAcrossBlocks.
INSTANTIATE_TEST_SUITE_P(RamAndHd, RangeEditTest,
                         ::testing::Combine(::testing::Values(kStorageRam, kStorageHd),
                                            ::testing::ValuesIn(kEditCases)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param) == kStorageRam ? "Ram" : "Hd") +
                                    std::get<1>(test.param).name;
                         });

// ----- positions, refusals and the clip itself -----------------------------

class ClipEditTest : public ClipTestBase {};

// Deleting 100 to 200 moves the cursor at 150 to 100 and the one at 300 to 200. The range 120 to
// 180 lies wholly inside and widens to the whole 900 samples. The marked range collapses to 100.
TEST_F(ClipEditTest, DeleteMovesCursorsAndRanges)
{
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, Pattern(1000));
    AddCursorEntry(project.get(), 150, "1");
    AddCursorEntry(project.get(), 300, "2");
    AddRangeEntry(project.get(), 120, 180, -1, 1, "F1");
    Mark(project.get(), 100, 200);
    ASSERT_TRUE(ClipDelete(project.get()));
    EXPECT_EQ(project->length, 900);
    EXPECT_EQ(FindCursorByName(project.get(), "1")->sourceStart, 100);
    EXPECT_EQ(FindCursorByName(project.get(), "2")->sourceStart, 200);
    PlayListEntry* range = FindRangeByName(project.get(), "F1");
    EXPECT_EQ(std::make_pair(range->sourceStart, range->sourceEnd), std::make_pair(0, 900));
    EXPECT_EQ(project->currentRange.start, 100);
    EXPECT_EQ(project->currentRange.end, 100);
    EXPECT_EQ(project->modified, 1);
    EXPECT_EQ(project->changeCounter, 1);
}

// Inserting 50 samples at 100 marks 100 to 150 as the new material. The 900 samples from 150 must
// equal the original ones from 100.
TEST_F(ClipEditTest, InsertCoversTheInsertedMaterial)
{
    ProjectPtr source = MakeFilledProject({.name = "S.RAP"}, Pattern(50, 16, 9));
    Mark(source.get(), 0, 50);
    ASSERT_TRUE(ClipCopy(source.get()));
    const Samples original = Pattern(1000);
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, original);
    Mark(project.get(), 100, 100);
    ASSERT_TRUE(ClipInsert(project.get()));
    EXPECT_EQ(project->length, 1050);
    EXPECT_EQ(project->currentRange.start, 100);
    EXPECT_EQ(project->currentRange.end, 150);
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0), 150, 900), Samples(original.begin() + 100, original.end()));
}

// Copying all 1000 samples keeps F2 and the cursor at 15 in the clip. It drops All, which covers
// the whole range, and Outside, which reaches past it.
TEST_F(ClipEditTest, CopyLeavesTheRangeAllBehind)
{
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, Pattern(1000));
    AddRangeEntry(project.get(), 0, 1000, -1, 1, "All");
    AddRangeEntry(project.get(), 10, 20, -1, 1, "F2");
    AddRangeEntry(project.get(), 500, 2000, -1, 1, "Outside");
    AddCursorEntry(project.get(), 15, "1");
    Mark(project.get(), 0, 1000);
    ASSERT_TRUE(ClipCopy(project.get()));
    Project* clip = FindClip(0);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->rangeCount, 1);
    EXPECT_TRUE(FindRangeByName(clip, "F2"));
    EXPECT_FALSE(FindRangeByName(clip, "All"));
    EXPECT_EQ(clip->cursorCount, 1);
    EXPECT_EQ(clip->length, 1000);
    EXPECT_EQ(std::string(clip->name), "Clip");
}

// The clip is counted by name over the physical project list. Two copies must leave one Clip,
// holding the later 20 samples.
TEST_F(ClipEditTest, ANewClipReplacesTheOldOne)
{
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, Pattern(1000));
    Mark(project.get(), 0, 10);
    ASSERT_TRUE(ClipCopy(project.get()));
    Mark(project.get(), 0, 20);
    ASSERT_TRUE(ClipCopy(project.get()));
    std::int32_t clips = 0;
    for (Project* p : Nodes<Project>(gSystemLists->physicalProjects))
        clips += std::string(p->name) == "Clip";
    EXPECT_EQ(clips, 1);
    EXPECT_EQ(FindClip(0)->length, 20);
}

// AddUse marks the track as in use, so the cut is refused. DropUse undoes that before the checks.
// No clip, no undo copy and no change to the samples may follow.
TEST_F(ClipEditTest, CutFromAProjectInUseChangesNothing)
{
    gSettings.undoFlags = kUndoRam;
    const Samples original = Pattern(1000);
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, original);
    AddUse(GetTrack(project.get(), 0));
    Mark(project.get(), 100, 200);
    EXPECT_FALSE(ClipCut(project.get()));
    DropUse(GetTrack(project.get(), 0));
    EXPECT_THAT(Messages(), testing::ElementsAre("This project is used by a virtual project and cannot be cutted !"));
    EXPECT_FALSE(FindClip(0));
    EXPECT_FALSE(FindUndoCopy());
    EXPECT_EQ(Track(project.get()), original);
}

// With markRange false the mark is the empty 5 to 5. A clipLength of 0 with makeClip asks for a
// clip that is then emptied.
struct Refusal {
    const char* name;
    Op op;
    bool onClip; // run on the clip itself
    bool markRange;
    bool makeClip;
    SampleCount clipLength;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const Refusal& r)
{
    return out << r.name;
}

class ClipRefusalTest : public ClipTestBase, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ClipRefusalTest, ShowsItsMessageAndChangesNothing)
{
    const Refusal& r = GetParam();
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, Pattern(1000));
    Project* target = project.get();
    if (r.makeClip) {
        // An empty range cannot be copied, as the NoRange cases show, so one sample is copied. Its
        // track is then cut to zero samples and its length to zero, giving an empty clip.
        Mark(project.get(), 0, r.clipLength > 0 ? r.clipLength : 1);
        ASSERT_TRUE(ClipCopy(project.get()));
        if (r.clipLength == 0) {
            ASSERT_EQ(SetSampleSize(GetTrack(FindClip(0), 0), 0), 1);
            FindClip(0)->length = 0;
        }
        if (r.onClip)
            target = FindClip(0);
    }
    Mark(target, r.markRange ? 10 : 5, r.markRange ? 20 : 5);
    const Samples before = Track(target);
    const SampleCount length = target->length;
    // Messages from making the clip are cleared, so exactly the refusal's message must remain.
    ClearMessages();
    EXPECT_FALSE(RunEdit(r.op, target));
    EXPECT_THAT(Messages(), testing::ElementsAre(r.message));
    EXPECT_EQ(target->length, length);
    EXPECT_EQ(Track(target), before);
}

// Each refusal runs on a fresh project, with the clip made first when the case asks for one.
const Refusal kRefusals[] = {
    {"CopyClip", Op::Copy, true, true, true, 100, "Cannot copy Clip into Clip"},
    {"CutClip", Op::Cut, true, true, true, 100, "Cannot cut Clip into Clip"},
    {"InsertClip", Op::Insert, true, true, true, 100, "Cannot insert Clip into Clip"},
    {"OverwriteClip", Op::Overwrite, true, true, true, 100, "Cannot overwrite Clip with Clip"},
    {"CopyNoRange", Op::Copy, false, false, false, 0, "No range marked !"},
    {"CutNoRange", Op::Cut, false, false, false, 0, "No range marked !"},
    {"DeleteNoRange", Op::Delete, false, false, false, 0, "No range marked !"},
    {"ExtractNoRange", Op::Extract, false, false, false, 0, "No range marked !"},
    {"WorkspaceNoRange", Op::InsertWorkspace, false, false, false, 0, "No range marked !"},
    {"InsertNoClip", Op::Insert, false, true, false, 0, "No Clip !"},
    {"OverwriteNoClip", Op::Overwrite, false, true, false, 0, "No Clip !"},
    {"InsertEmptyClip", Op::Insert, false, true, true, 0, "Clip is empty !"},
    {"OverwriteEmptyClip", Op::Overwrite, false, true, true, 0, "Clip is empty !"},
};

INSTANTIATE_TEST_SUITE_P(Refusals, ClipRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

// Kinds 0 and 1 are used elsewhere in this file; 2 gets a message and no project.
TEST_F(ClipEditTest, FindClipRefusesAnUnknownKind)
{
    EXPECT_FALSE(FindClip(2));
    EXPECT_THAT(Messages(), testing::ElementsAre("Wrong project type!"));
}

// Mixing at 1 adds 30000, -30000 and 5 to 10000, -10000 and 7. The sums 40000 and -40000 clamp to
// 32767 and -32768, 7 plus 5 gives 12, and sample 0 is untouched.
TEST_F(ClipEditTest, MixAddsTheClipWithClamping)
{
    ProjectPtr source = MakeFilledProject({.name = "S.RAP"}, {30000, -30000, 5});
    Mark(source.get(), 0, 3);
    ASSERT_TRUE(ClipCopy(source.get()));
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, {1, 10000, -10000, 7});
    Mark(project.get(), 1, 1);
    ASSERT_TRUE(ClipMix(project.get()));
    EXPECT_EQ(Track(project.get()), (Samples{1, 32767, -32768, 12}));
}

// The countdown makes the first, second or third global allocation fail in turn. Each failure must
// report once and leave both tracks and the length as they were, so the same project can be tried
// again.
TEST_F(ClipEditTest, FailedAllocationLeavesTheInsertUndone)
{
    ProjectPtr source = MakeFilledProject({.tracks = 2, .name = "S.RAP"}, Pattern(40000, 16, 5));
    Mark(source.get(), 0, 40000);
    ASSERT_TRUE(ClipCopy(source.get()));
    const Samples original = Pattern(50000);
    ProjectPtr project = MakeFilledProject({.tracks = 2, .name = "P.RAP"}, original);
    Mark(project.get(), 1000, 1000);
    for (std::int32_t countdown = 1; countdown <= 3; ++countdown) {
        ClearMessages();
        FailAllocationAfter(AllocKind::Global, countdown);
        EXPECT_FALSE(ClipInsert(project.get())) << countdown;
        ResetAllocationFailures();
        EXPECT_THAT(Messages(), testing::ElementsAre("No global memory"));
        EXPECT_EQ(project->length, 50000);
        EXPECT_EQ(Track(project.get(), 0), original);
        EXPECT_EQ(Track(project.get(), 1), original);
    }
}

// ----- copy-on-write ---------------------------------------------------------

TEST_F(ClipEditTest, ProjectClipAndUndoCopyNeverSeeEachOthersChanges)
{
    // The clip and the undo copy are both taken from all 100,000 samples, and SharedMemoryCount
    // shows that memory is shared. Each write below then goes to one of the three and is mirrored
    // in its own vector only, so any change showing up in the others fails the check.
    gSettings.undoFlags = kUndoRam;
    const SampleCount n = 100000;
    Samples project = Pattern(n, 16, 1);
    ProjectPtr p = MakeFilledProject({.name = "P.RAP"}, project);
    Mark(p.get(), 0, n);
    ASSERT_TRUE(ClipCopy(p.get()));
    ASSERT_TRUE(SaveUndo(p.get()));
    Project* clip = FindClip(0);
    Project* undo = FindUndoCopy();
    ASSERT_TRUE(clip && undo);
    EXPECT_GT(SharedMemoryCount(), 0);
    Samples clipSamples = project;
    Samples undoSamples = project;

    // Compares all three projects with their own vectors after every step.
    auto check = [&](const char* step) {
        EXPECT_EQ(Track(p.get()), project) << step;
        EXPECT_EQ(Track(clip), clipSamples) << step;
        EXPECT_EQ(Track(undo), undoSamples) << step;
    };
    WriteTrack(GetTrack(p.get(), 0), {1, 2, 3}, 40000);
    std::copy_n(Samples{1, 2, 3}.begin(), 3, project.begin() + 40000);
    check("project written");
    WriteTrack(GetTrack(clip, 0), {4, 5}, 16383);
    std::copy_n(Samples{4, 5}.begin(), 2, clipSamples.begin() + 16383);
    check("clip written");
    Clear(GetTrack(undo, 0), 0, 50000);
    std::fill_n(undoSamples.begin(), 50000, 0);
    check("undo copy cleared");
    // Shortening the clip to 30,000 samples must leave the project and the undo copy at full
    // length.
    EXPECT_EQ(SetSampleSize(GetTrack(clip, 0), 30000), 1);
    clipSamples.resize(30000);
    EXPECT_EQ(Track(clip), clipSamples);
    check("clip shortened");
}

// ----- physical undo ---------------------------------------------------------

class UndoTest : public ClipTestBase {};

TEST_F(UndoTest, UndoTwiceReturnsToTheEditedState)
{
    gSettings.undoFlags = kUndoRam;
    const Samples original = Pattern(1000);
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, original);
    // The object is released because Undo exchanges roles. The old object becomes the undo copy,
    // renamed Undo, while the restored state is another object found by the project's name. A
    // second Undo swaps them back.
    Project* p = project.release();
    Mark(p, 100, 200);
    ASSERT_TRUE(ClipDelete(p));
    const Samples edited = Track(p);
    ASSERT_TRUE(Undo(p));
    Project* shown = FindProject("P.RAP", TempPath().c_str());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, p);
    EXPECT_EQ(Track(shown), original);
    EXPECT_EQ(std::string(p->name), "Undo");
    EXPECT_EQ(gSystemLists->undoOwner, shown);
    ASSERT_TRUE(Undo(shown));
    EXPECT_EQ(FindProject("P.RAP", TempPath().c_str()), p);
    EXPECT_EQ(Track(p), edited);
    // Freeing the project that owns the undo history clears undoOwner.
    FreeProject(p);
    EXPECT_EQ(gSystemLists->undoOwner, nullptr);
}

// The exchange renames no file: the tracks keep their working files, so a
// user's Undo or Temp beside the project is never met.
TEST_F(UndoTest, HdUndoRenamesNoFile)
{
    gSettings.undoFlags = kUndoHd;
    const Samples original = Pattern(5000);
    Project* p = MakeFilledProject({.storage = kStorageHd, .name = "REC.HDP"}, original).release();
    Mark(p, 0, 100);
    ASSERT_TRUE(ClipDelete(p));
    ASSERT_TRUE(Undo(p));
    Project* shown = FindProject("REC.HDP", TempPath().c_str());
    ASSERT_TRUE(shown);
    for (const char* name : {"REC.HDP", "Undo", "Temp"})
        EXPECT_FALSE(std::filesystem::exists(SampleFileName(TempPath().c_str(), name, 0))) << name;
    EXPECT_NE(std::string(GetTrack(shown, 0)->blockFile->name), GetTrack(p, 0)->blockFile->name);
    EXPECT_EQ(Track(shown), original);
    FreeProject(p);
    FreeProject(shown);
}

// Flags 0 give a refusal for RAM and one for HD. After a copy is saved for a, b has none, and once
// the copy is freed, Redo on a reports that no Undo is available.
TEST_F(UndoTest, RefusalsComeInTheirOrder)
{
    ProjectPtr a = MakeFilledProject({.name = "A.RAP"}, Pattern(100));
    ProjectPtr b = MakeFilledProject({.name = "B.RAP"}, Pattern(100));
    ProjectPtr hd = MakeFilledProject({.storage = kStorageHd, .name = "H.HDP"}, Pattern(100));
    EXPECT_FALSE(Undo(a.get()));
    EXPECT_FALSE(Undo(hd.get()));
    gSettings.undoFlags = kUndoRam;
    ASSERT_TRUE(SaveUndo(a.get()));
    EXPECT_FALSE(Undo(b.get()));
    FreeProject(FindUndoCopy());
    EXPECT_FALSE(Redo(a.get()));
    EXPECT_THAT(Messages(),
                testing::ElementsAre("Undo not permitted for RAM-projects", "Undo not permitted for HD-projects",
                                     "No Undo for this project", "No Undo available"));
}

TEST_F(UndoTest, ARamUndoCopyThatCannotBeMadeGoesToTheHdDirectory)
{
    gSettings.undoFlags = kUndoRam;
    const Samples original = Pattern(1000);
    ProjectPtr project = MakeFilledProject({.name = "P.RAP"}, original);
    Mark(project.get(), 100, 200);
    // The first record allocation fails, so the undo copy is placed on HD instead. The delete
    // still succeeds, and the copy holds the original samples.
    FailAllocationAfter(AllocKind::Record, 1);
    ASSERT_TRUE(ClipDelete(project.get()));
    EXPECT_EQ(project->length, 900);
    Project* copy = FindUndoCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(GetTrack(copy, 0)->storage, kStorageHd);
    EXPECT_EQ(Track(copy), original);
    EXPECT_THAT(Messages(), testing::ElementsAre("No memory"));
}

TEST_F(UndoTest, AnHdUndoCopyThatCannotBeWrittenLeavesNothingBehind)
{
    gSettings.undoFlags = kUndoHd;
    const Samples original = Pattern(100000);
    ProjectPtr project = MakeFilledProject({.storage = kStorageHd, .name = "FULL.HDP"}, original);
    {
        // 100,000 samples take 200,000 bytes, more than the 100,000-byte limit. SaveUndo still
        // returns true, yet no copy, owner or Undo file may remain, and the project must be
        // unchanged.
        FileSizeLimit limit(100000);
        ASSERT_TRUE(SaveUndo(project.get()));
    }
    EXPECT_FALSE(FindUndoCopy());
    EXPECT_EQ(gSystemLists->undoOwner, nullptr);
    EXPECT_THAT(Messages(), testing::Contains("No Clip !"));
    EXPECT_FALSE(std::filesystem::exists(SampleFileName(TempPath().c_str(), "Undo", 0)));
    EXPECT_EQ(Track(project.get()), original);
}

TEST_F(UndoTest, AnHdInsertOnAFullDiskLeavesTheProjectAsItWas)
{
    ProjectPtr source = MakeFilledProject({.name = "S.RAP"}, Pattern(50000, 16, 5));
    Mark(source.get(), 0, 50000);
    ASSERT_TRUE(ClipCopy(source.get()));
    const Samples original = Pattern(100000);
    ProjectPtr project = MakeFilledProject({.storage = kStorageHd, .name = "FULLEDIT.HDP"}, original);
    Mark(project.get(), 1000, 1000);
    ClearMessages();
    {
        // The samples file (200,000 bytes) cannot grow by the clip's 100,000.
        FileSizeLimit limit(250000);
        EXPECT_FALSE(ClipInsert(project.get()));
    }
    EXPECT_FALSE(Messages().empty()) << "a full disk is reported";
    EXPECT_EQ(project->length, 100000);
    EXPECT_EQ(Track(project.get()), original) << "read back from the block files";
}

} // namespace
} // namespace twrtest
