#pragma once

#include <cstdint>
#include <string>

namespace twr {

// How much more memory this process may take: the least of the machine's
// available memory (MemAvailable), what the address-space limit (RLIMIT_AS)
// leaves beside the address space in use, and what the memory limits of the
// process's control groups (v2 memory.max, v1 memory.limit_in_bytes, on
// every level up to the root) leave beside their use. A figure that cannot
// be read does not limit. Bytes.
std::int64_t AvailableMemory();

// The same from the files under root (root + "/proc/meminfo",
// "/proc/self/status", "/proc/self/cgroup", "/sys/fs/cgroup/..."), with the
// address-space limit given (-1: none). AvailableMemory reads root "".
std::int64_t AvailableMemoryUnder(const std::string& root, std::int64_t addressSpaceLimit);

// What an operation keeps free beside its result: the pieces it works in,
// the libraries' buffers, the windows.
inline constexpr std::int64_t kMemoryReserve = std::int64_t{32} * 1024 * 1024;

// True when bytes of new sample memory fit into AvailableMemory with the
// reserve to spare; otherwise shows "No global memory" and returns false,
// before anything is allocated.
[[nodiscard]] bool RequireSampleMemory(std::int64_t bytes);

} // namespace twr
