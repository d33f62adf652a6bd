/*
 * Tests track-count and resolution changes on projects: splitting one project into two, linking
 * two into one, mono and stereo conversion, the armed link mode and bit-resolution changes. Most
 * suites run once with RAM storage and once with HD storage. Numbered builds projects whose tracks
 * hold offset copies of the same samples, so each track can be recognised after it moves between
 * projects. After each edit the tests compare track contents, project fields and the exact list of
 * messages from Messages().
 */
#include "ObjectFixture.h"

#include "core/PlayListEntry.h"
#include "edit/LinkMode.h"
#include "edit/Resolution.h"
#include "edit/SamplePrimitives.h"
#include "edit/TrackCount.h"
#include "project/CursorList.h"
#include "project/RangeList.h"

#include <filesystem>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The test parameter is the storage kind; the INSTANTIATE_TEST_SUITE_P below runs every TEST_P
// here once with kStorageRam and once with kStorageHd.
class TrackCountTest : public EngineTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    std::int32_t Storage() const { return GetParam(); }

    // A project whose track t holds samples + 1000 * t.
    ProjectPtr Numbered(const char* name, std::int32_t tracks, const Samples& samples, std::int32_t bits = 16)
    {
        // Track 0 keeps the samples as given; the loop below overwrites each later track with its
        // own offset copy.
        ProjectPtr project =
            MakeFilledProject({.storage = Storage(), .bits = bits, .tracks = tracks, .name = name}, samples);
        for (std::int32_t t = 1; t < tracks; ++t) {
            Samples shifted = samples;
            for (std::int32_t& v : shifted)
                v += t * (bits == 8 ? 10 : 1000);
            WriteTrack(GetTrack(project.get(), t), shifted);
        }
        // The tracks were written directly, so the graphic data is rebuilt over the whole length
        // to match them.
        BuildProjectGraphic(project.get(), 0, project->length);
        return project;
    }

    bool Exists(const std::string& file) const { return std::filesystem::exists(file); }
    std::string SampleFile(const char* name, std::int32_t t) const
    {
        return SampleFileName(TempPath().c_str(), name, t);
    }
};

// Any parameter other than kStorageRam is named "Hd" in the test names.
std::string StorageName(const ::testing::TestParamInfo<std::int32_t>& param)
{
    return param.param == kStorageRam ? "Ram" : "Hd";
}

// Takes the samples by value and returns a shifted copy, used to build the expected contents of a
// track.
Samples Plus(Samples s, std::int32_t d)
{
    for (std::int32_t& v : s)
        v += d;
    return s;
}

// A four-track project splits into tracks 0 and 1, which stay, and tracks 2 and 3, which move to a
// new project. Both projects get a digit before the extension, and the new project copies the
// rate, sections, marked range, cursors and ranges.
TEST_P(TrackCountTest, SplitKeepsTheFirstHalfAndOpensTheSecond)
{
    const Samples samples = Pattern(5000, 14, 3); // room for + 3000
    ProjectPtr drums = Numbered("DRUMS.RAP", 4, samples);
    drums->sampleRate = 22050;
    drums->currentRange = {10, 20, 5, -5};
    drums->sectionCount = 2;
    AddCursorEntry(drums.get(), 300, "1");
    AddRangeEntry(drums.get(), 100, 200, -7, 7, "F2");

    ProjectPtr second(SplitProject(drums.get()));
    ASSERT_TRUE(second);
    EXPECT_STREQ(drums->name, "DRUMS1.RAP");
    EXPECT_STREQ(second->name, "DRUMS2.RAP");
    EXPECT_STREQ(second->directory, drums->directory);
    EXPECT_EQ(drums->trackCount, 2);
    EXPECT_EQ(second->trackCount, 2);
    EXPECT_EQ(second->length, 5000);
    EXPECT_EQ(second->sampleRate, 22050);
    EXPECT_EQ(second->sectionCount, 2);
    EXPECT_EQ(second->currentRange, drums->currentRange);
    for (std::int32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(ReadTrack(GetTrack(drums.get(), t)), Plus(samples, 1000 * t));
        // The new project's track 0 was track 2 of the original, so it holds the samples plus
        // 2000.
        EXPECT_EQ(ReadTrack(GetTrack(second.get(), t)), Plus(samples, 1000 * (t + 2)));
    }
    ASSERT_TRUE(FindCursorByName(second.get(), "1"));
    EXPECT_EQ(FindRangeByName(second.get(), "F2")->sourceEnd, 200);
    // Each half counts the split as one change.
    EXPECT_EQ(drums->changeCounter, 1);
    EXPECT_EQ(second->changeCounter, 1);
    if (Storage() == kStorageHd) {
        // The tracks stay in their working files: no file takes a project's
        // name before the project is saved.
        for (const char* name : {"DRUMS.RAP", "DRUMS1.RAP", "DRUMS2.RAP"})
            for (std::int32_t t = 0; t < 4; ++t)
                EXPECT_FALSE(Exists(SampleFile(name, t))) << name << t;
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(TrackCountTest, SplitNamesAndTrackCounts)
{
    // "LONGNAME" already has eight characters, so its last one is replaced by the digit: LONGNAM1
    // and LONGNAM2.
    ProjectPtr longName = Numbered("LONGNAME.RAP", 2, {1, 2});
    ProjectPtr second(SplitProject(longName.get()));
    EXPECT_STREQ(longName->name, "LONGNAM1.RAP");
    EXPECT_STREQ(second->name, "LONGNAM2.RAP");

    ProjectPtr eight = Numbered("E.RAP", 8, {1});
    ProjectPtr half(SplitProject(eight.get()));
    ASSERT_TRUE(half);
    EXPECT_EQ(eight->trackCount, 4);
    EXPECT_EQ(half->trackCount, 4);
    // The second half starts at original track 4, whose single sample is 1 + 4 * 1000 = 4001.
    EXPECT_EQ(ReadTrack(GetTrack(half.get(), 0)), (Samples{4001}));
    EXPECT_THAT(Messages(), IsEmpty());

    // Only the shown counts 2, 4 and 8 split. Odd counts and 6 are refused with one message each
    // and leave the name and track count as they were.
    for (std::int32_t tracks : {1, 3, 5, 6, 7}) {
        ProjectPtr project = Numbered("ODD.RAP", tracks, {1});
        EXPECT_EQ(SplitProject(project.get()), nullptr);
        EXPECT_STREQ(project->name, "ODD.RAP");
        EXPECT_EQ(project->trackCount, tracks);
    }
    EXPECT_THAT(Messages(), ElementsAre("Wrong track-count!", "Wrong track-count!", "Wrong track-count!",
                                        "Wrong track-count!", "Wrong track-count!"));
    // Four projects are still alive: the two halves of LONGNAME and of E. Each ODD project is
    // freed at the end of its loop iteration.
    EXPECT_EQ(gSystemLists->physicalProjectCount, 4);
}

TEST_P(TrackCountTest, LinkAppendsTheArmedTracksAndZeroFillsTheShorter)
{
    ProjectPtr focused = Numbered("A.RAP", 1, Pattern(1000, 16, 1));
    ProjectPtr armed = Numbered("B.RAP", 1, Pattern(1500, 16, 2));
    armed->changeCounter = 4;
    // A return value of 1 means the link succeeded. The armed project's only track moves into the
    // focused project, leaving the armed project with no tracks.
    ASSERT_EQ(LinkProjects(focused.get(), armed.get()), 1);
    EXPECT_EQ(focused->trackCount, 2);
    EXPECT_EQ(focused->length, 1500);
    EXPECT_EQ(armed->trackCount, 0);
    // The focused counter went from 0 to 5, which is the armed project's 4 plus one.
    EXPECT_EQ(focused->changeCounter, 5);
    Samples expected = Pattern(1000, 16, 1);
    // The shorter focused track is padded with zeros from 1000 up to the longer length of 1500.
    expected.resize(1500, 0);
    EXPECT_EQ(ReadTrack(GetTrack(focused.get(), 0)), expected);
    EXPECT_EQ(ReadTrack(GetTrack(focused.get(), 1)), Pattern(1500, 16, 2));
    // The zero fill reaches the graphic data.
    EXPECT_EQ(ReadTrack(GetTrack(focused.get(), 0)->graphic, 8, 3), (Samples{0, 0, 0}));
    // On HD the moved and grown tracks stay in working files, so no file takes either project's
    // name.
    if (Storage() == kStorageHd) {
        EXPECT_FALSE(Exists(SampleFile("A.RAP", 1)));
        EXPECT_FALSE(Exists(SampleFile("B.RAP", 0)));
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

// Each call is refused by the first check it fails, and the messages show the order of those
// checks. A null project is refused silently. Then come linking with itself, a virtual project,
// track counts that add to 3 or to 16, a used track, mixed storage and differing bit widths.
TEST_P(TrackCountTest, LinkRefusalsInTheirOrder)
{
    ProjectPtr a = Numbered("A.RAP", 1, {1, 2});
    ProjectPtr twoTracks = Numbered("T.RAP", 2, {1});
    ProjectPtr eightA = Numbered("E1.RAP", 8, {1});
    ProjectPtr eightB = Numbered("E2.RAP", 8, {1});
    ProjectPtr bytes = Numbered("C.RAP", 1, {1}, 8);
    ProjectPtr other =
        MakeFilledProject({.storage = Storage() == kStorageRam ? kStorageHd : kStorageRam, .name = "D.RAP"}, {1});
    ProjectPtr virt = MakeProject({.length = 10, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    ProjectPtr used = Numbered("U.RAP", 1, {1});
    GetTrack(used.get(), 0)->useCount = 1;

    EXPECT_EQ(LinkProjects(a.get(), nullptr), 0);
    EXPECT_EQ(LinkProjects(a.get(), a.get()), 0);
    EXPECT_EQ(LinkProjects(a.get(), virt.get()), 0);
    EXPECT_EQ(LinkProjects(a.get(), twoTracks.get()), 0);
    EXPECT_EQ(LinkProjects(eightA.get(), eightB.get()), 0);
    EXPECT_EQ(LinkProjects(a.get(), used.get()), 0);
    EXPECT_EQ(LinkProjects(a.get(), other.get()), 0);
    EXPECT_EQ(LinkProjects(a.get(), bytes.get()), 0);
    // The use count is set back to 0 once the refusal it caused has been checked.
    GetTrack(used.get(), 0)->useCount = 0;
    EXPECT_THAT(Messages(), ElementsAre("Cannot link project with itself",
                                        "Cannot link a physical project with a virtual project", "Wrong track-count!",
                                        "Wrong track-count!", "Project is used in a VIP, cannot change track number!",
                                        "Cannot link a Ram-project with a HD-project",
                                        "Only projects with the same bit resolution can be linked"));
    // None of the refused calls changed the focused project.
    EXPECT_EQ(a->trackCount, 1);
    EXPECT_EQ(a->length, 2);
}

TEST_P(TrackCountTest, FourAndFourTracksLinkToEight)
{
    ProjectPtr a = Numbered("A.RAP", 4, {1, 2});
    ProjectPtr b = Numbered("B.RAP", 4, {3, 4});
    ASSERT_EQ(LinkProjects(a.get(), b.get()), 1);
    EXPECT_EQ(a->trackCount, 8);
    // Track 7 is B's track 3, whose samples {3, 4} carry the offset of 3000.
    EXPECT_EQ(ReadTrack(GetTrack(a.get(), 7)), (Samples{3003, 3004}));
}

TEST_P(TrackCountTest, MonoAveragesTwoTracksAndStereoCopiesOne)
{
    // Track 0 holds 100 and track 1 holds -100, so the average of the two is 0 everywhere.
    ProjectPtr project = MakeFilledProject({.storage = Storage(), .tracks = 2, .name = "M.RAP"}, Samples(300, 100));
    WriteTrack(GetTrack(project.get(), 1), Samples(300, -100));
    BuildProjectGraphic(project.get(), 0, 300);
    ASSERT_TRUE(MakeMono(project.get()));
    EXPECT_EQ(project->trackCount, 1);
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), Samples(300, 0));
    // The graphic values are averaged like the samples: peaks of 100 and
    // 100 (for -100) stay 100.
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)->graphic), (Samples{100, 100}));
    // The mono conversion counts as one change.
    EXPECT_EQ(project->changeCounter, 1);

    WriteTrack(GetTrack(project.get(), 0), {7, -7});
    BuildProjectGraphic(project.get(), 0, 300);
    project->sectionCount = 2;
    GetTrack(project.get(), 0)->sections[1].first = 40;
    // The stereo copy duplicates track 0, including its section data, as the check of sections[1]
    // shows.
    ASSERT_TRUE(MakeStereo(project.get()));
    EXPECT_EQ(project->trackCount, 2);
    SampleInfo* copy = GetTrack(project.get(), 1);
    EXPECT_EQ(ReadTrack(copy), ReadTrack(GetTrack(project.get(), 0)));
    EXPECT_EQ(ReadTrack(copy->graphic), (Samples{7, 0}));
    EXPECT_EQ(copy->sections[1].first, 40);
    // The new track takes the project's storage.
    EXPECT_EQ(copy->storage, Storage());
    if (Storage() == kStorageHd) {
        EXPECT_TRUE(copy->blockFile->working) << "a new track lives in a working file";
    }

    // Stereo of two tracks and mono of one or four change nothing, silently.
    EXPECT_FALSE(MakeStereo(project.get()));
    ProjectPtr four = Numbered("F.RAP", 4, {1});
    EXPECT_FALSE(MakeMono(four.get()));
    EXPECT_EQ(four->trackCount, 4);
    // Only the mono and stereo calls that succeeded count: the refused MakeStereo and MakeMono
    // left the counter at 2.
    EXPECT_EQ(project->changeCounter, 2);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(TrackCountTest, ProjectsUsedByAVirtualProjectKeepTheirTrackCount)
{
    ProjectPtr project = Numbered("U.RAP", 2, {1, 2});
    GetTrack(project.get(), 1)->useCount = 1;
    // A nonzero use count on any track, here only track 1, blocks both split and mono. Each
    // refusal adds the same message.
    EXPECT_EQ(SplitProject(project.get()), nullptr);
    EXPECT_FALSE(MakeMono(project.get()));
    EXPECT_EQ(project->trackCount, 2);
    GetTrack(project.get(), 1)->useCount = 0;
    EXPECT_THAT(Messages(), ElementsAre("Project is used in a VIP, cannot change track number!",
                                        "Project is used in a VIP, cannot change track number!"));
}

INSTANTIATE_TEST_SUITE_P(Storages, TrackCountTest, ::testing::Values(kStorageRam, kStorageHd), StorageName);

class VirtualStereoTest : public ObjectTest {};

// Stereo on a virtual project copies the window objects of track 0 onto the new track 1.
TEST_F(VirtualStereoTest, StereoOfAVirtualProjectCopiesTheObjects)
{
    ProjectPtr one = MakeProject({.length = 1000, .tracks = 1, .kind = ProjectKind::Virtual, .name = "ONE.VIP"});
    Add(0, {.start = 10, .end = 110, .sourceStart = 5}, one.get());
    Add(0, {.start = 500, .end = 600}, one.get());
    ASSERT_TRUE(MakeStereo(one.get()));
    EXPECT_EQ(one->trackCount, 2);
    EXPECT_EQ(Windows(GetTrack(one.get(), 1)), Windows(GetTrack(one.get(), 0)));
    // The two objects became four after the copy, and each one counts as a use of the source
    // track.
    EXPECT_EQ(SourceTrack()->useCount, 4);
    one.reset();
}

class LinkGrowthTest : public EngineTest {};

// RAM tracks grow by memory blocks; HD tracks take none.
TEST_F(LinkGrowthTest, LinkThatCannotGrowLeavesBothProjectsAsTheyWere)
{
    // Both tracks of A are 1000 samples long, and B's tracks are 40000 samples long, so linking
    // has to grow A's tracks.
    ProjectPtr a = MakeFilledProject({.tracks = 2, .name = "A.RAP"}, Pattern(1000, 14));
    WriteTrack(GetTrack(a.get(), 1), Plus(Pattern(1000, 14), 1000));
    ProjectPtr b = MakeFilledProject({.tracks = 2, .name = "B.RAP"}, Pattern(40000));
    // The first track of A grows (three blocks and its two graphic levels),
    // the second cannot.
    FailAllocationAfter(AllocKind::Global, 6);
    // The seventh global allocation fails partway through the growth. The link is then refused
    // with a single message, and the track that already grew is set back.
    EXPECT_EQ(LinkProjects(a.get(), b.get()), 0);
    ResetAllocationFailures();
    EXPECT_THAT(Messages(), ElementsAre("No global memory"));
    EXPECT_EQ(a->trackCount, 2);
    EXPECT_EQ(b->trackCount, 2);
    // A's length, each track's length and the samples show that the partial growth was undone.
    EXPECT_EQ(a->length, 1000);
    for (std::int32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(GetTrack(a.get(), t)->length, 1000);
        EXPECT_EQ(ReadTrack(GetTrack(a.get(), t)), Plus(Pattern(1000, 14), 1000 * t));
    }
}

class LinkModeTest : public EngineTest {};

// ArmLinkMode remembers a project. CompleteLinkMode links it into the project of the window that
// gets the focus next and returns the armed project on success. Freeing the armed project clears
// link mode.
TEST_F(LinkModeTest, TheArmedProjectIsLinkedByTheNextFocusedWindowOrForgottenWhenFreed)
{
    ProjectPtr a = MakeFilledProject({.name = "A.RAP"}, {1, 2});
    ProjectPtr b = MakeFilledProject({.name = "B.RAP"}, {3});
    ArmLinkMode(b.get());
    EXPECT_TRUE(CurrentLinkMode().armed);
    // The armed project's own window takes the focus back.
    EXPECT_EQ(CompleteLinkMode(b.get()), nullptr);
    EXPECT_FALSE(CurrentLinkMode().armed);
    EXPECT_THAT(Messages(), ElementsAre("Cannot link project with itself"));

    ArmLinkMode(b.get());
    // A window without a project leaves link mode armed for the next focus.
    EXPECT_EQ(CompleteLinkMode(nullptr), nullptr); // a window without a project
    EXPECT_TRUE(CurrentLinkMode().armed);
    // A gains B's track and ends with two tracks.
    EXPECT_EQ(CompleteLinkMode(a.get()), b.get());
    EXPECT_EQ(a->trackCount, 2);
    EXPECT_FALSE(CurrentLinkMode().armed);

    // Closing the armed project ends link mode: nothing reaches it later.
    ArmLinkMode(b.get());
    b.reset();
    EXPECT_FALSE(CurrentLinkMode().armed);
    EXPECT_EQ(CurrentLinkMode().project, nullptr);
    EXPECT_EQ(CompleteLinkMode(a.get()), nullptr);
    EXPECT_EQ(a->trackCount, 2);
}

class ChangeResolutionTest : public EngineTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(ChangeResolutionTest, EightToSixteenBitsMakesANewProject)
{
    // Going from 8 to 16 bits scales each sample by 256, for example 127 becomes 32512 and -1
    // becomes -256. The result is a new project named "Temp".
    ProjectPtr project =
        MakeFilledProject({.storage = GetParam(), .bits = 8, .tracks = 2, .name = "R.RAP"}, {-128, 127, -1, 0});
    project->currentRange = {1, 3, 50, -50};
    AddRangeEntry(project.get(), 0, 2, -20, 20, "F3");
    GetTrack(project.get(), 1)->sections[0].upper = 127;
    project->changeCounter = 6;
    ProjectPtr converted(ChangeResolution(project.get(), 16));
    ASSERT_TRUE(converted);
    ASSERT_NE(converted.get(), project.get());
    EXPECT_STREQ(converted->name, "Temp");
    for (std::int32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(GetTrack(converted.get(), t)->bits, 16);
        EXPECT_EQ(ReadTrack(GetTrack(converted.get(), t)), (Samples{-32768, 32512, -256, 0}));
    }
    // The bounds of the marked range, of saved ranges and of sections are scaled by the same
    // factor of 256.
    EXPECT_EQ(converted->currentRange, (MarkedRange{1, 3, 50 * 256, -50 * 256}));
    EXPECT_EQ(FindRangeByName(converted.get(), "F3")->upperBound, 20 * 256);
    EXPECT_EQ(GetTrack(converted.get(), 1)->sections[0].upper, 127 * 256);
    // The new project carries the original's counter plus one, and the original's counter drops to
    // 0.
    EXPECT_EQ(converted->changeCounter, 7);
    EXPECT_EQ(project->changeCounter, 0);

    // Converting the "Temp" project again must not overwrite its own block
    // files with those of the next new project.
    ProjectPtr back(ChangeResolution(converted.get(), 8));
    ASSERT_TRUE(back);
    // On HD the first "Temp" still exists, so the new project is named "Temp1". With RAM the name
    // stays "Temp".
    EXPECT_STREQ(back->name, GetParam() == kStorageHd ? "Temp1" : "Temp");
    EXPECT_EQ(ReadTrack(GetTrack(back.get(), 0)), (Samples{-128, 127, -1, 0}));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_P(ChangeResolutionTest, WithinOneWidthTheTracksAreConvertedInPlace)
{
    // Going from 16 to 12 bits stays in the same project and shifts each sample right by 4. So -1
    // stays -1, -17 floors to -2, 32767 becomes 2047 and 16 becomes 1.
    ProjectPtr project = MakeFilledProject({.storage = GetParam(), .name = "R.RAP"}, {-1, -17, 32767, 16});
    project->currentRange = {0, 1, 1600, -1600};
    EXPECT_EQ(ChangeResolution(project.get(), 12), project.get());
    EXPECT_EQ(GetTrack(project.get(), 0)->bits, 12);
    EXPECT_EQ(GetTrack(project.get(), 0)->maxValue, 2047);
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{-1, -2, 2047, 1}));
    // The range bound is divided the same way: 1600 / 16 = 100.
    EXPECT_EQ(project->currentRange.upper, 100);
    EXPECT_EQ(project->changeCounter, 1);
    // Asking for the current width, or for a width above 16, returns null without counting a
    // change.
    EXPECT_EQ(ChangeResolution(project.get(), 12), nullptr);
    EXPECT_EQ(ChangeResolution(project.get(), 17), nullptr);
    EXPECT_EQ(project->changeCounter, 1);
}

TEST_P(ChangeResolutionTest, ANewProjectThatCannotBeMadeChangesNothing)
{
    ProjectPtr project = MakeFilledProject({.storage = GetParam(), .bits = 8, .name = "R.RAP"}, {1, 2});
    // The first record allocation succeeds and the next one fails, so the new project cannot be
    // opened. The original samples and the project count stay as they were.
    FailAllocationAfter(AllocKind::Record, 1);
    EXPECT_EQ(ChangeResolution(project.get(), 16), nullptr);
    ResetAllocationFailures();
    EXPECT_THAT(Messages(), testing::Contains("Could not open new project"));
    EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0)), (Samples{1, 2}));
    EXPECT_EQ(gSystemLists->physicalProjectCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Storages, ChangeResolutionTest, ::testing::Values(kStorageRam, kStorageHd), StorageName);

} // namespace
