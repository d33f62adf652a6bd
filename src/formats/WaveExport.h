#pragma once

namespace twr {

struct Project;

// Writes the samples of a physical project of 8 or 16 bits with one or two
// tracks as a RIFF WAVE PCM file (8-bit samples unsigned, 16-bit
// little-endian, frames interleaved), atomically. Refuses other projects
// with "Export only with 8- or 16-bit projects" or "Export only with Mono-
// or Stereo-projects"; false after a message.
[[nodiscard]] bool ExportWave(Project* project, const char* path);

}  // namespace twr
