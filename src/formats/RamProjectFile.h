#pragma once

#include <cstdint>

namespace twr {

struct Project;

// RAM project files (".rap"): "VORN" "SAMR", the sample header, the samples
// of every track (track after track, 16-bit samples little-endian), the
// range list, the cursor list and the settings block.

inline constexpr std::int32_t kLoadRam = 1;

// Loads the file as a new RAM project named after the file, in the file's
// directory, with its samples, ranges, cursors and settings and its graphic
// data built; the project is on the physical project list. kind must be
// kLoadRam. Null after a message when the file cannot be opened, is no RAM
// project file ("Wroong file format !"), or cannot hold the samples its
// header announces; nothing is left behind then.
[[nodiscard]] Project* LoadRamProjectFile(const char* path, std::int32_t kind = kLoadRam);

// Writes a physical project (RAM or HD) as a RAM project file at path,
// atomically (the previous file survives any failure). False after a message.
[[nodiscard]] bool WriteRamProjectFile(Project* project, const char* path);

} // namespace twr
