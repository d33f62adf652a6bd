/*
 * Simulates a run that made an HD project, filled its tracks and ended without saving, by doing
 * this in a forked child that leaves through _exit, then tests recovery in the test process.
 * FindRecoverableEdits reads the record the child kept in its session under the folder's work
 * area, and RecoverEdits rebuilds from it an unsaved project that reads the child's working files.
 * SweepWorkArea leaves those files alone while a recovered project uses them, and removes them
 * once the record is refused. The first test follows recovery through saving and reloading; the
 * second damages the record in several ways.
 */
#include "FormatFixtures.h"

#include "core/BlockFile.h"
#include "core/SystemLists.h"
#include "core/WorkArea.h"
#include "formats/EditRecovery.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace twr;

namespace {

using fmttest::FormatTest;
using testing::HasSubstr;
using twrtest::Pattern;
using twrtest::ReadTrack;
using twrtest::Samples;
using twrtest::WriteTrack;

// Sample width in bits, track count and length in samples of the project a child run makes.
struct Shape {
    std::int32_t bits;
    std::int32_t tracks;
    std::int32_t length;
};

// A killed run's HD project that was never saved: its samples exist only in
// the working files of that run's session.
class EditRecoveryTest : public FormatTest {
protected:
    void TearDown() override
    {
        EndWorkSessions();
        FormatTest::TearDown();
    }

    std::string Directory() const { return TempPath() + "/hd"; }
    std::string ProjectPath() const { return Directory() + "/TAKE.HDP"; }

    static Samples TrackSamples(const Shape& shape, std::int32_t track)
    {
        // The seed track + 7 gives each track its own pattern, and the same seed gives the same
        // samples in the child and in the test process, so the two can be compared.
        return Pattern(shape.length, shape.bits, static_cast<std::uint32_t>(track + 7));
    }

    // A child run makes the project, fills each track with its own pattern,
    // keeps the recovery record and dies without any clean-up.
    void LeaveNeverSavedProject(const Shape& shape)
    {
        // Flushes stdio before forking so buffered text is not written twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProjectPtr project = MakeProject({.storage = kStorageHd,
                                              .length = shape.length,
                                              .bits = shape.bits,
                                              .tracks = shape.tracks,
                                              .sampleRate = 32000,
                                              .name = "TAKE.HDP",
                                              .directory = Directory().c_str()});
            // _exit(1) stands in for an assertion, since a failure inside the child can only show
            // as its exit status.
            if (!project)
                ::_exit(1);
            for (std::int32_t t = 0; t < shape.tracks; ++t)
                WriteTrack(GetTrack(project.get(), t), TrackSamples(shape, t));
            KeepRecoveryRecord(project.get());
            ::_exit(0); // as after a kill: the session and its files stay
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Status 0 is reached only after KeepRecoveryRecord, so anything else means no record was
        // kept.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The record file the child left.
    std::string RecordFile() const
    {
        // Looks through each session folder in the work area and returns the first file whose name
        // starts with kRecoveryFilePrefix, or an empty string if there is none.
        for (const auto& session : std::filesystem::directory_iterator(WorkAreaOf(Directory())))
            for (const auto& entry : std::filesystem::directory_iterator(session.path()))
                if (entry.path().filename().string().starts_with(kRecoveryFilePrefix))
                    return entry.path().string();
        return {};
    }

    // What is in the folder besides the work area (a project's files).
    std::vector<std::string> UserFiles() const
    {
        std::vector<std::string> files;
        // Everything except the work area counts, so a saved project or a stray file would show up
        // here.
        for (const auto& entry : std::filesystem::directory_iterator(Directory()))
            if (entry.path().filename() != kWorkAreaName)
                files.push_back(entry.path().string());
        return files;
    }
};

// The record names the project as it would be saved, its format and each
// track's working file; recovering rebuilds it, unsaved, with the very
// samples, the sweep afterwards leaves its files alone, and saving it makes
// a project that loads with those samples.
TEST_F(EditRecoveryTest, NeverSavedProjectIsRebuiltWithItsSamples)
{
    const Shape shapes[] = {
        {16, 2, 5000},
        {8, 1, 70000},
        {16, 1, static_cast<std::int32_t>(kBlockFileChunkBytes)}, // several chunks of working file
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.bits << " bits, " << shape.tracks << " tracks");
        // Each shape starts from an empty folder.
        std::filesystem::remove_all(Directory());
        std::filesystem::create_directories(Directory());
        LeaveNeverSavedProject(shape);
        EXPECT_TRUE(UserFiles().empty()) << "a killed run saves nothing";

        const std::vector<RecoverableEdits> found = FindRecoverableEdits({Directory()});
        ASSERT_EQ(found.size(), 1u);
        const RecoverableEdits& edits = found[0];
        EXPECT_TRUE(edits.neverSaved);
        EXPECT_EQ(edits.projectPath, ProjectPath());
        EXPECT_EQ(edits.sampleRate, 32000);
        EXPECT_EQ(edits.bits, shape.bits);
        EXPECT_EQ(edits.trackCount, shape.tracks);
        EXPECT_EQ(edits.length, shape.length);
        EXPECT_EQ(edits.tracks.size(), static_cast<std::size_t>(shape.tracks));
        EXPECT_TRUE(edits.chunks.empty());

        Project* project = RecoverEdits(edits);
        ASSERT_NE(project, nullptr) << testing::PrintToString(Messages());
        EXPECT_EQ(ProjectFilePath(project), ProjectPath());
        EXPECT_EQ(project->storage, kStorageHd);
        EXPECT_EQ(project->sampleRate, 32000);
        EXPECT_EQ(project->trackCount, shape.tracks);
        EXPECT_EQ(project->length, shape.length);
        // The recovered project exists only in memory: it counts as changed and as not loaded from
        // a file.
        EXPECT_TRUE(project->modified);
        EXPECT_FALSE(project->loadedFromFile);
        SweepWorkArea(Directory());
        for (std::int32_t t = 0; t < shape.tracks; ++t) {
            EXPECT_EQ(GetTrack(project, t)->bits, shape.bits);
            EXPECT_EQ(ReadTrack(GetTrack(project, t)), TrackSamples(shape, t)) << "track " << t;
        }
        EXPECT_TRUE(UserFiles().empty()) << "recovering saves nothing";
        EXPECT_TRUE(FindRecoverableEdits({Directory()}).empty()) << "its new record is this run's";

        ASSERT_TRUE(SaveProjectFile(project, ProjectPath().c_str()));
        // Freed before loading, so the samples read back come from the saved file.
        FreeProject(project);
        ProjectPtr saved(LoadHdProjectFile(ProjectPath().c_str()));
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->length, shape.length);
        for (std::int32_t t = 0; t < shape.tracks; ++t)
            EXPECT_EQ(ReadTrack(GetTrack(saved.get(), t)), TrackSamples(shape, t)) << "track " << t;
        saved.reset();
        // Ends this run's session so the next shape starts without it.
        EndWorkSessions();
    }
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

// A damaged record is refused with a message and recovers nothing; the
// working files it named go with the next sweep.
TEST_F(EditRecoveryTest, DamagedRecordIsRefusedWithAMessage)
{
    struct Damage {
        const char* what;
        std::function<std::string(const std::string&)> edit;
        bool readable; // read, but the files do not hold what it says
    };
    // Returns an edit that replaces the first match of from with to and returns the text unchanged
    // when from is absent; the ASSERT_NE below catches a damage that changed nothing.
    const auto replace = [](std::string from, std::string to) {
        return [from, to](const std::string& text) {
            std::string changed = text;
            const std::size_t at = changed.find(from);
            if (at != std::string::npos)
                changed.replace(at, from.size(), to);
            return changed;
        };
    };
    // Each entry damages the record in one way; only the last still parses, but its files are too
    // short for its length, so it is found and then refused by RecoverEdits.
    const Damage damages[] = {
        {"cut short", [](const std::string& text) { return text.substr(0, text.size() / 2); }, false},
        {"no tracks", [](const std::string& text) { return text.substr(0, text.find("track=")); }, false},
        {"bits out of range", replace("bits=16", "bits=99"), false},
        {"rate not a number", replace("rate=32000", "rate=32k"), false},
        {"more tracks than files", replace("trackcount=2", "trackcount=3"), false},
        {"one track twice", replace("track=1 ", "track=0 "), false},
        {"track index out of range", replace("track=1 ", "track=9 "), false},
        {"file outside its session", replace("track=1 ", "track=1 /etc/passwd\ntrack=9 "), false},
        {"name with a folder", replace("name=TAKE.HDP", "name=../TAKE.HDP"), false},
        {"name too long", replace("name=TAKE.HDP", "name=" + std::string(200, 'N')), false},
        {"longer than its files", replace("length=5000", "length=900000"), true},
    };
    const Shape shape{16, 2, 5000};
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::filesystem::remove_all(Directory());
        std::filesystem::create_directories(Directory());
        LeaveNeverSavedProject(shape);
        const std::string record = RecordFile();
        ASSERT_FALSE(record.empty());
        std::string text;
        {
            std::ifstream in(record, std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            text = all.str();
        }
        // The record is text in key=value lines, and a never-saved one carries kind=never-saved.
        ASSERT_THAT(text, HasSubstr("kind=never-saved\n"));
        const std::string damaged = damage.edit(text);
        ASSERT_NE(damaged, text);
        // The damaged text replaces the record's whole contents in place.
        std::ofstream(record, std::ios::binary | std::ios::trunc) << damaged;

        ClearMessages();
        const std::vector<RecoverableEdits> found = FindRecoverableEdits({Directory()});
        if (damage.readable) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(RecoverEdits(found[0]), nullptr);
        }
        else {
            EXPECT_TRUE(found.empty());
        }
        // Whether or not the record was found, each damage gives exactly one message and no
        // project.
        ASSERT_EQ(Messages().size(), 1u) << testing::PrintToString(Messages());
        EXPECT_THAT(Messages()[0], testing::AnyOf(HasSubstr("damaged"), HasSubstr("could not be recovered")));
        EXPECT_EQ(gSystemLists->physicalProjectCount, 0);
        // The refused record is deleted, so the next search finds nothing.
        EXPECT_FALSE(std::filesystem::exists(record));
        EXPECT_TRUE(FindRecoverableEdits({Directory()}).empty());
        // The sweep takes the killed run's files, ending this run's session takes its own, and
        // after both the work area itself is gone.
        SweepWorkArea(Directory());
        EndWorkSessions();
        EXPECT_FALSE(std::filesystem::exists(WorkAreaOf(Directory()))) << "the killed run's files are swept";
    }
}

} // namespace
