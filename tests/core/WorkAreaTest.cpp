/*
 * Checks the rename that never takes a name already in use, and the hidden per-folder work area.
 * Work files made by CreateWorkFile land under WorkAreaOf(directory) with distinct names. A link
 * or file planted at the work area's name is refused with one message and is never followed.
 * Sessions left by forked children that skip clean-up are swept, and only the session holding a
 * recover- directory survives the default sweep. Each test that creates work files calls
 * EndWorkSessions last, and that call leaves the scratch folder empty again.
 */
#include "ScratchDirectory.h"

#include "core/SafeRename.h"
#include "core/ShowMessage.h"
#include "core/WorkArea.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace twr;

namespace {

using coretest::ScratchDirectory;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(SafeRenameTest, NeverReplacesAnExistingFileOrLink)
{
    ScratchDirectory scratch;
    const auto from = scratch.Path() / "from";
    const auto to = scratch.Path() / "to";
    WriteText(from, "new");
    WriteText(to, "user's");
    // Cleared first, so the EEXIST check can only pass if RenameNoReplace set errno on this call.
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(from.c_str(), to.c_str()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadText(to), "user's");
    EXPECT_EQ(ReadText(from), "new");
    // A dangling link under the target name is a name taken too.
    std::filesystem::remove(to);
    // The link points at a path that does not exist, so a rename that followed it would create
    // "nowhere"; the check below proves it was not created.
    std::filesystem::create_symlink(scratch.Path() / "nowhere", to);
    EXPECT_FALSE(RenameNoReplace(from.c_str(), to.c_str()));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "nowhere"));
    std::filesystem::remove(to);
    // Once the link is gone the name is free, so the rename succeeds and the source name
    // disappears.
    EXPECT_TRUE(RenameNoReplace(from.c_str(), to.c_str()));
    EXPECT_EQ(ReadText(to), "new");
    EXPECT_FALSE(std::filesystem::exists(from));
}

TEST(WorkAreaTest, WorkingFilesAreUniqueHiddenAndGoneWhenTheSessionEnds)
{
    ScratchDirectory scratch;
    const std::string directory = scratch.Path().string();
    std::set<std::string> names;
    // Twenty files; the set holding twenty entries afterwards proves no name was handed out twice.
    for (int i = 0; i < 20; ++i) {
        std::string path;
        const int fd = CreateWorkFile(directory, path);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(IsWorkFile(path));
        // rfind with position 0 is a starts-with test, so each path must lie inside the work area.
        EXPECT_EQ(path.rfind(WorkAreaOf(directory) + "/", 0), 0u) << path;
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 20u);
    // Only the hidden work area is in the user's folder.
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        entries.insert(entry.path().filename().string());
    // The set must equal exactly {kWorkAreaName}, so no work file sits directly in the user's
    // folder.
    EXPECT_EQ(entries, std::set<std::string>{kWorkAreaName});
    EndWorkSessions();
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

TEST(WorkAreaTest, APlantedLinkOrFileUnderTheWorkAreaNameIsNeverFollowed)
{
    // Runs once with a directory link to another scratch folder and once with a plain file holding
    // user text at the work area's name.
    for (const bool link : {true, false}) {
        ScratchDirectory scratch;
        ScratchDirectory elsewhere;
        const auto area = std::filesystem::path(WorkAreaOf(scratch.Path().string()));
        if (link)
            std::filesystem::create_directory_symlink(elsewhere.Path(), area);
        else
            WriteText(area, "user's");
        MessageCollector messages;
        std::string path;
        EXPECT_EQ(CreateWorkFile(scratch.Path().string(), path), -1);
        // Exactly one message must be reported, and it must begin with the refusal text checked on
        // the next line.
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts()[0].rfind("Work area is no directory of this program's own", 0), 0u);
        // An empty second folder proves nothing was created through the link.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
        if (!link) {
            EXPECT_EQ(ReadText(area), "user's");
        }
    }
}

// A run killed outright leaves its session; the next sweep takes it away,
// except unsaved edits kept for recovery, and never touches a live session.
TEST(WorkAreaTest, SweepRemovesWhatEndedRunsLeftAndKeepsRecoverableEdits)
{
    ScratchDirectory scratch;
    const std::string directory = scratch.Path().string();
    for (const bool recoverable : {false, true}) {
        // Flushes stdio buffers before fork, so output still buffered in the parent is not written
        // a second time by the child.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            std::string path;
            const int fd = CreateWorkFile(directory, path);
            // Exit code 1 marks a failed CreateWorkFile; the parent turns it into a test failure
            // through the status check below.
            if (fd < 0)
                ::_exit(1);
            // Only the second child adds recover-1 to its session directory, which is what makes
            // that dead session recoverable.
            if (recoverable)
                std::filesystem::create_directory(WorkSessionDirectory(directory) + "/recover-1");
            ::_exit(0); // no clean-up at exit, as after a kill
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string mine;
    const int fd = CreateWorkFile(directory, mine);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string area = WorkAreaOf(directory);
    // Two dead sessions and the live one exist, but only one holds recoverable edits.
    EXPECT_EQ(RecoverableSessions(area).size(), 1u);
    // The default sweep must remove the dead session without edits and keep both the live one and
    // the recoverable one.
    SweepWorkArea(directory);
    EXPECT_TRUE(std::filesystem::exists(mine)) << "a live session stays";
    EXPECT_EQ(RecoverableSessions(area).size(), 1u);
    std::size_t sessions = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(area))
        ++sessions;
    EXPECT_EQ(sessions, 2u) << "ours and the recoverable one";
    // SweepKind::Everything must also take away the recoverable session.
    SweepWorkArea(directory, SweepKind::Everything);
    EXPECT_TRUE(RecoverableSessions(area).empty());
    EndWorkSessions();
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

} // namespace
