#include "FileSizeLimit.h"
#include "FormatFixtures.h"
#include "HdSaveStepHook.h"

#include "core/BlockFile.h"
#include "core/SystemLists.h"
#include "core/WorkArea.h"
#include "edit/ClipEdit.h"
#include "edit/Undo.h"
#include "formats/HdProjectFile.h"
#include "formats/HdProjectFiles.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectFile.h"

#include <map>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace twr;

namespace {

using fmttest::FormatTest;

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using twrtest::Pattern;
using twrtest::ReadTrack;
using twrtest::Samples;

using FileMap = std::map<std::string, std::vector<std::uint8_t>>;

// Samples of a track file of several chunks: a small edit leaves most of it
// shared with the project's file.
constexpr std::int32_t kSeveralChunks = static_cast<std::int32_t>(kBlockFileChunkBytes * 9 / 4);

// Edits of an HD project go to working files of the program's own; the
// project's files (and every other file of the folder) change only when the
// project is saved.
class HdWorkingFilesTest : public FormatTest {
protected:
    void TearDown() override
    {
        gSettings.undoFlags = 0;
        EndWorkSessions();
        FormatTest::TearDown();
    }

    // The files of a folder (no directories: the work area is the program's).
    static FileMap Snapshot(const std::string& directory)
    {
        FileMap files;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            if (entry.is_regular_file() || entry.is_symlink())
                files[entry.path().filename().string()] = ReadFile(entry.path().string());
        return files;
    }

    // Saves a two-track HD project of samples at path.
    void SaveHd(const std::string& path, const Samples& samples)
    {
        ProjectPtr p = MakeFilledProject({.storage = kStorageHd, .tracks = 2, .name = "SRC.HDP"}, samples);
        ASSERT_TRUE(p);
        BuildProjectGraphic(p.get(), 0, p->length);
        ASSERT_TRUE(SaveProjectFile(p.get(), path.c_str()));
    }

    static void Mark(Project* project, SampleIndex s, SampleIndex e) { project->currentRange = {s, e, 0, 0}; }

    static std::vector<Samples> Load(const std::string& path)
    {
        ProjectPtr p(LoadHdProjectFile(path.c_str()));
        if (!p)
            return {};
        return {ReadTrack(GetTrack(p.get(), 0)), ReadTrack(GetTrack(p.get(), 1))};
    }
};

// The reproductions: edits, clip, undo copy and exchange of a project
// itself named Clip, Undo or Temp (either case), with a user's Clip, Undo
// and Temp beside it, never change a file before the project is saved.
TEST_F(HdWorkingFilesTest, EditsClipAndUndoLeaveEveryFileUntilSaved)
{
    const Samples original = Pattern(3000, 16, 1);
    int folder = 0;
    for (const char* name : {"Clip.hdp", "CLIP.HDP", "Undo.hdp", "UNDO.HDP", "Temp.hdp", "TEMP.HDP", "Take.hdp"}) {
        SCOPED_TRACE(name);
        const std::string directory = PathOf("hd/f" + std::to_string(folder++));
        std::filesystem::create_directories(directory);
        for (const char* user : {"Clip.hdp", "Undo.hdp", "Temp.hdp"})
            if (!EqualsIgnoringCase(user, name))
                SaveHd(JoinPath(directory, user), Pattern(1500, 16, 7));
        const std::string path = JoinPath(directory, name);
        SaveHd(path, original);
        const FileMap before = Snapshot(directory);
        gSettings.undoFlags = kUndoHd;
        ClearMessages();
        {
            Project* p = OpenProjectFile(path.c_str());
            ASSERT_TRUE(p);
            Mark(p, 100, 600);
            ASSERT_TRUE(ClipCopy(p));
            ASSERT_TRUE(ClipDelete(p));
            EXPECT_EQ(Snapshot(directory), before) << "after Delete";
            ASSERT_TRUE(Undo(p));
            Project* shown = FindProject(name, p->directory);
            ASSERT_TRUE(shown);
            EXPECT_EQ(ReadTrack(GetTrack(shown, 1)), original);
            ASSERT_TRUE(Redo(shown));
            EXPECT_EQ(Snapshot(directory), before) << "after Undo and Redo";
            FreeAllProjects(); // closed without saving
        }
        EXPECT_THAT(Messages(), testing::IsEmpty());
        EXPECT_EQ(Snapshot(directory), before) << "after closing without saving";
        EXPECT_EQ(Load(path), (std::vector<Samples>{original, original}));

        // Saved, the edit reaches the project's files and nothing else.
        Project* p = OpenProjectFile(path.c_str());
        ASSERT_TRUE(p);
        Mark(p, 100, 600);
        ASSERT_TRUE(ClipDelete(p));
        ASSERT_TRUE(SaveProjectFile(p, path.c_str()));
        FreeAllProjects();
        Samples edited = original;
        edited.erase(edited.begin() + 100, edited.begin() + 600);
        EXPECT_EQ(Load(path), (std::vector<Samples>{edited, edited}));
        FileMap after = Snapshot(directory);
        for (auto& [file, bytes] : after) {
            if (BaseName(file).rfind(std::string(name).substr(0, 4), 0) != 0) {
                EXPECT_EQ(bytes, before.at(file)) << file;
            }
        }
        EndWorkSessions();
        EXPECT_FALSE(std::filesystem::exists(WorkAreaOf(directory))) << "no working file stays";
    }
}

// A save after an edit that kept the length writes just the changed regions
// into the project's file, which stays the same file; after a length change
// the working file itself becomes the project's file. The next change
// starts over, with the saved file as it was saved.
TEST_F(HdWorkingFilesTest, SaveWritesChangedRegionsInPlaceOrLinksTheWorkingFile)
{
    const std::string path = PathOf("hd/TAKE.HDP");
    const std::string directory = PathOf("hd");
    const Samples original = Pattern(kSeveralChunks);
    SaveHd(path, original);
    const auto inode = [&](std::int32_t t) {
        struct stat info {};
        ::stat(SampleFileName(directory.c_str(), "TAKE.HDP", t).c_str(), &info);
        return info.st_ino;
    };
    const ino_t track0 = inode(0);
    const ino_t track1 = inode(1);
    Project* p = OpenProjectFile(path.c_str());
    ASSERT_TRUE(p);
    ASSERT_EQ(twrtest::WriteTrack(GetTrack(p, 1), {7, 8, 9}, 10), 3);
    BlockFile* working = GetTrack(p, 1)->blockFile;
    ASSERT_TRUE(working->working);
    ASSERT_TRUE(SaveProjectFile(p, path.c_str()));
    Samples edited = original;
    std::copy_n(Samples{7, 8, 9}.begin(), 3, edited.begin() + 10);
    EXPECT_EQ(inode(0), track0) << "an untouched track is not written";
    EXPECT_EQ(inode(1), track1) << "the changed regions went into the project's file";
    EXPECT_FALSE(working->working);
    EXPECT_EQ(ReadTrack(GetTrack(p, 1)), edited);
    EXPECT_FALSE(std::filesystem::exists(WorkAreaOf(directory) + "/x")) << "no journal, no working file";
    for (const auto& [name, bytes] : Snapshot(directory))
        EXPECT_NE(name[0], '.') << name;
    EXPECT_EQ(Load(path), (std::vector<Samples>{original, edited}));

    // The next change starts over: the saved file stays as saved.
    const std::vector<std::uint8_t> saved = ReadFile(SampleFileName(directory.c_str(), "TAKE.HDP", 1));
    ASSERT_EQ(twrtest::WriteTrack(GetTrack(p, 1), {1}, 0), 1);
    EXPECT_EQ(ReadFile(SampleFileName(directory.c_str(), "TAKE.HDP", 1)), saved);

    // An edit of nearly everything: the working file, which needs the
    // fewest bytes copied, is put in place.
    const Samples most(kSeveralChunks - 100, 3);
    ASSERT_EQ(twrtest::WriteTrack(GetTrack(p, 1), most, 0), static_cast<std::int32_t>(most.size()));
    std::copy(most.begin(), most.end(), edited.begin());
    struct stat mostInfo {};
    ::fstat(BlockFileDescriptor(GetTrack(p, 1)->blockFile), &mostInfo);
    ASSERT_TRUE(SaveProjectFile(p, path.c_str()));
    EXPECT_EQ(inode(1), mostInfo.st_ino);
    EXPECT_EQ(Load(path), (std::vector<Samples>{original, edited}));

    // A length change: the working file, filled, is put in place.
    Mark(p, 100, 600);
    ASSERT_TRUE(ClipDelete(p));
    struct stat workingInfo {};
    ::fstat(BlockFileDescriptor(GetTrack(p, 1)->blockFile), &workingInfo);
    ASSERT_TRUE(SaveProjectFile(p, path.c_str()));
    EXPECT_EQ(inode(1), workingInfo.st_ino) << "the working file itself is the saved file";
    edited.erase(edited.begin() + 100, edited.begin() + 600);
    Samples shortened = original;
    shortened.erase(shortened.begin() + 100, shortened.begin() + 600);
    EXPECT_EQ(Load(path), (std::vector<Samples>{shortened, edited}));
}

// While another reader has the project open, a same-length save does not
// write into the files it reads: the working files are put in place instead.
TEST_F(HdWorkingFilesTest, AnotherReaderKeepsItsFilesAsTheyWere)
{
    const std::string path = PathOf("hd/TAKE.HDP");
    const Samples original = Pattern(3000, 16, 5);
    SaveHd(path, original);
    ProjectPtr reader(LoadHdProjectFile(path.c_str()));
    ASSERT_TRUE(reader);
    Project* p = OpenProjectFile(path.c_str());
    ASSERT_TRUE(p);
    ASSERT_EQ(twrtest::WriteTrack(GetTrack(p, 0), {4, 4}, 2000), 2);
    ASSERT_TRUE(SaveProjectFile(p, path.c_str()));
    EXPECT_EQ(ReadTrack(GetTrack(reader.get(), 0)), original);
    EXPECT_EQ(Load(path)[0], ReadTrack(GetTrack(p, 0)));
}

// Undo and redo exchange the tracks of the project with those of the undo
// copy; saves between them write what the project shows, in place or not,
// and the other side keeps its samples.
TEST_F(HdWorkingFilesTest, UndoExchangeAroundSavesKeepsBothSides)
{
    const std::string path = PathOf("hd/TAKE.HDP");
    const Samples original = Pattern(3000, 16, 6);
    SaveHd(path, original);
    gSettings.undoFlags = kUndoHd;
    Project* p = OpenProjectFile(path.c_str());
    ASSERT_TRUE(p);
    ASSERT_TRUE(SaveUndo(p));
    ASSERT_EQ(twrtest::WriteTrack(GetTrack(p, 0), {9, 9, 9}, 1500), 3);
    Samples edited = original;
    std::fill_n(edited.begin() + 1500, 3, 9);
    ASSERT_TRUE(SaveProjectFile(p, path.c_str()));
    EXPECT_EQ(Load(path), (std::vector<Samples>{edited, original}));
    ASSERT_TRUE(Undo(p));
    Project* shown = FindProject("TAKE.HDP", p->directory);
    ASSERT_TRUE(shown);
    EXPECT_EQ(ReadTrack(GetTrack(shown, 0)), original);
    ASSERT_TRUE(SaveProjectFile(shown, path.c_str()));
    EXPECT_EQ(Load(path), (std::vector<Samples>{original, original}));
    ASSERT_TRUE(Redo(shown));
    shown = FindProject("TAKE.HDP", p->directory);
    ASSERT_TRUE(shown);
    EXPECT_EQ(ReadTrack(GetTrack(shown, 0)), edited);
    ASSERT_TRUE(SaveProjectFile(shown, path.c_str()));
    EXPECT_EQ(Load(path), (std::vector<Samples>{edited, original}));
}

// A save killed while it writes changed regions into the project's files
// leaves its journal: readers take the old bytes from it and change
// nothing, the next writer puts them back first. A journal cut short
// before its closing mark is dropped.
TEST_F(HdWorkingFilesTest, HotJournalIsReadAsTheOldProjectAndRolledBack)
{
    const std::string path = PathOf("hd/TAKE.HDP");
    const std::string directory = PathOf("hd");
    const Samples original = Pattern(kSeveralChunks, 16, 8);
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete journal" : "journal without its mark");
        SaveHd(path, original);
        const FileMap before = Snapshot(directory);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            Project* p = OpenProjectFile(path.c_str());
            if (!p || twrtest::WriteTrack(GetTrack(p, 0), {1, 2, 3}, 100) != 3 ||
                twrtest::WriteTrack(GetTrack(p, 1), {4, 5}, kSeveralChunks - 10) != 2)
                ::_exit(1);
            gHdSaveStepHook = [](HdSaveStep step) {
                if (step == HdSaveStep::Replace)
                    ::kill(::getpid(), SIGKILL); // regions written, nothing committed
                return true;
            };
            (void)SaveProjectFile(p, path.c_str());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string journal = JoinPath(directory, ".TAKE.HDP.twr-journal");
        ASSERT_TRUE(std::filesystem::exists(journal));
        EXPECT_NE(ReadFile(SampleFileName(directory.c_str(), "TAKE.HDP", 0)),
                  before.at(BaseName(SampleFileName(directory.c_str(), "TAKE.HDP", 0))))
            << "the killed save had written in place";
        if (!complete)
            std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 1);
        const FileMap left = Snapshot(directory);
        const std::vector<Samples> loaded = Load(path);
        ASSERT_EQ(loaded.size(), 2u);
        if (complete) {
            EXPECT_EQ(loaded, (std::vector<Samples>{original, original}));
        }
        EXPECT_EQ(Snapshot(directory), left) << "a reader tidies nothing";
        ASSERT_TRUE(RecoverHdProject(path.c_str()));
        EXPECT_FALSE(std::filesystem::exists(journal));
        if (complete) {
            EXPECT_EQ(Snapshot(directory), before);
        }
        for (const auto& [name, bytes] : Snapshot(directory))
            EXPECT_NE(name[0], '.') << name;
    }
}

// Edits, undo copies, clip copies and saves that cannot write all their
// bytes (a file-size limit, as on a full disk) fail with one message and
// leave the project as it was, in memory and on disk.
TEST_F(HdWorkingFilesTest, WriteFailuresFailTheOperationAndChangeNothing)
{
    const std::string path = PathOf("hd/TAKE.HDP");
    const Samples original = Pattern(2000, 16, 3); // 4000 bytes per track file
    struct Case {
        const char* what;
        rlim_t limit;
        bool (*run)(Project*, const std::string&);
    };
    const Case cases[] = {
        {"delete, no room for the working copy", 3000, [](Project* p, const std::string&) { return ClipDelete(p); }},
        {"insert workspace, no room to grow", 4500,
         [](Project* p, const std::string&) { return ClipInsertWorkspace(p); }},
        {"undo copy and delete", 3000,
         [](Project* p, const std::string&) {
             gSettings.undoFlags = kUndoHd;
             return ClipDelete(p);
         }},
        {"clip copy", 100, [](Project* p, const std::string&) { return ClipCopy(p); }},
        {"save", 100,
         [](Project* p, const std::string& target) {
             p->modified = 1;
             return SaveProjectFile(p, target.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveHd(path, original);
        const FileMap before = Snapshot(PathOf("hd"));
        Project* p = OpenProjectFile(path.c_str());
        ASSERT_TRUE(p);
        Mark(p, 100, 600);
        ClearMessages();
        bool ok = true;
        {
            const twrtest::FileSizeLimit limit(c.limit);
            ok = c.run(p, path);
        }
        EXPECT_FALSE(ok);
        ASSERT_FALSE(Messages().empty());
        EXPECT_THAT(Messages()[0],
                    testing::AnyOf(StartsWith("Cannot write HD block file"), StartsWith("Project not saved")));
        // The copy's refusal follows its cause; nothing else is shown.
        EXPECT_LE(Messages().size(), Messages().back() == "No Clip !" ? 2u : 1u) << testing::PrintToString(Messages());
        EXPECT_EQ(p->length, 2000);
        EXPECT_EQ(ReadTrack(GetTrack(p, 0)), original);
        EXPECT_EQ(ReadTrack(GetTrack(p, 1)), original);
        EXPECT_EQ(Snapshot(PathOf("hd")), before);
        gSettings.undoFlags = 0;
        FreeAllProjects();
        EXPECT_EQ(Snapshot(PathOf("hd")), before);
    }
}

// X.HDP and X.hdp would share their block files: writing one while the other
// exists is refused and names the other, unless the caller asked to replace.
TEST_F(HdWorkingFilesTest, NamesThatDifferOnlyInCaseAreOneProject)
{
    const std::string upper = PathOf("hd/X.HDP");
    SaveHd(upper, Pattern(1000, 16, 1));
    const FileMap before = Snapshot(PathOf("hd"));
    EXPECT_EQ(OtherSpellingOf(PathOf("hd/x.Hdp")), upper);
    ProjectPtr p = MakeFilledProject({.storage = kStorageRam, .tracks = 2, .name = "N.RAP"}, Pattern(500, 16, 2));
    ClearMessages();
    for (const char* other : {"hd/X.hdp", "hd/x.Hdp"}) {
        EXPECT_FALSE(WriteHdProjectFile(p.get(), PathOf(other).c_str()));
        HdProjectWriter writer(PathOf(other).c_str(), 1, 22050);
        EXPECT_FALSE(writer.Ok());
    }
    EXPECT_EQ(Snapshot(PathOf("hd")), before);
    ASSERT_EQ(Messages().size(), 4u);
    EXPECT_THAT(Messages()[0], HasSubstr("X.HDP exists"));
    // Replacing takes the other spelling away with the commit.
    ClearMessages();
    ASSERT_TRUE(WriteHdProjectFile(p.get(), PathOf("hd/X.hdp").c_str(), OtherSpelling::Replace));
    EXPECT_FALSE(std::filesystem::exists(upper));
    EXPECT_EQ(Load(PathOf("hd/X.hdp"))[1], Pattern(500, 16, 2));
}

// A save killed half way leaves the old files aside under hidden names; a
// reader takes the project as last saved and leaves those files alone, and
// the next writer tidies up.
TEST_F(HdWorkingFilesTest, ReadersSeeTheLastSavedProjectAndTouchNothing)
{
    const std::string path = PathOf("hd/TAKE.HDP");
    const Samples oldSamples = Pattern(2000, 16, 1);
    const Samples newSamples = Pattern(2500, 16, 2);
    SaveHd(path, oldSamples);
    ProjectPtr p = MakeFilledProject({.storage = kStorageRam, .tracks = 2, .name = "N.RAP"}, newSamples);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        static int steps;
        steps = 0;
        gHdSaveStepHook = [](HdSaveStep step) {
            if (step == HdSaveStep::Replace && ++steps == 3)
                ::kill(::getpid(), SIGKILL); // two block files replaced, the header not
            return true;
        };
        (void)WriteHdProjectFile(p.get(), path.c_str());
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const FileMap left = Snapshot(PathOf("hd"));
    EXPECT_EQ(Load(path), (std::vector<Samples>{oldSamples, oldSamples}));
    EXPECT_EQ(Snapshot(PathOf("hd")), left) << "a reader tidies nothing";
    ASSERT_TRUE(WriteHdProjectFile(p.get(), path.c_str()));
    EXPECT_EQ(Load(path), (std::vector<Samples>{newSamples, newSamples}));
    for (const auto& [name, bytes] : Snapshot(PathOf("hd")))
        EXPECT_NE(name[0], '.') << name;
}

} // namespace
