#pragma once

#include "core/SampleDump.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace twr {

class FileAccess;

// Sample files that hold a MIDI sample dump as it went over the wire: the
// 21-byte dump header, then the 127-byte data packets in order (a ".syx"
// file of one sample). MIDI real-time bytes (0xF8 to 0xFF: clock, active
// sensing, ...) may stand anywhere in a MIDI stream, also inside a
// system-exclusive message; a capture of the wire holds them, and they are
// skipped wherever they stand.

// True for the MIDI real-time status bytes.
constexpr bool IsMidiRealTime(std::uint8_t byte)
{
    return byte >= 0xF8;
}

// Reads the bytes of a MIDI stream from the file's position, skipping
// real-time bytes, in pieces so that a file of any length is read quickly.
class MidiByteReader {
public:
    explicit MidiByteReader(FileAccess& file) : m_file(file) {}
    // Fills out; returns how many bytes it could fill (fewer at the end of
    // the file). No message.
    std::size_t Read(std::span<std::uint8_t> out);

private:
    bool Refill();

    FileAccess& m_file;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pos = 0;
};

// Reads the dump from the file's start. Nothing after a message: "Wrong
// code in Sample-Dump" for a header outside the standard, a message that
// is no data packet, a packet out of order or with a wrong checksum; the
// length-limit text for a sample longer than kDumpMaxLength; the read-error
// message when the file ends before the last packet. Whatever follows the
// last packet (a second dump, other data) is left out with a message.
std::optional<DumpSample> ReadDumpFile(FileAccess& file, const char* path);

} // namespace twr
