/*
 * Tests AtomicFile, whose bytes reach the target path only when Commit succeeds, with hidden
 * temporaries named after the target in between. A replaced file must keep its permission bits,
 * and its owner when the tests run as root. Temporaries of the same target that no process holds
 * locked are removed, while locked ones and those of other targets stay. A process ended by SIGINT
 * or SIGTERM before committing leaves neither a temporary nor the target.
 */
#include "FormatFixtures.h"

#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace twr;

namespace {

using fmttest::FormatTest;

class AtomicFileTest : public FormatTest {
protected:
    // The hidden temporaries of target that are left in its directory.
    std::vector<std::string> TempsOf(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(TempPath()))
            if (entry.path().filename().string().starts_with("." + name + ".tmp"))
                found.push_back(entry.path().filename().string());
        return found;
    }

    // Writes 100 bytes of value and returns what Commit returns.
    static bool WriteWhole(const std::string& path, std::uint8_t value)
    {
        AtomicFile out(path);
        out.Write(std::vector<std::uint8_t>(100, value));
        return out.Commit();
    }
};

TEST_F(AtomicFileTest, ReplacedFileKeepsModeAndOwner)
{
    const std::string path = WriteFile("out.wav", std::vector<std::uint8_t>{1});
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root may give the file to another user, so the owner checks run only then.
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(WriteWhole(path, 7));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask keeps the permission and special bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
    EXPECT_EQ(ReadFile(path), std::vector<std::uint8_t>(100, 7));
}

TEST_F(AtomicFileTest, StaleTemporariesOfTheTargetGoAndLiveOnesStay)
{
    // stale is unlocked, live is locked below as a running writer holds it, and other belongs to
    // another target, so only stale may be removed.
    const std::string stale = WriteFile(".out.wav.tmpAbC123", std::vector<std::uint8_t>(1000, 1));
    const std::string live = WriteFile(".out.wav.tmpLiVe99", std::vector<std::uint8_t>(10, 2));
    const std::string other = WriteFile(".other.wav.tmpAbC123", std::vector<std::uint8_t>(10, 3));
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // a writer still at work
    ASSERT_TRUE(WriteWhole(PathOf("out.wav"), 1));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
    ::close(held);
}

TEST_F(AtomicFileTest, TemporaryGoesWhenTheProgramIsEndedBySignal)
{
    for (int signal : {SIGINT, SIGTERM}) {
        const std::string path = PathOf("big.wav");
        // Flushes stdio buffers so text still buffered is not written twice, once by each process.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            AtomicFile out(path);
            // One MiB (1 << 20 bytes) is written and never committed before the signal.
            out.Write(std::vector<std::uint8_t>(1 << 20, 5));
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have died from the signal itself, yet no temporary may remain and the
        // target must not exist.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_THAT(TempsOf("big.wav"), testing::IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

} // namespace
