#pragma once

#include "core/SampleDump.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace twr {

struct Project;

// Between projects and MIDI sample dumps. A dump carries one sample: the
// first track of a project, its sample rate as the sample period and its
// current range as the loop (the range end is one behind the last sample of
// the loop). User-interface thread only.

// The project's first track as a dump for channel and sample number. Tracks
// of 8 to 16 bits keep their depth; narrower ones are sent as 8 bits. A
// project longer than kDumpMaxLength is refused with "With MIDI Sample Dump
// can be transfered sample to a length of 2.048.383" before anything is
// read; nothing after a message also for a virtual or empty project.
std::optional<DumpSample> DumpSampleFromProject(Project* project, std::uint8_t channel, std::uint16_t sampleNumber);

// A new one-track RAM project named `name` in `directory` from a dump:
// samples of 8 to 16 bits keep their depth, deeper ones become 16 bits
// (rounded). On the physical project list, modified, graphic data built.
// Null after a message.
[[nodiscard]] Project* CreateDumpProject(const DumpSample& sample, std::string_view directory, std::string_view name);

// A received dump as a new RAM project named after the file at path and
// saved there as a RAM project file. Null after a message; then neither
// the project nor the file is left behind.
[[nodiscard]] Project* SaveDumpAsProject(const DumpSample& sample, const char* path);

} // namespace twr
