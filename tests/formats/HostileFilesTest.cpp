#include "FormatFixtures.h"

#include "formats/ProjectFile.h"
#include "formats/SampleImport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using fmttest::Wave;
using fmttest::Words;
using twrtest::ProjectPtr;
using twrtest::ReadTrack;
using twrtest::Samples;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kHung = -1;

// Runs body in a child process and returns its exit status, or kHung when
// it has not finished within the limit (the child is then killed). A
// generous limit: this checks that a reader finishes at all, not its speed.
int RunWithWatchdog(const std::function<int()>& body, std::chrono::seconds limit = std::chrono::seconds(10))
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return kHung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A form of the given type with count empty chunks in front of its data.
Bytes ChunkBomb(const char* outer, const char* form, int count, bool bigEndian)
{
    Bytes inner;
    inner.Tag(form);
    if (std::strcmp(form, "8SVX") == 0)
        inner.Tag("VHDR").U32BE(20).Zeros(20);
    for (int i = 0; i < count; ++i) {
        inner.Tag("JUNK");
        inner.I32(0);
    }
    inner.Tag(bigEndian ? "BODY" : "data");
    if (bigEndian)
        inner.U32BE(4);
    else
        inner.I32(4);
    inner.Zeros(4);
    Bytes b;
    b.Tag(outer);
    if (bigEndian)
        b.U32BE(static_cast<std::uint32_t>(inner.Size()));
    else
        b.I32(static_cast<std::int64_t>(inner.Size()));
    return b.Append(inner.Data());
}

class HostileFilesTest : public FormatTest {};

TEST_F(HostileFilesTest, ChunkBombsAreRefusedQuickly)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"bomb.8svx", ChunkBomb("FORM", "8SVX", 100001, true)},
        {"bomb.aiff", ChunkBomb("FORM", "AIFF", 100001, true)},
        {"bomb.wav", ChunkBomb("RIFF", "WAVE", 100001, false)},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(c.name, c.bytes);
        const int status = RunWithWatchdog([&] {
            ClearMessages();
            ProjectPtr p(ImportSample(path.c_str()));
            const bool said = Messages().size() == 1 && Messages()[0].starts_with("File damaged (more than ");
            return !p && said ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST_F(HostileFilesTest, WaveWithoutSampleRateIsRefused)
{
    for (std::int32_t rate : {0, -5}) {
        ClearMessages();
        const std::string path = WriteFile("norate.wav", Wave(1, 1, rate, 16, Words({1, 2, 3})));
        EXPECT_FALSE(ProjectPtr(ImportSample(path.c_str())));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_THAT(Messages()[0], HasSubstr("Invalid sample rate " + std::to_string(static_cast<std::uint32_t>(rate))));
    }
}

TEST_F(HostileFilesTest, NamedPipesAndDirectoriesAreNotRead)
{
    const std::string fifo = PathOf("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, TempPath()}) {
        const int status = RunWithWatchdog([&] {
            ClearMessages();
            ProjectPtr p(OpenProjectFile(path.c_str()));
            return !p && Messages() == std::vector<std::string>{"Cannot open File\n " + path + "\n"} ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << path;
    }
}

} // namespace
