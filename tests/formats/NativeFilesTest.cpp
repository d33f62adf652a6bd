/*
 * Round-trips projects through the native formats: RAM project files carry their samples inside,
 * while HD project files keep them in separate block files. It also checks that damaged, misplaced
 * or unsaveable files are refused without leaving projects, files or a changed modified flag
 * behind. MakeRichProject sets every setting to a non-default value and gives each track its own
 * pattern. Describe flattens those settings, ranges, cursors and track sections into one string,
 * so a single compare catches any field lost or reordered by save and load. ExpectSameSamples
 * compares the samples separately, and refusals check that ProjectsOnLists() is 0 afterwards.
 */
#include "FormatFixtures.h"

#include "core/Pools.h"
#include "core/Text.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectFile.h"
#include "formats/ProjectTail.h"
#include "formats/RamProjectFile.h"
#include "formats/VirtualProjectFile.h"

#include <sys/resource.h>

#include <csignal>
#include <sstream>

using namespace twr;

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using testing::ElementsAre;
using testing::IsEmpty;
using twrtest::ReadTrack;
using twrtest::Samples;

// Everything a native file keeps of a project, in comparable form.
std::string Describe(Project* p)
{
    // Bits are taken from track 0 only, while sections are printed for every track.
    std::ostringstream s;
    s << "tracks " << p->trackCount << " length " << p->length << " rate " << p->sampleRate << " bits "
      << GetTrack(p, 0)->bits << "\nsettings " << p->sectionCount << ' ' << p->activeSection << ' ' << p->objectDrawMode
      << ' ' << p->gridShown << ' ' << p->verticalFix << ' ' << p->beatsPerBar << '/' << p->beatUnit << ' ' << p->tempo
      << ' ' << p->pulsesPerQuarter << ' ' << p->rasterStep << ' ' << p->rasterOffset << ' ' << p->rasterOn << ' '
      << p->rasterKind << ' ' << p->viewField1 << ' ' << p->viewField2 << ' ' << p->timeUnit << ' ' << p->draggedCursor
      << ' ' << p->rangeState << "\nrange " << p->currentRange.start << ' ' << p->currentRange.end << ' '
      << p->currentRange.upper << ' ' << p->currentRange.lower << "\nmedia " << p->mediaLinkFile << ' '
      << p->mediaLinkFlags << ' ' << p->mediaLinkValue << ' ' << p->mediaLinkFactor << ' ' << int(p->playModeFlags)
      << '\n';
    for (SampleInfo* t : Nodes<SampleInfo>(p->tracks))
        for (const Section& w : t->sections)
            s << "window " << w.upper << ' ' << w.lower << ' ' << w.first << ' ' << w.last << '\n';
    // Ranges and cursors are printed in list order, so a loaded list in another order makes the
    // strings differ.
    for (PlayListEntry* r : Nodes<PlayListEntry>(p->ranges))
        s << "R " << r->name << ' ' << r->sourceStart << ' ' << r->sourceEnd << ' ' << r->lowerBound << ' '
          << r->upperBound << '\n';
    for (PlayListEntry* c : Nodes<PlayListEntry>(p->cursors))
        s << "C " << c->name << ' ' << c->sourceStart << '\n';
    return s.str();
}

class NativeFilesTest : public FormatTest {
protected:
    // A project with distinct samples per track, ranges, cursors and
    // settings that differ from every default.
    ProjectPtr MakeRichProject(std::int32_t storage, std::int32_t tracks, std::int32_t bits, const char* name)
    {
        // A failed make returns the null project unchanged so callers can assert on it.
        ProjectPtr p = MakeProject(
            {.storage = storage, .length = 40000, .bits = bits, .tracks = tracks, .sampleRate = 32000, .name = name});
        if (!p)
            return p;
        // Seed t + 3 gives every track a different pattern, so tracks swapped or duplicated on
        // load are caught.
        for (std::int32_t t = 0; t < tracks; ++t)
            twrtest::WriteTrack(GetTrack(p.get(), t), twrtest::Pattern(40000, bits, static_cast<std::uint32_t>(t + 3)));
        BuildProjectGraphic(p.get(), 0, p->length);
        EXPECT_TRUE(AppendRange(p.get(), 100, 2000, -300, 400, "Verse"));
        EXPECT_TRUE(AppendRange(p.get(), 5000, 6000, -30000, 30000, "A name of twenty-nine letters"));
        // Cursors go in out of position order, and two share position 900, so the printed cursor
        // list also covers order and duplicate positions.
        EXPECT_TRUE(InsertCursor(p.get(), 900, "2"));
        EXPECT_TRUE(InsertCursor(p.get(), 50, "1"));
        EXPECT_TRUE(InsertCursor(p.get(), 900, "same place"));
        p->sectionCount = 3;
        p->activeSection = 2;
        p->objectDrawMode = 1;
        p->gridShown = 1;
        p->verticalFix = 1;
        p->beatsPerBar = 7;
        p->beatUnit = 8;
        p->tempo = 133.5f;
        p->pulsesPerQuarter = 480;
        p->rasterStep = 1234;
        p->rasterOffset = 56;
        p->rasterOn = 1;
        p->rasterKind = 4;
        p->viewField1 = 11;
        p->viewField2 = 22;
        p->rangeState = 3;
        p->timeUnit = kUnitBars;
        p->draggedCursor = 4321;
        p->currentRange = {10, 20000, 1000, -2000};
        CopyToField(p->mediaLinkFile, "song.mid");
        p->mediaLinkFlags = 1;
        p->mediaLinkValue = 250;
        p->mediaLinkFactor = 1.25;
        p->playModeFlags = 0x08;
        // Fills three sections per track to match sectionCount 3; for s = 2 that is upper 201,
        // lower -201, first 2, last 30002.
        for (SampleInfo* t : Nodes<SampleInfo>(p->tracks))
            for (int s = 0; s < 3; ++s)
                t->sections[s] = Section{.upper = 100 * s + 1, .lower = -100 * s - 1, .first = s, .last = 30000 + s};
        return p;
    }

    void ExpectSameSamples(Project* a, Project* b)
    {
        // On a count mismatch the ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(a->trackCount, b->trackCount);
        for (std::int32_t t = 0; t < a->trackCount; ++t)
            EXPECT_EQ(ReadTrack(GetTrack(a, t)), ReadTrack(GetTrack(b, t))) << "track " << t;
    }
};

TEST_F(NativeFilesTest, RamProjectRoundTripsSamplesRangesCursorsAndSettings)
{
    for (std::int32_t bits : {8, 16}) {
        ProjectPtr original = MakeRichProject(kStorageRam, 3, bits, "RICH.RAP");
        ASSERT_TRUE(original);
        const std::string path = PathOf("ram/rich.rap");
        ASSERT_TRUE(SaveProjectFile(original.get(), path.c_str()));
        ProjectPtr loaded(LoadRamProjectFile(path.c_str(), kLoadRam));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Describe(loaded.get()), Describe(original.get()));
        ExpectSameSamples(original.get(), loaded.get());
        // The loaded name follows the file name, rich.rap, not the project's RICH.RAP.
        EXPECT_STREQ(loaded->name, "rich.rap");
        EXPECT_EQ(loaded->storage, kStorageRam);
        // A freshly loaded project counts as unmodified.
        EXPECT_EQ(loaded->modified, 0);
        // The graphic data is built.
        EXPECT_EQ(ReadTrack(GetTrack(loaded.get(), 1)->graphic), ReadTrack(GetTrack(original.get(), 1)->graphic));
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(NativeFilesTest, HdProjectRoundTripsThroughItsBlockFiles)
{
    ProjectPtr original = MakeRichProject(kStorageHd, 2, 16, "TAKE.HDP");
    ASSERT_TRUE(original);
    const std::string path = PathOf("TAKE.HDP");
    ASSERT_TRUE(SaveProjectFile(original.get(), path.c_str()));
    // The expected size is a sum of fixed parts with no term that grows with the 2 × 40000
    // samples, so it fails if samples land in the project file itself.
    EXPECT_EQ(std::filesystem::file_size(path), 8u + 28 + 4 + 2 * 62 + 4 + 4 + 3 * 50 + 348) << "no samples inside";
    const std::string description = Describe(original.get());
    const Samples track1 = ReadTrack(GetTrack(original.get(), 1));
    // The original is freed before loading, so the loaded project must come from the project file
    // and block files alone.
    original.reset();
    ProjectPtr loaded(LoadHdProjectFile(path.c_str()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->storage, kStorageHd);
    EXPECT_EQ(Describe(loaded.get()), description);
    EXPECT_EQ(ReadTrack(GetTrack(loaded.get(), 1)), track1);
    EXPECT_EQ(loaded->modified, 0);

    // Saved under another name, the samples go along into new block files.
    const std::string copy = PathOf("ram/COPY.HDP");
    // Saving to a new path writes block files for that path, and reopening through OpenProjectFile
    // proves the copy does not rely on the old ones.
    ASSERT_TRUE(SaveProjectFile(loaded.get(), copy.c_str()));
    loaded.reset();
    ProjectPtr second(OpenProjectFile(copy.c_str()));
    ASSERT_TRUE(second);
    EXPECT_EQ(ReadTrack(GetTrack(second.get(), 1)), track1);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(NativeFilesTest, HdProjectWithoutItsSampleFileIsRefused)
{
    ProjectPtr original = MakeRichProject(kStorageHd, 1, 16, "GONE.HDP");
    ASSERT_TRUE(SaveProjectFile(original.get(), PathOf("GONE.HDP").c_str()));
    original.reset();
    // Removes the block file of track 0, whose name is built from the directory and the project
    // file name.
    std::filesystem::remove(SampleFileName(TempPath().c_str(), "GONE.HDP", 0));
    EXPECT_FALSE(LoadHdProjectFile(PathOf("GONE.HDP").c_str()));
    EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Cannot open File")));
    // A refused load leaves no project on the lists.
    EXPECT_EQ(ProjectsOnLists(), 0);
}

TEST_F(NativeFilesTest, ZeroBarValuesLoadAsDefaults)
{
    ProjectPtr original = MakeProject({.length = 10, .tracks = 1, .name = "Z.RAP"});
    original->tempo = 0.0f;
    original->pulsesPerQuarter = 0;
    original->beatsPerBar = 0;
    original->beatUnit = 0;
    original->sectionCount = 2; // no ranges, no cursors: the block behind them is still read
    const std::string path = PathOf("z.rap");
    ASSERT_TRUE(SaveProjectFile(original.get(), path.c_str()));
    ProjectPtr loaded(OpenProjectFile(path.c_str()));
    ASSERT_TRUE(loaded);
    // Zero tempo, pulses and bar values read back as 120, 96 and 4/4.
    EXPECT_EQ(loaded->tempo, 120.0f);
    EXPECT_EQ(loaded->pulsesPerQuarter, 96);
    EXPECT_EQ(loaded->beatsPerBar, 4);
    EXPECT_EQ(loaded->beatUnit, 4);
    EXPECT_EQ(loaded->sectionCount, 2);
}

TEST_F(NativeFilesTest, DamagedRamProjectFilesLeaveNothingBehind)
{
    ProjectPtr original = MakeRichProject(kStorageRam, 2, 16, "D.RAP");
    const std::string path = PathOf("d.rap");
    ASSERT_TRUE(SaveProjectFile(original.get(), path.c_str()));
    original.reset();
    // These unchanged bytes are the base that every mutation below starts from.
    const std::vector<std::uint8_t> good = ReadFile(path);

    // Cut inside the samples: the header promises more than the file holds.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + 1000);
    // Requested 160000 is 2 tracks × 40000 samples × 2 bytes; Actual 964 is the 1000 kept bytes
    // minus the 36-byte header.
    EXPECT_FALSE(LoadRamProjectFile(WriteFile("cut.rap", cut).c_str()));
    EXPECT_THAT(Messages(), ElementsAre(testing::HasSubstr("Requested: 160000 Actual: 964")));
    EXPECT_EQ(ProjectsOnLists(), 0);

    // Absurd header values.
    for (auto [offset, value] : {std::pair{12, 0}, {12, 40}, {20, 9}, {20, -1}, {24, -5}, {24, 0x7FFFFFFF}}) {
        ClearMessages();
        std::vector<std::uint8_t> bad = good;
        for (int i = 0; i < 4; ++i)
            bad[static_cast<std::size_t>(offset + i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
        EXPECT_FALSE(LoadRamProjectFile(WriteFile("bad.rap", bad).c_str())) << offset << " " << value;
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_EQ(ProjectsOnLists(), 0);
    }

    // A range count no file could hold ends the list reading; the samples stay.
    ClearMessages();
    std::vector<std::uint8_t> ranges = good;
    // The count sits right behind the 36-byte header and the 160000 sample bytes.
    const std::size_t countAt = 36 + 160000;
    // Setting the top byte of that little-endian word adds 0x40000000 (1073741824) to the count.
    ranges[countAt + 3] = 0x40;
    ProjectPtr kept(LoadRamProjectFile(WriteFile("ranges.rap", ranges).c_str()));
    ASSERT_TRUE(kept);
    // The load still succeeds, with the ranges dropped, rangeCount 0 and one read error message.
    EXPECT_EQ(kept->rangeCount, 0);
    EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Read error in File")));

    ClearMessages();
    // A file that starts with other tags is refused with the format message.
    EXPECT_FALSE(LoadRamProjectFile(WriteFile("wrong.rap", Bytes().Tag("VORN").Tag("PLAY").I32(1)).c_str()));
    EXPECT_THAT(Messages(), ElementsAre("Wroong file format !"));
}

TEST_F(NativeFilesTest, PathsTheProjectCannotHoldAreRefused)
{
    // A file there could not be opened again, so it is not written; a file
    // put there otherwise is not opened (saving would go to the cut-off
    // directory).
    ProjectPtr p = MakeProject({.length = 10, .tracks = 1, .name = "L.RAP"});
    // A 100-letter directory name puts every path below it past the project path limit.
    const std::string deep = PathOf(std::string(100, 'd'));
    std::filesystem::create_directories(deep);
    for (const char* name : {"/l.rap", "/l.hdp", "/l.vip"}) {
        ClearMessages();
        const std::string path = deep + name;
        // The virtual and RAM projects go through SaveProjectFile, while the HD case calls
        // WriteHdProjectFile directly.
        if (std::string(name) == "/l.vip") {
            ProjectPtr v = MakeProject({.length = 10, .tracks = 1, .kind = ProjectKind::Virtual, .name = "V.VIP"});
            EXPECT_FALSE(SaveProjectFile(v.get(), path.c_str()));
        }
        else if (std::string(name) == "/l.hdp") {
            EXPECT_FALSE(WriteHdProjectFile(p.get(), path.c_str()));
        }
        else {
            EXPECT_FALSE(SaveProjectFile(p.get(), path.c_str()));
        }
        EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Path too long for a project"))) << name;
        // An empty directory shows that nothing was created, not even a partial or temporary file.
        EXPECT_TRUE(std::filesystem::is_empty(deep)) << name;
    }
    // The block files of an HD project have a shorter limit of their own.
    const std::string longName = PathOf(std::string(60, 'd')) + "/" + std::string(80, 'n') + ".hdp";
    std::filesystem::create_directories(DirName(longName));
    ClearMessages();
    EXPECT_FALSE(WriteHdProjectFile(p.get(), longName.c_str()));
    EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Path too long for the block files")));
    EXPECT_TRUE(std::filesystem::is_empty(DirName(longName)));

    // The file is saved at a short path and copied in, so a file exists under the too-deep
    // directory without the saver writing it.
    ASSERT_TRUE(SaveProjectFile(p.get(), PathOf("l.rap").c_str()));
    std::filesystem::copy_file(PathOf("l.rap"), deep + "/l.rap");
    p.reset();
    ClearMessages();
    EXPECT_FALSE(OpenProjectFile((deep + "/l.rap").c_str()));
    EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Path too long for a project")));
    EXPECT_EQ(ProjectsOnLists(), 0);
}

TEST_F(NativeFilesTest, FailedSaveKeepsThePreviousFileAndTheModifiedFlag)
{
    ProjectPtr p = MakeRichProject(kStorageRam, 1, 16, "KEEP.RAP");
    const std::string path = PathOf("keep.rap");
    ASSERT_TRUE(SaveProjectFile(p.get(), path.c_str()));
    const std::vector<std::uint8_t> before = ReadFile(path);
    p->modified = 1;
    // A file size limit makes the writes fail part-way (as a full disk would).
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit small = previousLimit;
    // 4096 bytes is far below the 80000 bytes of 40000 16-bit samples, so the save fails part-way.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = SaveProjectFile(p.get(), path.c_str());
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(p->modified, 1);
    // The previous file stays byte-for-byte as before, and the modified flag stays 1.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Project not saved")));
    // No entry whose name begins with .keep.rap may remain in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(TempPath()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".keep.rap")) << "temporary file left behind";
    // A save into a directory that does not exist fails as well.
    EXPECT_FALSE(SaveProjectFile(p.get(), PathOf("no/such/dir/x.rap").c_str()));
}

} // namespace
