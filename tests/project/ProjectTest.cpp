/*
 * Tests creating and freeing projects. It covers RAM, HD and virtual projects with their tracks,
 * graphic levels and default settings, and the working files of HD projects. It also covers
 * rejected parameters and failure at each allocation. Further tests cover finding projects by name
 * and by serial, checks of project kind, track use by virtual objects, and release of all owned
 * records and memory. The EngineTest fixture gives each test its temp directory, message log and
 * system lists.
 */
#include "TestSupport.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/RecordSerial.h"
#include "core/WorkArea.h"

#include <filesystem>
#include <set>

using namespace twr;

using namespace twrtest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Returns the bare file names of the directory's entries, without subdirectories' contents, sorted
// by the set.
std::set<std::string> FilesIn(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

class ProjectTest : public EngineTest {};

TEST_F(ProjectTest, RamProjectHasTracksGraphicLevelsAndDefaults)
{
    ProjectPtr project = MakeProject({.storage = kStorageRam, .length = 100000, .bits = 16, .tracks = 2});
    ASSERT_TRUE(project);
    EXPECT_EQ(project->trackCount, 2);
    EXPECT_EQ(project->length, 100000);
    EXPECT_EQ(project->storage, kStorageRam);
    EXPECT_EQ(project->kind, ProjectKind::Physical);
    EXPECT_EQ(project->modified, 0);
    // With the default tempo of 120 a beat lasts half a second, so at 44100 Hz the raster step is
    // 22050 samples.
    EXPECT_EQ(project->rasterStep, 22050);
    EXPECT_EQ(project->rasterKind, 3);
    EXPECT_EQ(project->rasterOn, 0);
    EXPECT_EQ(project->timeUnit, kUnitSamples);
    EXPECT_EQ(project->beatsPerBar, 4);
    EXPECT_EQ(project->beatUnit, 4);
    EXPECT_FLOAT_EQ(project->tempo, 120.0f);
    EXPECT_EQ(project->pulsesPerQuarter, 96);
    EXPECT_DOUBLE_EQ(project->mediaLinkFactor, 1.0);
    EXPECT_EQ(project->sectionCount, 1);
    for (std::int32_t t = 0; t < 2; ++t) {
        SampleInfo* track = GetTrack(project.get(), t);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->length, 100000);
        EXPECT_EQ(track->bits, 16);
        ASSERT_TRUE(track->graphic);
        ASSERT_TRUE(track->graphic->graphic);
        // Each graphic level is much shorter than the level below it. The numbers fit integer
        // division by 128: 100000 / 128 = 781 and 781 / 128 = 6. The chain ends after two levels.
        EXPECT_EQ(track->graphic->length, 781);
        EXPECT_EQ(track->graphic->graphic->length, 6);
        EXPECT_EQ(track->graphic->graphic->graphic, nullptr);
        EXPECT_EQ(track->graphicLevel, 0);
        EXPECT_EQ(track->graphic->graphicLevel, 1);
        EXPECT_EQ(track->graphic->graphic->graphicLevel, 2);
        EXPECT_EQ(track->graphic->bits, 16);
    }
    // Track indexes outside 0..trackCount-1 give null, both past the end and below zero.
    EXPECT_EQ(GetTrack(project.get(), 2), nullptr);
    EXPECT_EQ(GetTrack(project.get(), -1), nullptr);
    EXPECT_EQ(gSystemLists->physicalProjectCount, 1);
    EXPECT_EQ(gSystemLists->physicalProjects.head, project.get());
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ProjectTest, RasterStepIsOneBeatAtTheSampleRate)
{
    // The step is half the rate in integer division, so 11025 gives 5512 and the half sample is
    // dropped.
    for (auto [rate, step] : {std::pair{22050, 11025}, {44100, 22050}, {8000, 4000}, {11025, 5512}}) {
        ProjectPtr project = MakeProject({.length = 10, .sampleRate = rate});
        EXPECT_EQ(project->rasterStep, step) << rate;
        EXPECT_EQ(project->sampleRate, rate);
    }
}

TEST_F(ProjectTest, VirtualProjectHasShortTracksForItsObjects)
{
    ProjectPtr project = MakeProject({.length = 1000, .tracks = 4, .kind = ProjectKind::Virtual});
    ASSERT_TRUE(project);
    EXPECT_EQ(project->trackCount, 4);
    EXPECT_EQ(project->length, 1000);
    EXPECT_EQ(project->rasterKind, 1);
    EXPECT_EQ(project->verticalFix, 1);
    // The tracks of a virtual project hold objects rather than samples, so each is a short RAM
    // track of 10 samples with no graphic level.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        EXPECT_EQ(track->length, 10);
        EXPECT_EQ(track->storage, kStorageRam);
        EXPECT_EQ(track->graphic, nullptr);
    }
    EXPECT_EQ(gSystemLists->virtualProjectCount, 1);
    EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
    // A virtual project creates no files, not even a work area.
    EXPECT_THAT(FilesIn(TempPath()), IsEmpty());
}

// A new HD project keeps its samples in working files of the program's own
// until it is saved: nothing is made under its name.
TEST_F(ProjectTest, HdProjectCreatesWorkingFiles)
{
    ProjectPtr project =
        MakeProject({.storage = kStorageHd, .length = 100000, .bits = 16, .tracks = 2, .name = "RECORD.HDP"});
    ASSERT_TRUE(project);
    EXPECT_EQ(project->storage, kStorageHd);
    EXPECT_EQ(project->modified, 1);
    // Only the work area is created in the temp directory. No file carries the project name
    // RECORD.HDP.
    EXPECT_EQ(FilesIn(TempPath()), (std::set<std::string>{kWorkAreaName}));
    SampleInfo* track = GetTrack(project.get(), 1);
    const std::string samples = track->blockFile->name;
    const std::string graphic = track->graphic->blockFile->name;
    EXPECT_TRUE(IsWorkFile(samples) && IsWorkFile(graphic));
    // 100000 samples of 16 bits take 200000 bytes, and the 781 graphic entries take 1562 bytes,
    // two bytes each.
    EXPECT_EQ(std::filesystem::file_size(samples), 200000u);
    EXPECT_EQ(std::filesystem::file_size(graphic), 1562u);
    EXPECT_EQ(track->storage, kStorageHd);
    EXPECT_EQ(track->graphic->storage, kStorageHd);
    EXPECT_EQ(track->graphic->length, 781);
    // Only the first graphic level is on disk. The 6-entry top level stays in RAM with no block
    // file.
    EXPECT_EQ(track->graphic->graphic->storage, kStorageRam);
    EXPECT_EQ(track->graphic->graphic->length, 6);
    EXPECT_EQ(track->graphic->graphic->blockFile, nullptr);

    project.reset();
    EXPECT_FALSE(std::filesystem::exists(samples)) << "closing without saving removes the working files";
    EXPECT_FALSE(std::filesystem::exists(graphic));
}

TEST_F(ProjectTest, HdProjectWithoutGraphicDataHasOnlySampleFiles)
{
    ProjectPtr project = MakeProject({.storage = kStorageHdNoGraphic, .length = 5000, .tracks = 2, .name = "REC.HDP"});
    ASSERT_TRUE(project);
    // The no-graphic storage kind is recorded as plain HD storage on the project. Unlike the HD
    // project above, it is not marked modified.
    EXPECT_EQ(project->storage, kStorageHd);
    EXPECT_EQ(project->modified, 0);
    EXPECT_EQ(GetTrack(project.get(), 0)->graphic, nullptr);
    EXPECT_EQ(FilesIn(TempPath()), (std::set<std::string>{kWorkAreaName}));
}

TEST_F(ProjectTest, InvalidParametersCreateNothing)
{
    // Nine tracks, a negative track count and a negative length are each rejected. The cycle test
    // further down shows eight tracks are accepted.
    for (ProjectSpec shape : {ProjectSpec{.length = 100, .tracks = 9}, ProjectSpec{.length = 100, .tracks = -1},
                              ProjectSpec{.length = -5, .tracks = 1}}) {
        EXPECT_EQ(MakeProject(shape), nullptr);
    }
    EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
    EXPECT_TRUE(gSystemLists->physicalProjects.IsEmpty());
}

TEST_F(ProjectTest, HdProjectInAMissingDirectoryFails)
{
    const std::string missing = TempPath() + "/no/such/dir";
    // The directory is missing, so no work area can be made and creation fails with a message
    // rather than making the directory.
    EXPECT_EQ(MakeProject({.storage = kStorageHd, .length = 100, .tracks = 2, .directory = missing.c_str()}), nullptr);
    ASSERT_FALSE(Messages().empty());
    EXPECT_THAT(Messages()[0], HasSubstr("Cannot create work area"));
    EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
}

// Whichever allocation fails, the half-built project is released completely
// and an HD project leaves no block files behind.
TEST_F(ProjectTest, FailureAtAnyAllocationLeavesNothingBehind)
{
    // Fails the n-th allocation of each kind, for both RAM and HD storage. Once n exceeds the
    // number of allocations a project needs, creation succeeds and the project is simply released.
    for (AllocKind kind : {AllocKind::Record, AllocKind::Global}) {
        for (std::int32_t storage : {kStorageRam, kStorageHd}) {
            for (std::int32_t n = 1; n < 40; ++n) {
                FailAllocationAfter(kind, n);
                ProjectPtr project = MakeProject({.storage = storage, .length = 40000, .tracks = 2});
                ResetAllocationFailures();
                if (project) {
                    project.reset();
                    EndWorkSessions();
                    continue;
                }
                // Work sessions are ended before the files are counted, so any file left in the
                // temp directory was left by the failed creation itself.
                EndWorkSessions(); // what stays is what the failure left
                EXPECT_FALSE(Messages().empty()) << n;
                EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
                EXPECT_TRUE(gSystemLists->physicalProjects.IsEmpty());
                EXPECT_THAT(FilesIn(TempPath()), IsEmpty()) << n;
                ClearMessages();
            }
        }
    }
}

TEST_F(ProjectTest, FindProjectComparesLettersWithoutCase)
{
    // The names differ from the searches below only in the case of letters, and in the case of the
    // directory.
    ProjectPtr record = MakeProject({.length = 10, .name = "RECORD.HDP", .directory = "/home/u/HDP"});
    ProjectPtr other = MakeProject({.length = 10, .name = "\xC3\x84RGER.RAP", .directory = "/home/u/RAP"});
    ProjectPtr virtualOne =
        MakeProject({.length = 10, .kind = ProjectKind::Virtual, .name = "V.VIP", .directory = "/v"});
    EXPECT_EQ(FindProject("record.hdp", "/home/u/hdp"), record.get());
    EXPECT_EQ(FindProject("RECORD.HDP", "/home/u/HDP"), record.get());
    // The directory must match exactly apart from letter case, so a trailing slash makes the
    // search fail. A name prefix such as "record" fails too.
    EXPECT_EQ(FindProject("record.hdp", "/home/u/hdp/"), nullptr);
    EXPECT_EQ(FindProject("record", "/home/u/HDP"), nullptr);
    EXPECT_EQ(FindProject("\xC3\x84rger.rap", "/HOME/U/RAP"), other.get());
    // These two names differ in a non-ASCII byte sequence. Folding covers only A-Z, so they do not
    // match, while the ASCII letters around them still compare without case.
    EXPECT_EQ(FindProject("\xC3\xA4rger.rap", "/home/u/RAP"), nullptr) << "only A-Z are folded";
    EXPECT_EQ(FindProject("V.VIP", "/v"), nullptr) << "virtual projects are not searched";
}

TEST_F(ProjectTest, SerialsOutliveAddressesOfFreedRecords)
{
    ProjectPtr first = MakeProject({.length = 10});
    const std::uint64_t firstSerial = first->serial;
    const Project* firstAddress = first.get();
    EXPECT_EQ(FindProjectBySerial(firstSerial), first.get());
    first.reset();
    ProjectPtr second = MakeProject({.length = 10});
    ProjectPtr virtualOne = MakeProject({.length = 10, .kind = ProjectKind::Virtual});
    EXPECT_NE(second->serial, firstSerial);
    // The old serial is not found again even if the allocator gave the new project the same
    // address. Serials, not pointers, identify freed records.
    EXPECT_EQ(FindProjectBySerial(firstSerial), nullptr)
        << "also when the new project took the old address: " << (second.get() == firstAddress);
    EXPECT_EQ(FindProjectBySerial(second->serial), second.get());
    EXPECT_EQ(FindProjectBySerial(virtualOne->serial), virtualOne.get());
    EXPECT_EQ(FindProjectBySerial(kNoSerial), nullptr);

    // A freed entry goes back to the head of the pool's free list, so the
    // next one takes its place.
    PlayListEntry* object = CreatePlayListEntry();
    SampleInfo* host = GetTrack(virtualOne.get(), 0);
    AddTail(&host->objects, object);
    ++host->objectCount;
    const std::uint64_t objectSerial = object->serial;
    EXPECT_EQ(FindObjectBySerial(virtualOne.get(), objectSerial), object);
    // The search covers only the objects on the given project's tracks.
    EXPECT_EQ(FindObjectBySerial(second.get(), objectSerial), nullptr) << "only the project's own tracks";
    Remove(object);
    --host->objectCount;
    FreePlayListEntry(object);
    PlayListEntry* next = CreatePlayListEntry();
    // The reused entry has the same address but a new serial, so the old serial no longer finds
    // anything.
    EXPECT_EQ(next, object);
    AddTail(&host->objects, next);
    ++host->objectCount;
    EXPECT_EQ(FindObjectBySerial(virtualOne.get(), objectSerial), nullptr);
    EXPECT_EQ(FindObjectBySerial(virtualOne.get(), next->serial), next);
    EXPECT_EQ(FindObjectBySerial(nullptr, next->serial), nullptr);
}

TEST_F(ProjectTest, RequireKindShowsItsMessage)
{
    ProjectPtr physical = MakeProject({.length = 10});
    ProjectPtr virtualOne = MakeProject({.length = 10, .kind = ProjectKind::Virtual});
    // Each check returns 1 when the project has the required kind. On failure it returns 0 and
    // adds one message; a null project also counts as a failure.
    EXPECT_EQ(RequirePhysical(physical.get()), 1);
    EXPECT_EQ(RequireVirtual(virtualOne.get()), 1);
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(RequirePhysical(virtualOne.get()), 0);
    EXPECT_EQ(RequirePhysical(nullptr), 0);
    EXPECT_EQ(RequireVirtual(physical.get()), 0);
    EXPECT_EQ(RequireVirtual(nullptr), 0);
    const std::string physicalOnly = "This operation is only available with physical projects(RAM und HD)!";
    const std::string virtualOnly = "This operation is only available with virtual projects!";
    EXPECT_THAT(Messages(), ElementsAre(physicalOnly, physicalOnly, virtualOnly, virtualOnly));
}

TEST_F(ProjectTest, TrackInUseFollowsTheObjectsOfVirtualProjects)
{
    ProjectPtr source = MakeProject({.length = 1000, .tracks = 2});
    ProjectPtr arrangement = MakeProject({.length = 1000, .kind = ProjectKind::Virtual});
    EXPECT_EQ(TrackInUse(source.get()), 0);
    PlayListEntry* object = CreatePlayListEntry();
    object->sourceTrack = GetTrack(source.get(), 1);
    object->sourceProject = source.get();
    // The object records a use of source track 1. While the object is on a track of the virtual
    // project, TrackInUse reports the source project as in use.
    AddUse(object->sourceTrack);
    SampleInfo* host = GetTrack(arrangement.get(), 0);
    AddTail(&host->objects, object);
    ++host->objectCount;
    EXPECT_EQ(TrackInUse(source.get()), 1);
    // Freeing the arrangement releases its objects and their track uses, so the source project is
    // no longer in use.
    arrangement.reset();
    EXPECT_EQ(TrackInUse(source.get()), 0);
}

TEST_F(ProjectTest, FreeProjectReleasesEverythingItOwns)
{
    ProjectPtr project = MakeProject({.length = 50000, .tracks = 2, .kind = ProjectKind::Virtual});
    for (MinList* list : {&project->ranges, &project->cursors}) {
        for (int i = 0; i < 3; ++i)
            AddTail(list, CreatePlayListEntry());
    }
    // An undo copy: a project of the same layout on no list.
    Project* copy = AllocRecord<Project>();
    for (MinList* list : {&copy->tracks, &copy->ranges, &copy->ranges2, &copy->cursors, &copy->undoCopies})
        NewList(list);
    AddTail(&copy->tracks, CreateSample(SampleParams{.length = 10}, nullptr));
    copy->trackCount = 1;
    AddTail(&copy->ranges, CreatePlayListEntry());
    AddTail(&project->undoCopies, copy);
    project->undoCount = 1;

    // The global undo owner and active project point at the project, so freeing it must clear both
    // pointers rather than leave them dangling.
    gSystemLists->undoOwner = project.get();
    gSystemLists->activeProject = project.get();
    project.reset();

    EXPECT_EQ(gSystemLists->undoOwner, nullptr);
    EXPECT_EQ(gSystemLists->activeProject, nullptr);
    EXPECT_EQ(gSystemLists->virtualProjectCount, 0);
    EXPECT_TRUE(gSystemLists->virtualProjects.IsEmpty());
    // Checks the entry pool's free count after the seven entries made here (three ranges, three
    // cursors and one range in the copy) were released together with the project.
    EXPECT_EQ(gSystemLists->freePlayListEntryCount, 50);
    // The fixture checks that every record and block came back.
}

TEST_F(ProjectTest, CreatingAndFreeingProjectsReturnsAllMemory)
{
    // Covers each storage kind plus a virtual project with eight tracks. The pointer into track 3
    // is declared after the project, so it is destroyed first.
    auto cycle = [&] {
        for (std::int32_t storage : {kStorageRam, kStorageHd, kStorageHdNoGraphic}) {
            ProjectPtr project = MakeProject({.storage = storage, .length = 200000, .tracks = 4});
            ASSERT_TRUE(project);
            PointerPtr p(CreateShortPointer(GetTrack(project.get(), 3), 150000, kAccessWrite));
        }
        ProjectPtr virtualOne = MakeProject({.length = 1000, .tracks = 8, .kind = ProjectKind::Virtual});
        ASSERT_TRUE(virtualOne);
    };
    // The first cycle runs before the baseline is taken, so memory kept after first use does not
    // count. Ten more cycles must then leave bytes and global blocks unchanged.
    cycle();
    const std::int32_t bytes = AllocatedBytes();
    const std::int32_t blocks = LiveGlobalBlocks();
    for (int i = 0; i < 10; ++i)
        cycle();
    EXPECT_EQ(AllocatedBytes(), bytes);
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
    EXPECT_THAT(Messages(), IsEmpty());
}

} // namespace
