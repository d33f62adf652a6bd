#pragma once

#include <cstdint>

namespace twr {

class AtomicFile;
struct Project;

// Writes the samples of a physical project of 8 or 16 bits with one or two
// tracks as a RIFF WAVE PCM file (8-bit samples unsigned, 16-bit
// little-endian, frames interleaved), atomically. Refuses other projects
// with "Export only with 8- or 16-bit projects" or "Export only with Mono-
// or Stereo-projects"; false after a message.
[[nodiscard]] bool ExportWave(Project* project, const char* path);

// Writes the header of a PCM WAVE file (format, the program's INFO entry and
// the data chunk header for dataBytes holding frames) at the start of out; the
// caller writes exactly dataBytes of frames behind it. Data that does not fit
// RIFF's 32-bit sizes gets an RF64 header.
void WriteWaveHeader(AtomicFile& out, std::int32_t channels, std::int32_t bits, std::int32_t rate,
                     std::int64_t dataBytes, std::int64_t frames);

} // namespace twr
