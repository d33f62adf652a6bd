/*
 * Checks how much memory the program may still take by building a fake machine under a scratch
 * folder and asking AvailableMemoryUnder to read it. Each LimitCase lists the /proc and
 * /sys/fs/cgroup files to write, an address space limit and the expected byte count. The expected
 * value is the smallest headroom that any readable source gives, and kNoLimit when no source gives
 * one. A last test checks that RequireSampleMemory accepts small requests quietly and refuses a
 * huge one with a message.
 */
#include "ScratchDirectory.h"

#include "core/MemoryLimits.h"
#include "core/ShowMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace twr;

namespace {

// Result when no source sets a limit, as in the empty and garbage cases below.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMiB = 1024 * 1024;

// A machine in a folder: the files of /proc and /sys/fs/cgroup that the
// figures come from, each given as path and contents.
using Files = std::vector<std::pair<std::string, std::string>>;

// One parameter set: a label printed on failure, the files to create relative to the fake root,
// the address space limit passed through, and the expected available bytes.
struct LimitCase {
    const char* what;
    Files files;
    std::int64_t addressSpaceLimit; // -1: none
    std::int64_t expected;
};

// MemAvailable is the figure that counts here: 4194304 kB / 1024 = 4096 MiB, the result whenever
// nothing tighter applies. MemTotal and MemFree show up in no expected value.
const std::string kMeminfo = "MemTotal:       16000000 kB\nMemFree:         1000 kB\nMemAvailable:    4194304 kB\n";
// VmSize is the address space in use: 102400 kB = 100 MiB, so a 500 MiB limit leaves 400 MiB and a
// 50 MiB limit leaves nothing. VmPeak and VmRSS are not what gets subtracted.
const std::string kStatus = "Name:\ttwrtool\nVmPeak:\t  300000 kB\nVmSize:\t  102400 kB\nVmRSS:\t 5000 kB\n";

class MemoryLimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(MemoryLimitsTest, TheLeastHeadroomCounts)
{
    const LimitCase& c = GetParam();
    coretest::ScratchDirectory root;
    // The paths nest several folders deep, so each parent folder is made before its file. The
    // ofstream temporary flushes and closes at the end of its statement, before the read below.
    for (const auto& [path, contents] : c.files) {
        const std::filesystem::path file = root.Path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << contents;
    }
    // The root is passed as a string so every source path is read below it rather than from the
    // running machine.
    EXPECT_EQ(AvailableMemoryUnder(root.Path().string(), c.addressSpaceLimit), c.expected) << c.what;
}

// Worked cgroup figures: for v2, a 300 MiB max less 200 MiB current, with 50 MiB inactive_file
// added back, gives 150 MiB. With max in the child, the parent's 100 MiB limit less 70 MiB current
// gives 30 MiB. For v1, 256 MiB less 64 MiB usage plus 16 MiB total_inactive_file gives 208 MiB. A
// v1 path missing under the mount reads the mount root's 100 MiB limit with zero use. Use above
// the limit gives 0, and unparseable or negative figures are ignored.
INSTANTIATE_TEST_SUITE_P(
    Sources, MemoryLimitsTest,
    testing::Values(
        LimitCase{"nothing readable limits nothing", {}, -1, kNoLimit},
        LimitCase{"the machine's available memory", {{"proc/meminfo", kMeminfo}}, -1, 4096 * kMiB},
        LimitCase{"the address space limit less what is in use",
                  {{"proc/meminfo", kMeminfo}, {"proc/self/status", kStatus}},
                  500 * kMiB,
                  400 * kMiB},
        LimitCase{"an address space already used up leaves nothing", {{"proc/self/status", kStatus}}, 50 * kMiB, 0},
        LimitCase{"cgroup v2: limit less use, the droppable page cache not counted",
                  {{"proc/meminfo", kMeminfo},
                   {"proc/self/cgroup", "0::/user.slice/app\n"},
                   {"sys/fs/cgroup/user.slice/app/memory.max", "314572800\n"},
                   {"sys/fs/cgroup/user.slice/app/memory.current", "209715200\n"},
                   {"sys/fs/cgroup/user.slice/app/memory.stat", "anon 1\nfile 2\ninactive_file 52428800\n"}},
                  -1,
                  150 * kMiB},
        LimitCase{"cgroup v2: a parent's tighter limit counts",
                  {{"proc/self/cgroup", "0::/user.slice/app\n"},
                   {"sys/fs/cgroup/user.slice/app/memory.max", "max\n"},
                   {"sys/fs/cgroup/user.slice/memory.max", "104857600\n"},
                   {"sys/fs/cgroup/user.slice/memory.current", "73400320\n"}},
                  -1,
                  30 * kMiB},
        LimitCase{"cgroup v2: max everywhere limits nothing",
                  {{"proc/meminfo", kMeminfo}, {"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/memory.max", "max\n"}},
                  -1,
                  4096 * kMiB},
        LimitCase{"cgroup v1: the memory controller's limit",
                  {{"proc/meminfo", kMeminfo},
                   {"proc/self/cgroup", "5:cpu,cpuacct:/job\n4:memory:/job\n0::/\n"},
                   {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "268435456\n"},
                   {"sys/fs/cgroup/memory/job/memory.usage_in_bytes", "67108864\n"},
                   {"sys/fs/cgroup/memory/job/memory.stat", "cache 5\ntotal_inactive_file 16777216\n"}},
                  -1,
                  208 * kMiB},
        LimitCase{"cgroup v1: a path the mount does not show falls back to the mount's root",
                  {{"proc/self/cgroup", "4:memory:/outside/job\n"},
                   {"sys/fs/cgroup/memory/memory.limit_in_bytes", "104857600\n"},
                   {"sys/fs/cgroup/memory/memory.usage_in_bytes", "0\n"}},
                  -1,
                  100 * kMiB},
        LimitCase{"cgroup v1: the unlimited figure limits nothing",
                  {{"proc/meminfo", kMeminfo},
                   {"proc/self/cgroup", "4:memory:/\n"},
                   {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
                   {"sys/fs/cgroup/memory/memory.usage_in_bytes", "16270180352\n"}},
                  -1,
                  4096 * kMiB},
        LimitCase{"a group over its limit leaves nothing",
                  {{"proc/self/cgroup", "0::/a\n"},
                   {"sys/fs/cgroup/a/memory.max", "1000\n"},
                   {"sys/fs/cgroup/a/memory.current", "5000\n"}},
                  -1,
                  0},
        LimitCase{"garbage in the files limits nothing",
                  {{"proc/meminfo", "MemAvailable: lots\n"},
                   {"proc/self/cgroup", "nonsense\n0::/a\n"},
                   {"sys/fs/cgroup/a/memory.max", "-5\n"}},
                  -1,
                  kNoLimit}));

// MessageCollector gathers the texts shown during the test, so the checks can tell silent success
// from a refusal.
TEST(RequireSampleMemoryTest, RefusesWhatCannotFitWithTheAllocationsMessage)
{
    MessageCollector messages;
    EXPECT_TRUE(RequireSampleMemory(0));
    EXPECT_TRUE(RequireSampleMemory(kMiB));
    EXPECT_THAT(messages.Texts(), testing::IsEmpty());
    // Half of kNoLimit is refused, and the collector then holds exactly one message, No global
    // memory.
    EXPECT_FALSE(RequireSampleMemory(kNoLimit / 2));
    EXPECT_THAT(messages.Texts(), testing::ElementsAre("No global memory"));
}

} // namespace
