/*
 * Checks that HD projects on disk survive opening, symlinked block files, read-only permissions,
 * and failed, killed and concurrent saves. SaveTake writes a two-track project as hd/TAKE.HDP, and
 * LoadTake reads its tracks back. Snapshot records every file of the directory with its bytes, so
 * a test can demand that nothing changed. Failures are injected through gHdSaveStepHook, which is
 * called at each save step and can fail the step or kill the process. Parts that need another user
 * or a killed writer run in a forked child, which reports back through its exit status.
 */
#include "FormatFixtures.h"
#include "HdSaveStepHook.h"

#include "core/BlockFile.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

using namespace twr;

namespace {

using fmttest::FormatTest;

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using twrtest::ReadTrack;
using twrtest::Samples;

class HdProjectSafetyTest : public FormatTest {
protected:
    // Every file of a directory with its contents.
    static std::map<std::string, std::vector<std::uint8_t>> Snapshot(const std::string& directory)
    {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            // Links are included so that a link planted in place of a block file shows in the
            // snapshot. Reading follows the link, and a dangling one yields no bytes.
            if (entry.is_regular_file() || entry.is_symlink())
                files[entry.path().filename().string()] = ReadFile(entry.path().string());
        }
        return files;
    }

    std::string Directory() const { return PathOf("hd"); }
    std::string HeaderPath() const { return PathOf("hd/TAKE.HDP"); }
    std::string SampleFile(std::int32_t t) const { return SampleFileName(Directory().c_str(), "TAKE.HDP", t); }
    std::string GraphicFile(std::int32_t t) const { return GraphicFileName(Directory().c_str(), "TAKE.HDP", t); }

    // Saves a two-track HD project of the given samples as hd/TAKE.HDP.
    void SaveTake(const Samples& samples)
    {
        ProjectPtr p = MakeFilledProject({.storage = kStorageHd, .tracks = 2, .name = "SRC.HDP"}, samples);
        ASSERT_TRUE(p);
        // The graphic is built before saving so the graphic files hold data for the whole length.
        BuildProjectGraphic(p.get(), 0, p->length);
        ASSERT_TRUE(SaveProjectFile(p.get(), HeaderPath().c_str()));
    }

    // The samples of both tracks of hd/TAKE.HDP as loaded (empty when it
    // does not load).
    std::vector<Samples> LoadTake()
    {
        // An empty result marks a failed load, so callers check for two tracks before comparing.
        ProjectPtr p(LoadHdProjectFile(HeaderPath().c_str()));
        if (!p)
            return {};
        return {ReadTrack(GetTrack(p.get(), 0)), ReadTrack(GetTrack(p.get(), 1))};
    }
};

TEST_F(HdProjectSafetyTest, OpeningWritesNothing)
{
    SaveTake(twrtest::Pattern(5000));
    // A missing and a short graphic file are rebuilt in memory, not on disk.
    std::filesystem::remove(GraphicFile(0));
    std::filesystem::resize_file(GraphicFile(1), 3);
    // The snapshot is taken after the damage, so the comparison below demands that opening wrote
    // no repair to disk.
    const auto before = Snapshot(Directory());
    struct stat headerBefore {};
    ::stat(HeaderPath().c_str(), &headerBefore);
    {
        ProjectPtr p(OpenProjectFile(HeaderPath().c_str()));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->readOnly, 0);
        // A RAM project with the same samples provides the graphic that a complete rebuild should
        // produce.
        ProjectPtr reference = MakeFilledProject({.length = 0, .tracks = 1, .name = "R.RAP"}, twrtest::Pattern(5000));
        BuildProjectGraphic(reference.get(), 0, reference->length);
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 1)->graphic), ReadTrack(GetTrack(reference.get(), 0)->graphic));
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)->graphic), ReadTrack(GetTrack(reference.get(), 0)->graphic));
    }
    EXPECT_EQ(Snapshot(Directory()), before);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(HdProjectSafetyTest, SymlinkedBlockFilesAreRefusedAndTheirTargetsUntouched)
{
    SaveTake(twrtest::Pattern(1000));
    const std::string victim = PathOf("victim.txt");
    const std::vector<std::uint8_t> secret{'k', 'e', 'e', 'p'};
    WriteFile("victim.txt", secret);
    struct Case {
        std::string link;
        std::string target;
    };
    const Case cases[] = {
        {SampleFile(0), victim},                   // a link to any file
        {GraphicFile(1), victim},                  // also for graphic data
        {SampleFile(1), PathOf("does-not-exist")}, // a dangling link creates nothing
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly saved project, so only one block file is a link at a
        // time.
        SaveTake(twrtest::Pattern(1000));
        std::filesystem::remove(c.link);
        std::filesystem::create_symlink(c.target, c.link);
        ClearMessages();
        // The open must fail at the link instead of following it.
        EXPECT_FALSE(ProjectPtr(OpenProjectFile(HeaderPath().c_str()))) << c.link;
        EXPECT_THAT(Messages(), ElementsAre("HD block file is a symbolic link, not opened\n " + c.link + "\n"));
        EXPECT_EQ(ReadFile(victim), secret);
        EXPECT_FALSE(std::filesystem::exists(PathOf("does-not-exist")));
        // The refused open leaves no partly built project on the lists.
        EXPECT_EQ(ProjectsOnLists(), 0);
        // Removed so the next SaveTake writes a regular file in its place.
        std::filesystem::remove(c.link);
    }
}

TEST_F(HdProjectSafetyTest, ReadOnlyProjectOpensForViewingAndRefusesEdits)
{
    SaveTake(twrtest::Pattern(3000));
    const auto before = Snapshot(Directory());
    using std::filesystem::perms;
    // The files become read-only for everyone. The directory gets read and search permission for
    // owner and others but no write permission, so nothing can be created, renamed or removed in
    // it.
    for (const std::string& file : {HeaderPath(), SampleFile(0), SampleFile(1), GraphicFile(0), GraphicFile(1)})
        std::filesystem::permissions(file, perms::owner_read | perms::group_read | perms::others_read);
    std::filesystem::permissions(Directory(),
                                 perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec);
    // A child running as another user needs search permission on the temporary directory to reach
    // hd/.
    std::filesystem::permissions(TempPath(), perms::others_exec, std::filesystem::perm_options::add);
    // Permissions do not bind root: the checks then run as an ordinary user.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 2 marks a failed switch of user, which the parent sees as a nonzero status.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ClearMessages();
        ProjectPtr p(OpenProjectFile(HeaderPath().c_str()));
        int faults = 0;
        // Each failed check sets its own bit of the exit code: 4 for the open or the contents, 8
        // for the writable check, 16 for the file layer.
        if (!p || p->readOnly != 1 || ReadTrack(GetTrack(p.get(), 0)) != twrtest::Pattern(3000))
            faults |= 4;
        // RequireWritable must give nonzero for a read-only project.
        if (p && RequireWritable(p.get()) != 0)
            faults |= 8;
        // The file layer refuses a write that gets past the command checks.
        if (p)
            (void)twrtest::WriteTrack(GetTrack(p.get(), 0), {1, 2, 3});
        bool refused = false;
        for (const std::string& text : Messages())
            refused = refused || text.starts_with("Project is read-only");
        if (!refused)
            faults |= 16;
        ::_exit(faults);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    // Status 0 means every check in the child passed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Write permission is given back to the directory so the fixture can clean up; the snapshot
    // still compares file bytes.
    std::filesystem::permissions(Directory(), perms::owner_all);
    EXPECT_EQ(Snapshot(Directory()), before);
}

TEST_F(HdProjectSafetyTest, EditingAnOpenedProjectWritesItsSampleFile)
{
    SaveTake(twrtest::Pattern(3000));
    {
        ProjectPtr p(OpenProjectFile(HeaderPath().c_str()));
        ASSERT_TRUE(p);
        // Writes 3 samples at offset 100 of track 1; the return value is the number written.
        EXPECT_EQ(twrtest::WriteTrack(GetTrack(p.get(), 1), {7, 8, 9}, 100), 3);
        ASSERT_TRUE(SaveProjectFile(p.get(), HeaderPath().c_str()));
    }
    // Only samples 100–102 of track 1 differ from the saved pattern.
    Samples expected = twrtest::Pattern(3000);
    expected[100] = 7;
    expected[101] = 8;
    expected[102] = 9;
    EXPECT_EQ(LoadTake()[1], expected);
    EXPECT_THAT(Messages(), IsEmpty());
}

// A save to an existing project that fails at any step leaves the old
// project whole, and no file behind. A project of fewer tracks takes the
// old tracks' files away with its commit.
TEST_F(HdProjectSafetyTest, SaveFailingAtAnyStepKeepsTheOldProject)
{
    // Static so that the captureless hook lambda can read and count them.
    static int failAt;
    static int steps;
    // The save runs once with the same track count and once with fewer tracks; with fewer, the
    // commit must also remove the old track-1 files.
    for (const std::int32_t tracks : {2, 1}) {
        SaveTake(twrtest::Pattern(2000, 16, 1));
        const auto before = Snapshot(Directory());
        ASSERT_TRUE(before.count(BaseName(SampleFile(1))) && before.count(BaseName(GraphicFile(1))));
        // Fails step 0, then step 1, and so on, until a run gets through every step. Each failed
        // run must leave the directory byte for byte as before.
        for (failAt = 0;; ++failAt) {
            steps = 0;
            // The hook returns false at call number failAt, counting from 0 within this save.
            gHdSaveStepHook = [](HdSaveStep) { return steps++ != failAt; };
            ProjectPtr p = MakeFilledProject({.storage = kStorageRam, .tracks = tracks, .name = "N.RAP"},
                                             twrtest::Pattern(2500, 16, 2));
            BuildProjectGraphic(p.get(), 0, p->length);
            ClearMessages();
            const bool saved = WriteHdProjectFile(p.get(), HeaderPath().c_str());
            gHdSaveStepHook = nullptr;
            if (saved) {
                // The first successful run has gone through more than five steps, so at least that
                // many steps were each tried as the failing one.
                EXPECT_GT(failAt, 5);
                break;
            }
            EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Project not saved"))) << failAt;
            EXPECT_EQ(Snapshot(Directory()), before) << tracks << " tracks, failing at step " << failAt;
        }
        const auto after = Snapshot(Directory());
        // With 2 tracks this is five files. With 1 track it is three, so the old track-1 sample
        // and graphic files are gone.
        EXPECT_EQ(after.size(), 1u + 2u * static_cast<std::size_t>(tracks)) << "header, samples and graphic files";
        ProjectPtr loaded(LoadHdProjectFile(HeaderPath().c_str()));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->trackCount, tracks);
        EXPECT_EQ(ReadTrack(GetTrack(loaded.get(), tracks - 1)), twrtest::Pattern(2500, 16, 2));
    }
}

// Killed at any step of the commit, the next load sees the old project or
// the new one, never a mix, and after the next writer nothing is left over.
TEST_F(HdProjectSafetyTest, SaveKilledAtAnyStepLoadsOldOrNew)
{
    const Samples oldSamples = twrtest::Pattern(2000, 16, 1);
    const Samples newSamples = twrtest::Pattern(2500, 16, 2);
    bool sawNew = false;
    // Kills the writer at step 0, 1, and so on, until a run completes without a kill; 50 bounds
    // the loop.
    for (int killAt = 0; !sawNew; ++killAt) {
        ASSERT_LT(killAt, 50);
        SaveTake(oldSamples);
        ProjectPtr p = MakeFilledProject({.storage = kStorageRam, .tracks = 2, .name = "N.RAP"}, newSamples);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // Statics set in the child only, so the captureless hook can reach them.
            static int steps;
            static int stopAt;
            steps = 0;
            stopAt = killAt;
            gHdSaveStepHook = [](HdSaveStep) {
                // SIGKILL leaves the writer no chance to clean up, just as a crash at that step
                // would.
                if (steps++ == stopAt)
                    ::kill(::getpid(), SIGKILL);
                return true;
            };
            (void)WriteHdProjectFile(p.get(), HeaderPath().c_str());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Only a child that reached _exit counts as finished; a killed child ends by signal.
        const bool finished = WIFEXITED(status);
        const std::vector<Samples> loaded = LoadTake();
        ASSERT_EQ(loaded.size(), 2u) << killAt;
        const bool isOld = loaded[0] == oldSamples && loaded[1] == oldSamples;
        const bool isNew = loaded[0] == newSamples && loaded[1] == newSamples;
        EXPECT_TRUE(isOld || isNew) << "killed at step " << killAt;
        // RecoverHdProject tidies what a killed writer left behind; the load after it must see the
        // same project as before.
        EXPECT_TRUE(RecoverHdProject(HeaderPath().c_str()));
        EXPECT_EQ(LoadTake(), loaded) << "the writer's tidying keeps what readers saw";
        // Files left by an interrupted save begin with a dot, and none may remain after recovery.
        for (const auto& [name, bytes] : Snapshot(Directory()))
            EXPECT_NE(name[0], '.') << name << " left behind after a kill at step " << killAt;
        // The loop ends after the first uninterrupted save, whose load must be the new project.
        sawNew = finished;
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(HdProjectSafetyTest, ConcurrentSavesGiveOneWholeProject)
{
    SaveTake(twrtest::Pattern(1000, 16, 1));
    std::vector<pid_t> children;
    // Two writers with different samples save to the same header path five times each, at the same
    // time.
    for (std::uint32_t seed : {2u, 3u}) {
        ProjectPtr p = MakeFilledProject({.storage = kStorageRam, .tracks = 2, .name = "N.RAP"},
                                         twrtest::Pattern(40000, 16, seed));
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            bool ok = true;
            for (int i = 0; i < 5; ++i)
                ok = WriteHdProjectFile(p.get(), HeaderPath().c_str()) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<Samples> loaded = LoadTake();
    ASSERT_EQ(loaded.size(), 2u);
    // Both tracks must come from the same save; a mix of the two writers would show as differing
    // tracks.
    EXPECT_EQ(loaded[0], loaded[1]);
    EXPECT_TRUE(loaded[0] == twrtest::Pattern(40000, 16, 2) || loaded[0] == twrtest::Pattern(40000, 16, 3));
}

} // namespace
