/*
 * Works out how many bytes this process may still allocate by reading Linux /proc and cgroup files
 * as text. AvailableMemory reads RLIMIT_AS and hands it to AvailableMemoryUnder, which takes the
 * least of MemAvailable, the address-space limit minus VmSize, and CgroupHeadroom. CgroupHeadroom
 * picks the memory lines of /proc/self/cgroup, and GroupHeadroom walks each group from its own
 * directory up to the hierarchy root. A figure that is missing or cannot be parsed becomes
 * kUnlimited, so it never lowers the minimum. RequireSampleMemory is the check callers use before
 * allocating, keeping kMemoryReserve spare.
 */
#include "core/MemoryLimits.h"

#include "core/ShowMessage.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include <sys/resource.h>

namespace twr {

namespace {

// Marks "no bound". Every result is a minimum over bounds, so it comes out as this value only when
// no bound could be read.
constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

std::optional<std::string> ReadText(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Skips only leading spaces and tabs. Text after the digits, such as " kB" or a newline, is
// ignored because the end of the parse is not compared with the end of the text. No digits, or a
// value too large for int64, gives nullopt.
std::optional<std::int64_t> ParseNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

// The value of "key:  N kB" in a /proc status-like file, in bytes.
std::optional<std::int64_t> KilobyteField(const std::string& text, std::string_view key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The key must be followed directly by ':', so a longer key that starts with the same
        // letters does not match.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
            const auto kilobytes = ParseNumber(std::string_view(line).substr(key.size() + 1));
            // Rejects negative values and any kilobyte count whose product with 1024 would
            // overflow. For example "MemAvailable:   8000 kB" gives 8192000.
            if (!kilobytes || *kilobytes < 0 || *kilobytes > kUnlimited / 1024)
                return std::nullopt;
            return *kilobytes * 1024;
        }
    }
    return std::nullopt;
}

// A limit file's number; "max" (v2) and absurd v1 figures mean no limit.
std::optional<std::int64_t> LimitFile(const std::string& path)
{
    const auto text = ReadText(path);
    // In v2 the word "max" means no limit.
    if (!text || text->starts_with("max"))
        return std::nullopt;
    const auto value = ParseNumber(*text);
    // Negative values and values at or above half of int64 max are treated as no limit.
    if (!value || *value < 0 || *value >= kUnlimited / 2)
        return std::nullopt;
    return value;
}

// The value of "key N" in a memory.stat file.
std::optional<std::int64_t> StatField(const std::string& text, std::string_view key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The key must be followed by a space, so a key never matches a longer key it is a prefix
        // of.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ' ')
            return ParseNumber(std::string_view(line).substr(key.size() + 1));
    }
    return std::nullopt;
}

struct GroupFiles {
    const char* limit;
    const char* usage;
    const char* inactiveFile; // the key of memory.stat for page cache the kernel can drop
};

// Headroom left by limit and usage files in dir and every directory above it
// up to base (a control group is bounded by all its parents). The usage
// counts the page cache too; the part of it the kernel would drop first is
// not taken as used.
std::int64_t GroupHeadroom(const std::string& base, std::string path, const GroupFiles& files)
{
    std::int64_t headroom = kUnlimited;
    for (;;) {
        const std::string dir = base + path;
        if (const auto limit = LimitFile(dir + "/" + files.limit)) {
            // A usage file that cannot be read counts as 0 used, so that level allows its full
            // limit.
            std::int64_t used = LimitFile(dir + "/" + files.usage).value_or(0);
            if (const auto stat = ReadText(dir + "/memory.stat"))
                used -= std::clamp<std::int64_t>(StatField(*stat, files.inactiveFile).value_or(0), 0, used);
            // A group already over its limit gives 0, never a negative headroom.
            headroom = std::min(headroom, std::max<std::int64_t>(*limit - used, 0));
        }
        // The walk ends after the base itself has been checked. For "/a/b" it visits base+"/a/b",
        // then base+"/a", then base.
        if (path.empty() || path == "/")
            break;
        const auto slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return headroom;
}

std::int64_t CgroupHeadroom(const std::string& root)
{
    const auto groups = ReadText(root + "/proc/self/cgroup");
    // Without a cgroup file nothing limits.
    if (!groups)
        return kUnlimited;
    std::int64_t headroom = kUnlimited;
    std::istringstream lines(*groups);
    std::string line;
    while (std::getline(lines, line)) {
        // "hierarchy:controllers:path"; v2 is "0::path".
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        // Dropping the trailing slash turns the root group "/" into "", so only the base directory
        // is checked.
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        // The v2 line is the one whose first field is exactly "0" and whose controller list is
        // empty.
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            headroom = std::min(headroom, GroupHeadroom(root + "/sys/fs/cgroup", path,
                                                        {"memory.max", "memory.current", "inactive_file"}));
        }
        else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            headroom = std::min(
                headroom, GroupHeadroom(root + "/sys/fs/cgroup/memory", path,
                                        {"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"}));
        }
    }
    return headroom;
}

} // namespace

std::int64_t AvailableMemoryUnder(const std::string& root, std::int64_t addressSpaceLimit)
{
    std::int64_t available = kUnlimited;
    if (const auto meminfo = ReadText(root + "/proc/meminfo")) {
        if (const auto free = KilobyteField(*meminfo, "MemAvailable"))
            available = *free;
    }
    // A negative limit means none. VmSize counts as 0 when it cannot be read.
    if (addressSpaceLimit >= 0) {
        std::int64_t used = 0;
        if (const auto status = ReadText(root + "/proc/self/status"))
            used = KilobyteField(*status, "VmSize").value_or(0);
        available = std::min(available, std::max<std::int64_t>(addressSpaceLimit - used, 0));
    }
    return std::min(available, CgroupHeadroom(root));
}

std::int64_t AvailableMemory()
{
    std::int64_t addressSpaceLimit = -1;
    rlimit limit{};
    // RLIM_INFINITY, or a value that does not fit below kUnlimited, leaves the limit unset (-1).
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < static_cast<rlim_t>(kUnlimited))
        addressSpaceLimit = static_cast<std::int64_t>(limit.rlim_cur);
    // The empty root makes every path absolute, such as "/proc/meminfo".
    return AvailableMemoryUnder("", addressSpaceLimit);
}

bool RequireSampleMemory(std::int64_t bytes)
{
    // A zero or negative request needs nothing and reads no files.
    if (bytes <= 0)
        return true;
    const std::int64_t available = AvailableMemory();
    // Checking the reserve first keeps the subtraction from going negative. For example, 100 MiB
    // available admits up to 68 MiB.
    if (available >= kMemoryReserve && bytes <= available - kMemoryReserve)
        return true;
    ShowMessage("No global memory");
    return false;
}

} // namespace twr
