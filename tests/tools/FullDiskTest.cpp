#include "FileCommandFixture.h"

#include <sstream>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;

// An HD project on a small file system that fills up: every command that
// runs out of space part-way (at whichever write that happens) exits 1 with
// a message and leaves the project's folder byte-identical, with no stray
// file; a command that had room leaves a project that opens. The file
// system is a tmpfs mounted in a private mount namespace, so the test needs
// no privileges beyond what user namespaces give.
class FullDiskTest : public FileCommandTest {
protected:
    static bool CanMountTmpfs()
    {
        const tooltest::ToolResult r = tooltest::RunProgram(
            "/usr/bin/unshare", {"--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                                 "d=$(mktemp -d) && mount -t tmpfs -o size=64k tmpfs \"$d\" && umount \"$d\"; "
                                 "s=$?; rmdir \"$d\"; exit $s"});
        return r.exitCode == 0;
    }
};

// Runs inside the namespace: $1 the source folder of the project, $2 the
// mount point, $3 the tmpfs size in KiB, $4 twrtool; the remaining words
// are the apply steps (K.hdp stands for the project). For each amount of
// free space from 0 up in steps of $STEP KiB until the command succeeds, it
// prints "free rc same strays" where same says whether every file of the
// project's folder is byte-identical and strays lists entries that were not
// there before.
constexpr const char* kScript = R"sh(
set -u
src=$1; mnt=$2; size=$3; tool=$4; shift 4
mount -t tmpfs -o size=${size}k tmpfs "$mnt" || exit 90
free=0
while [ "$free" -le "$size" ]; do
    rm -rf "$mnt/hd" "$mnt/filler"
    mkdir "$mnt/hd" && cp "$src"/* "$mnt/hd/" || exit 91
    avail=$(df -k --output=avail "$mnt" | tail -1 | tr -d ' ')
    if [ "$avail" -gt "$free" ]; then
        fallocate -l $(( (avail - free) * 1024 )) "$mnt/filler" 2>/dev/null ||
            head -c $(( (avail - free) * 1024 )) /dev/zero > "$mnt/filler" 2>/dev/null
    fi
    before=$(cd "$mnt/hd" && ls -A | sort | tr '\n' ' ')
    sums=$(cd "$mnt/hd" && sha256sum -- * | sort)
    args=""
    for a in "$@"; do
        case $a in K.hdp) a=$mnt/hd/K.hdp ;; esac
        args="$args $a"
    done
    # shellcheck disable=SC2086
    "$tool" apply $args > /dev/null 2> "$mnt/../err.txt"
    rc=$?
    rm -f "$mnt/filler"
    same=0
    [ "$(cd "$mnt/hd" && sha256sum -- * | sort)" = "$sums" ] && same=1
    after=$(cd "$mnt/hd" && ls -A | sort | tr '\n' ' ')
    strays=-
    [ "$after" = "$before" ] || strays=$(echo "$after" | tr -d ' ')
    if [ "$rc" -eq 0 ]; then
        "$tool" info "$mnt/hd/K.hdp" > /dev/null 2>&1 || rc=99
    elif [ ! -s "$mnt/../err.txt" ]; then
        rc=98
    fi
    echo "$free $rc $same $strays"
    [ "$rc" -eq 0 ] && break
    free=$((free + STEP))
done
umount "$mnt"
)sh";

TEST_F(FullDiskTest, EveryCommandThatRunsOutOfSpaceChangesNothing)
{
    if (!CanMountTmpfs())
        GTEST_SKIP() << "no private mount namespace here (unshare --user --mount)";
    // 3000 stereo frames: two block files of 6000 bytes each.
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 6000; ++i)
        frames.push_back(static_cast<std::int16_t>((i * 7919) % 30000 - 15000));
    const std::string wav = Write("k.wav", WaveBytes(2, 8000, frames));
    std::filesystem::create_directories(Dir("src"));
    ASSERT_EQ(Run({"convert", wav, Dir("src") + "/K.hdp"}).exitCode, 0);
    std::filesystem::create_directories(Dir("mnt"));

    struct Case {
        const char* what;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"delete, saved", {"K.hdp", "range=1000:1500", "delete", "--out", "K.hdp"}},
        {"fade, saved", {"K.hdp", "range=100:2500", "fade", "--out", "K.hdp"}},
        {"resample x8, saved", {"K.hdp", "range=0:3000", "resample", "--set", "ResaFaktor=8", "--out", "K.hdp"}},
        {"delete, undo, redo",
         {"K.hdp", "range=0:1500", "delete", "undo", "redo", "--set", "UndoFlags=6", "--out", "K.hdp"}},
        {"copy to clip, insert",
         {"K.hdp", "range=0:3000", "copy", "range=1500:1500", "insert", "--set", "UndoFlags=6", "--out", "K.hdp"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {
            "--user",   "--map-root-user", "--mount", "/bin/sh",           "-c", kScript, "full-disk",
            Dir("src"), Dir("mnt"),        "1024",    tooltest::ToolPath()};
        args.insert(args.end(), c.steps.begin(), c.steps.end());
        const tooltest::ToolResult r = tooltest::RunProgram(
            "/usr/bin/unshare", args, {{"HOME", Dir("home")}, {"XDG_CONFIG_HOME", Dir("config")}, {"STEP", "4"}});
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        std::istringstream lines(r.out);
        int free = 0;
        int rc = 0;
        int same = 0;
        std::string strays;
        int runs = 0;
        int failures = 0;
        while (lines >> free >> rc >> same >> strays) {
            ++runs;
            if (rc == 0)
                continue;
            ++failures;
            EXPECT_EQ(rc, 1) << c.what << " with " << free << " KiB free (98: no message, else a crash)";
            EXPECT_EQ(same, 1) << c.what << " with " << free << " KiB free changed the project";
            EXPECT_EQ(strays, "-") << c.what << " with " << free << " KiB free left files behind";
        }
        EXPECT_EQ(rc, 0) << c.what << " never succeeded (99: the result does not open)";
        EXPECT_GT(failures, 0) << c.what << " never ran out of space";
        EXPECT_GT(runs, 1) << c.what;
    }
}

} // namespace
