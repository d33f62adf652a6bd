/*
 * Checks loading and saving of virtual project files, whose objects play spans of tracks in other
 * (source) projects. Vip lays out such a file byte by byte from ObjectSpec records. The fixture
 * saves a two-track source LOOP.RAP into the RAM directory, where loading looks for sources by
 * name. The tests cover round trips through SaveProjectFile, how fades and positions are checked
 * against the source, refused source names, HD sources, sources that are missing and opened later,
 * malformed headers, and the loadErrors count that marks a lossy load.
 */
#include "FormatFixtures.h"

#include "core/Pools.h"
#include "edit/ObjectCreation.h"
#include "formats/MissingSources.h"
#include "formats/NativeRecords.h"
#include "formats/ProjectFile.h"
#include "formats/ProjectTail.h"
#include "formats/RamProjectFile.h"
#include "formats/VirtualProjectFile.h"

using namespace twr;

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using testing::ElementsAre;
using testing::IsEmpty;

struct ObjectSpec {
    // The defaults describe a valid object: samples 0..100 of track 0 of LOOP.RAP placed at
    // 0..100, with no fades.
    std::int32_t sourceStart = 0, sourceEnd = 100, start = 0, end = 100;
    std::uint16_t sourceFlags = 0;
    std::int32_t hotspot = 0, flags = 0, colour = 0;
    std::int16_t group = 0, previousGroup = 0;
    std::int32_t background = 0xFFFFFF, fadeIn = 0, fadeOut = 0, volume = 65535;
    std::int16_t sourceTrack = 0;
    std::string name = "obj";
    std::string source = "LOOP.RAP";
};

// A virtual project file laid out byte by byte.
Bytes Vip(std::int32_t length, const std::vector<std::vector<ObjectSpec>>& tracks, std::int32_t rate = 44100)
{
    Bytes b;
    // Header: two tags, the track count, then the project length.
    b.Tag("VORN").Tag("PLAY").I32(static_cast<std::int64_t>(tracks.size())).I32(length);
    for (const auto& objects : tracks) {
        b.I32(static_cast<std::int64_t>(objects.size()));
        for (const ObjectSpec& o : objects) {
            // Each record is 342 bytes: 16 bytes of positions, 2 of source flags, 4 of hotspot, 8
            // of flags and colour, 4 of groups, 8 of background and fade-in, 8 of fade-out and
            // volume, 2 of source track, then the name in 160 bytes and the source in 130 bytes.
            b.I32(o.sourceStart).I32(o.sourceEnd).I32(o.start).I32(o.end).I16(o.sourceFlags).I32(o.hotspot);
            b.I32(o.flags).I32(o.colour).I16(o.group).I16(o.previousGroup).I32(o.background).I32(o.fadeIn);
            b.I32(o.fadeOut).I32(o.volume).I16(o.sourceTrack).Text(o.name.c_str(), 160).Text(o.source.c_str(), 130);
        }
    }
    // After the tracks: the rate, three 32-bit fields and a 348-byte settings block, all zero
    // here.
    b.I32(rate).I32(0).I32(0).I32(0).Zeros(348);
    return b;
}

class VirtualFilesTest : public FormatTest {
protected:
    // The source "LOOP.RAP": two tracks of 1000 samples, saved in the RAM
    // directory; kept open unless closed.
    Project* MakeSource()
    {
        ProjectPtr p = MakeFilledProject({.length = 0, .tracks = 2, .name = "LOOP.RAP"}, twrtest::Pattern(1000));
        EXPECT_TRUE(SaveProjectFile(p.get(), (TempPath() + "/ram/LOOP.RAP").c_str()));
        // Released so that the caller owns the source and decides when to free it.
        return p.release();
    }
    // Walks the track's object list to the index-th entry, or returns null when the list is
    // shorter.
    PlayListEntry* Object(Project* vip, std::int32_t track, std::size_t index)
    {
        std::size_t i = 0;
        for (PlayListEntry* e : Nodes<PlayListEntry>(GetTrack(vip, track)->objects))
            if (i++ == index)
                return e;
        return nullptr;
    }
    // Written into the vip subdirectory, so the source name has to be resolved in the RAM
    // directory rather than beside the file.
    Project* Load(const Bytes& bytes) { return LoadVirtualProjectFile(WriteFile("vip/test.vip", bytes).c_str()); }
};

TEST_F(VirtualFilesTest, ObjectsRangesAndSettingsRoundTrip)
{
    Project* source = MakeSource();
    ObjectSpec a{.sourceStart = 10,
                 .sourceEnd = 510,
                 .start = 2000,
                 .end = 2500,
                 .hotspot = 7,
                 .flags = 5,
                 .colour = 0x123456,
                 .group = 3,
                 .previousGroup = 2,
                 .background = 0xABCDEF,
                 .fadeIn = 100,
                 .fadeOut = 200,
                 .volume = 30000,
                 .sourceTrack = 1,
                 .name = "first object"};
    ObjectSpec b{.sourceStart = 0, .sourceEnd = 1000, .start = 0, .end = 1000, .name = "whole"};
    Project* vip = Load(Vip(5000, {{a, b}, {}, {b}, {}}, 48000));
    ASSERT_TRUE(vip);
    EXPECT_THAT(Messages(), IsEmpty());
    // Added after loading so that the saved file carries a range, a cursor and a tempo in its
    // tail.
    ASSERT_TRUE(AppendRange(vip, 1, 2, 3, 4, "range"));
    ASSERT_TRUE(InsertCursor(vip, 99, "cursor"));
    vip->tempo = 90.0f;
    const std::string saved = PathOf("vip/again.vip");
    ASSERT_TRUE(SaveProjectFile(vip, saved.c_str()));
    // The writer's bytes are those of the layout.
    std::vector<std::uint8_t> bytes = ReadFile(saved);
    std::vector<std::uint8_t> expected = Vip(5000, {{a, b}, {}, {b}, {}}, 48000).Data();
    // Compares everything up to and including the rate. The last 12 + 348 bytes now hold the
    // range, cursor and tempo and may differ from the zeros Vip wrote.
    ASSERT_GT(bytes.size(), expected.size() - 348 - 12);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end() - 348 - 12, bytes.begin()));

    FreeProject(vip);
    FreeProject(source);
    // Loading again finds the source in the RAM directory and loads it.
    std::vector<Project*> loadedSources;
    // The hook records each source project that loading opens. The previous hook is restored right
    // after.
    SourceProjectHook previous = SetSourceProjectHook([&](Project* p) { loadedSources.push_back(p); });
    ProjectPtr again(LoadVirtualProjectFile(saved.c_str()));
    SetSourceProjectHook(previous);
    ASSERT_TRUE(again);
    ASSERT_EQ(loadedSources.size(), 1u);
    EXPECT_STREQ(loadedSources[0]->name, "LOOP.RAP");
    EXPECT_EQ(again->trackCount, 4);
    EXPECT_EQ(again->length, 5000);
    EXPECT_EQ(again->sampleRate, 48000);
    EXPECT_EQ(again->tempo, 90.0f);
    EXPECT_EQ(again->rangeCount, 1);
    EXPECT_EQ(again->cursorCount, 1);
    ASSERT_EQ(GetTrack(again.get(), 0)->objectCount, 2);
    EXPECT_EQ(GetTrack(again.get(), 2)->objectCount, 1);
    const PlayListEntry* e = Object(again.get(), 0, 0);
    EXPECT_EQ(e->sourceProject, loadedSources[0]);
    EXPECT_EQ(e->sourceTrack, GetTrack(loadedSources[0], 1));
    // Object b uses track 0 and appears on tracks 0 and 2, while a uses track 1, hence use counts
    // of 2 and 1.
    EXPECT_EQ(GetTrack(loadedSources[0], 0)->useCount, 2);
    EXPECT_EQ(GetTrack(loadedSources[0], 1)->useCount, 1);
    EXPECT_EQ(std::tuple(e->sourceStart, e->sourceEnd, e->start, e->end, e->hotspot, e->flags, e->colour),
              std::tuple(10, 510, 2000, 2500, 7, 5u, 0x123456u));
    EXPECT_EQ(std::tuple(e->group, e->previousGroup, e->backgroundColour, e->fadeIn, e->fadeOut, e->volume),
              std::tuple(std::int16_t{3}, std::int16_t{2}, 0xABCDEFu, 100, 200, 30000));
    EXPECT_STREQ(e->name, "first object");
}

TEST_F(VirtualFilesTest, FadesOutsideTheObjectLoadAsZero)
{
    ProjectPtr source(MakeSource());
    // Each pair is (fade-in, fade-out) on the default 100-sample object. Negative values and 101
    // exceed the object and load as 0. 100 fits exactly, and 40+60 fits, so both stay.
    const std::vector<std::pair<std::int32_t, std::int32_t>> fades = {{-5, -1}, {101, 101}, {100, 100}, {40, 60}};
    std::vector<ObjectSpec> objects;
    for (auto [in, out] : fades)
        objects.push_back({.fadeIn = in, .fadeOut = out});
    ProjectPtr vip(Load(Vip(1000, {objects})));
    ASSERT_TRUE(vip);
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{0, 0}, {0, 0}, {100, 100}, {40, 60}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PlayListEntry* e = Object(vip.get(), 0, i);
        ASSERT_TRUE(e);
        EXPECT_EQ(std::pair(e->fadeIn, e->fadeOut), expected[i]) << i;
    }
}

TEST_F(VirtualFilesTest, ObjectsMustLieInsideTheirSource)
{
    ProjectPtr source(MakeSource());
    // LOOP.RAP has 1000 samples and two tracks, so 900..1000 just fits and 901..1001 runs one past
    // the end. A start of -1 lies before the source, and a placement of 50 samples against a
    // 100-sample span contradicts itself.
    ProjectPtr vip(
        Load(Vip(5000, {{
                           {.sourceStart = 900, .sourceEnd = 1000, .start = 0, .end = 100, .name = "to the end"},
                           {.sourceStart = 901, .sourceEnd = 1001, .start = 0, .end = 100, .name = "one behind"},
                           {.sourceStart = -1, .sourceEnd = 99, .start = 0, .end = 100, .name = "before"},
                           {.sourceStart = 0, .sourceEnd = 100, .start = 0, .end = 50, .name = "lengths differ"},
                           {.sourceTrack = 2, .name = "no such track"},
                       }})));
    ASSERT_TRUE(vip);
    // Records that contradict themselves are dropped; the others stay, those
    // outside their source without sound.
    ASSERT_EQ(GetTrack(vip.get(), 0)->objectCount, 3);
    EXPECT_STREQ(Object(vip.get(), 0, 0)->name, "to the end");
    EXPECT_EQ(Object(vip.get(), 0, 0)->sourceProject, source.get());
    for (std::size_t i : {1u, 2u}) {
        EXPECT_TRUE(IsObjectWithoutSound(*Object(vip.get(), 0, i))) << i;
        EXPECT_STREQ(Object(vip.get(), 0, i)->missingSource, "LOOP.RAP") << i;
    }
    EXPECT_EQ(Object(vip.get(), 0, 2)->missingTrack, 2);
    // Several bad records still count as a single load error.
    EXPECT_EQ(vip->loadErrors, 1);
    EXPECT_THAT(Messages(),
                ElementsAre("Playlist-entry behind physical sample", "Playlist-entry behind physical sample",
                            "Playlist-entry behind physical sample", testing::HasSubstr("track 3")));
}

TEST_F(VirtualFilesTest, SourceNamesMatchWithoutRegardToCase)
{
    ProjectPtr source(MakeSource());
    ProjectPtr vip(Load(Vip(1000, {{{.source = "loop.rap"}}})));
    ASSERT_TRUE(vip);
    EXPECT_EQ(Object(vip.get(), 0, 0)->sourceProject, source.get());
    // A case-insensitive match reuses the open LOOP.RAP, so the physical project count stays 1.
    EXPECT_EQ(gSystemLists->physicalProjectCount, 1) << "nothing loaded a second time";
}

TEST_F(VirtualFilesTest, SourceNamesThatLeaveTheirDirectoryAreRefused)
{
    // A file the name would reach if it were followed.
    ProjectPtr outside = MakeFilledProject({.tracks = 1, .name = "OUT.RAP"}, twrtest::Pattern(200));
    ASSERT_TRUE(SaveProjectFile(outside.get(), PathOf("OUT.RAP").c_str()));
    outside.reset();
    // Parent steps, an absolute path, "ram/../x.rap" and an empty name are all refused. The
    // repeated "../OUT.RAP" is reported once, so five objects give four messages.
    ProjectPtr vip(Load(Vip(1000, {{{.source = "../OUT.RAP"}, {.source = "../OUT.RAP"}},
                                   {{.source = PathOf("OUT.RAP")}, {.source = "ram/../x.rap"}, {.source = ""}}})));
    ASSERT_TRUE(vip);
    EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
    EXPECT_EQ(CountObjectsWithoutSound(vip.get()), 5) << "kept, never followed";
    EXPECT_THAT(Messages(), ElementsAre("Source project name refused: ../OUT.RAP",
                                        "Source project name refused: " + PathOf("OUT.RAP"),
                                        "Source project name refused: ram/../x.rap", "Source project name refused: "));
}

TEST_F(VirtualFilesTest, HdSourcesAreMarkedAndOpenedFromTheHdDirectory)
{
    ProjectPtr hd = MakeFilledProject({.storage = kStorageHd, .tracks = 1, .name = "TAKE.HDP", .directory = nullptr},
                                      twrtest::Pattern(3000));
    ASSERT_TRUE(hd);
    const std::string hdPath = TempPath() + "/hd/TAKE.HDP";
    ASSERT_TRUE(SaveProjectFile(hd.get(), hdPath.c_str()));
    ProjectPtr vip = MakeProject({.length = 5000, .tracks = 1, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    ASSERT_TRUE(PlaceObject(GetTrack(vip.get(), 0), {hd.get(), GetTrack(hd.get(), 0), 0, 3000, 0}));
    const std::string vipPath = PathOf("vip/hd.vip");
    ASSERT_TRUE(SaveProjectFile(vip.get(), vipPath.c_str()));
    // 16 header bytes plus the track's 4-byte count reach the first record, and byte 17 of the
    // record is the high byte of its little-endian source flags.
    EXPECT_EQ(ReadFile(vipPath)[16 + 4 + 17], 0x80) << "source flag bit 15 marks an HD source";
    vip.reset();
    hd.reset();
    ProjectPtr again(LoadVirtualProjectFile(vipPath.c_str()));
    ASSERT_TRUE(again);
    const PlayListEntry* e = Object(again.get(), 0, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->sourceProject->storage, kStorageHd);
    EXPECT_EQ(twrtest::ReadTrack(e->sourceTrack), twrtest::Pattern(3000));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(VirtualFilesTest, MissingSourceIsReportedOnceAndItsObjectsKeptWithoutSound)
{
    // Three objects on two tracks all name the absent LOOP.RAP. It is reported in one message and
    // counted as one load error.
    ProjectPtr vip(Load(Vip(1000, {{{.name = "a"}, {.name = "b"}}, {{.name = "c"}}}, 22050)));
    ASSERT_TRUE(vip);
    EXPECT_THAT(Messages(), ElementsAre("Cannot open File\n " + TempPath() + "/ram/LOOP.RAP\n"));
    EXPECT_EQ(GetTrack(vip.get(), 0)->objectCount, 2);
    EXPECT_EQ(CountObjectsWithoutSound(vip.get()), 3);
    EXPECT_EQ(vip->loadErrors, 1);
}

// An object whose source is missing is saved as it was loaded and plays its
// source again once that project is opened.
TEST_F(VirtualFilesTest, MissingSourceIsKeptThroughASaveAndFoundAgain)
{
    const Bytes original = Vip(1000,
                               {{{.sourceStart = 100,
                                  .sourceEnd = 300,
                                  .start = 600,
                                  .end = 800,
                                  .sourceFlags = 0,
                                  .hotspot = 5,
                                  .name = "Hook",
                                  .source = "loop.rap"}},
                                {{.sourceTrack = 1, .name = "Right", .source = "loop.rap"},
                                 {.sourceFlags = kSourceIsHd, .name = "Take", .source = "TAKE.HDP"}}},
                               22050);
    // Source names are lowercase and the last object carries kSourceIsHd; the save must keep both
    // unchanged.
    ProjectPtr vip(Load(original));
    ASSERT_TRUE(vip);
    ASSERT_EQ(CountObjectsWithoutSound(vip.get()), 3);
    const std::string copy = PathOf("vip/copy.vip");
    ASSERT_TRUE(SaveProjectFile(vip.get(), copy.c_str()));
    // Tags, counts, every object record and the rate as they were.
    const std::size_t objects = 8 + 8 + 4 + kObjectRecordSize + 4 + 2 * kObjectRecordSize + 4;
    const std::vector<std::uint8_t> written = ReadFile(copy);
    ASSERT_GE(written.size(), objects);
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + objects, original.Data().begin()));

    // The source appears: opening it attaches the objects that name it.
    ProjectPtr(MakeSource()).reset();
    // Drops messages left by the earlier load so that any new message would show.
    ClearMessages();
    ProjectPtr source(OpenProjectFile((TempPath() + "/ram/LOOP.RAP").c_str()));
    ASSERT_TRUE(source);
    const PlayListEntry* hook = Object(vip.get(), 0, 0);
    EXPECT_EQ(hook->sourceProject, source.get());
    EXPECT_EQ(hook->sourceTrack, GetTrack(source.get(), 0));
    EXPECT_EQ(Object(vip.get(), 1, 0)->sourceTrack, GetTrack(source.get(), 1));
    EXPECT_EQ(GetTrack(source.get(), 1)->useCount, 1);
    EXPECT_TRUE(IsObjectWithoutSound(*Object(vip.get(), 1, 1))) << "another source is still missing";
    EXPECT_STREQ(Object(vip.get(), 1, 1)->missingSource, "TAKE.HDP");

    // Loading the saved copy finds the now open source directly.
    ProjectPtr again(LoadVirtualProjectFile(copy.c_str()));
    ASSERT_TRUE(again);
    EXPECT_EQ(Object(again.get(), 1, 0)->sourceTrack, GetTrack(source.get(), 1));
    EXPECT_EQ(CountObjectsWithoutSound(again.get()), 1);
    vip.reset();
    again.reset();
    // Freeing both virtual projects must give back every use they took on the source track.
    EXPECT_EQ(GetTrack(source.get(), 1)->useCount, 0) << "every use given back";
}

TEST_F(VirtualFilesTest, HostileHeadersCreateNothing)
{
    // Nine tracks, zero tracks and a negative length are each refused before any project is
    // created.
    EXPECT_FALSE(Load(Vip(1000, std::vector<std::vector<ObjectSpec>>(9))));
    EXPECT_FALSE(Load(Bytes().Tag("VORN").Tag("PLAY").I32(0).I32(10)));
    EXPECT_FALSE(Load(Bytes().Tag("VORN").Tag("PLAY").I32(2).I32(-10)));
    EXPECT_THAT(Messages(), ElementsAre("Wroong file format !", "Wroong file format !", "Wroong file format !"));
    EXPECT_EQ(ProjectsOnLists(), 0);
    // An object count beyond the file ends the reading with a message.
    ClearMessages();
    // A count of 0x7FFFFFFF objects after 16 header bytes cannot be read. The project is still
    // returned, with a read error message.
    ProjectPtr vip(Load(Bytes().Tag("VORN").Tag("PLAY").I32(1).I32(10).I32(0x7FFFFFFF)));
    ASSERT_TRUE(vip);
    EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Read error in File")));
}

} // namespace

namespace {

// Files that lose something when they are loaded say so, so that they are
// not saved over themselves without a word.
TEST_F(VirtualFilesTest, ProjectsLoadedWithLossAreMarked)
{
    ProjectPtr source(MakeSource());
    // One track holding one default object, which is valid against LOOP.RAP.
    const Bytes whole = Vip(1000, {{{}}});
    std::vector<std::uint8_t> cut = whole.Data();
    cut.resize(cut.size() - 100); // the settings block is cut off
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int32_t loadErrors;
    };
    const Case cases[] = {
        {"complete", whole.Data(), 0},
        {"missing source", Vip(1000, {{{}, {.source = "NONE.RAP"}}}).Data(), 1},
        {"object behind its source", Vip(1000, {{{.sourceEnd = 2000, .end = 2000}}}).Data(), 1},
        {"cut off", cut, 1},
    };
    for (const Case& c : cases) {
        ClearMessages();
        ProjectPtr vip(LoadVirtualProjectFile(WriteFile("vip/test.vip", c.bytes).c_str()));
        ASSERT_TRUE(vip) << c.what;
        EXPECT_EQ(vip->loadErrors, c.loadErrors) << c.what;
    }

    // A RAM project file cut off behind its samples.
    const std::string path = TempPath() + "/ram/LOOP.RAP";
    std::vector<std::uint8_t> ram = ReadFile(path);
    ram.resize(ram.size() - 10);
    ClearMessages();
    ProjectPtr damaged(LoadRamProjectFile(WriteFile("ram/CUT.RAP", ram).c_str(), kLoadRam));
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->loadErrors, 1);
    ProjectPtr intact(LoadRamProjectFile(path.c_str(), kLoadRam));
    ASSERT_TRUE(intact);
    EXPECT_EQ(intact->loadErrors, 0);
}

} // namespace
