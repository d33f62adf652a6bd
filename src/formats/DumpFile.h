#pragma once

#include "core/SampleDump.h"

#include <optional>

namespace twr {

class FileAccess;

// Sample files that hold a MIDI sample dump as it went over the wire: the
// 21-byte dump header, then the 127-byte data packets in order (a ".syx"
// file of one sample).

// Reads the dump from the file's start. Nothing after a message: "Wrong
// code in Sample-Dump" for a header outside the standard, a message that
// is no data packet, a packet out of order or with a wrong checksum; the
// length-limit text for a sample longer than kDumpMaxLength; the read-error
// message when the file ends before the last packet.
std::optional<DumpSample> ReadDumpFile(FileAccess& file, const char* path);

} // namespace twr
