/*
 * Reads a MIDI sample dump from a file. MidiByteReader pulls the file in 64 KiB pieces and drops
 * real-time bytes before any caller sees them. ReadDumpFile decodes the header and checks that the
 * file is long enough for the packets it announces. It then decodes each packet in order into the
 * sample values, and ReportRest finally says what, if anything, follows the dump.
 */
#include "formats/DumpFile.h"

#include "core/ShowMessage.h"
#include "formats/FileAccess.h"

#include <algorithm>
#include <array>

namespace twr {

namespace {

constexpr std::size_t kReadPiece = std::size_t{64} * 1024;

std::optional<DumpSample> WrongCode()
{
    ShowMessage(kDumpWrongCodeText);
    return std::nullopt;
}

std::optional<DumpSample> ReadError(const char* path, std::size_t requested, std::size_t actual)
{
    ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path, static_cast<long>(requested),
                 static_cast<long>(actual));
    return std::nullopt;
}

// Tells what follows the dump: another dump, or other bytes.
void ReportRest(MidiByteReader& reader, const char* path)
{
    // Counts exclude real-time bytes, which the reader has dropped. Only a complete header that
    // decodes counts as a second dump; anything else is added up to the end of the file.
    std::array<std::uint8_t, kDumpHeaderSize> next{};
    const std::size_t got = reader.Read(next);
    if (got == 0)
        return;
    DumpHeader header;
    if (got == next.size() && DecodeDumpHeader(next, header) == DumpDecode::Ok) {
        ShowMessageF("File %s\nholds more than one sample dump: the first is loaded, the others are ignored.\n", path);
        return;
    }
    std::size_t rest = got;
    std::array<std::uint8_t, 4096> skip{};
    for (std::size_t n = reader.Read(skip); n > 0; n = reader.Read(skip))
        rest += n;
    ShowMessageF("File %s\nholds %ld bytes behind the sample dump; they are ignored.\n", path, static_cast<long>(rest));
}

} // namespace

bool MidiByteReader::Refill()
{
    m_buffer.resize(kReadPiece);
    const std::int32_t got = m_file.ReadQuiet(m_buffer);
    m_buffer.resize(static_cast<std::size_t>(std::max(got, 0)));
    // Real-time bytes are dropped as the piece arrives.
    std::erase_if(m_buffer, IsMidiRealTime);
    m_pos = 0;
    // A failed read gives an empty buffer and false. A piece made only of real-time bytes also
    // leaves the buffer empty but returns true, so Read simply refills again.
    return got > 0;
}

std::size_t MidiByteReader::Read(std::span<std::uint8_t> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        // Read stops short of out.size() only when Refill brings nothing more.
        if (m_pos == m_buffer.size() && !Refill())
            break;
        const std::size_t n = std::min(out.size() - done, m_buffer.size() - m_pos);
        std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_pos), n,
                    out.begin() + static_cast<std::ptrdiff_t>(done));
        m_pos += n;
        done += n;
    }
    return done;
}

std::optional<DumpSample> ReadDumpFile(FileAccess& file, const char* path)
{
    file.Seek(0, SeekFrom::Start);
    MidiByteReader reader(file);
    std::array<std::uint8_t, kDumpHeaderSize> headerBytes{};
    if (const std::size_t got = reader.Read(headerBytes); got != headerBytes.size())
        return ReadError(path, headerBytes.size(), got);
    DumpSample sample;
    if (DecodeDumpHeader(headerBytes, sample.header) != DumpDecode::Ok)
        return WrongCode();
    const DumpHeader& h = sample.header;
    if (h.length > kDumpMaxLength) {
        ShowMessage(kDumpLengthLimitText);
        return std::nullopt;
    }
    const std::int32_t packets = DumpPacketCount(h.bits, h.length);
    // Nothing is allocated for packets the file does not hold (real-time
    // bytes only make it longer).
    const std::int64_t bytes = static_cast<std::int64_t>(packets) * static_cast<std::int64_t>(kDumpPacketSize);
    // Example: 100 packets of 127 bytes need 12700 bytes behind the header; a 5000-byte file is
    // refused here, before the vector is sized for the header's length.
    const std::int64_t behindHeader = file.Size() - static_cast<std::int64_t>(kDumpHeaderSize);
    if (bytes > behindHeader) {
        ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path, static_cast<long>(bytes),
                     static_cast<long>(behindHeader));
        return std::nullopt;
    }
    sample.samples.assign(static_cast<std::size_t>(h.length), 0);
    const auto per = static_cast<std::size_t>(DumpSamplesPerPacket(h.bits));
    std::array<std::uint8_t, kDumpPacketSize> message{};
    DumpPacket packet;
    for (std::int32_t i = 0; i < packets; ++i) {
        if (const std::size_t got = reader.Read(message); got != message.size())
            return ReadError(path, message.size(), got);
        // Packet numbers wrap at 128, so packet i must carry i & 0x7F: the 129th packet (i = 128)
        // carries 0.
        if (DecodeDumpPacket(message, packet) != DumpDecode::Ok || packet.number != (i & 0x7F))
            return WrongCode();
        const std::size_t first = static_cast<std::size_t>(i) * per;
        // The last packet fills only what is left: with 40 samples per packet and length 100, the
        // third packet starts at 80 and fills 20.
        const std::size_t count = std::min(per, sample.samples.size() - first);
        UnpackDumpSamples(packet.data, h.bits, std::span<std::int32_t>(sample.samples).subspan(first, count));
    }
    ReportRest(reader, path);
    return sample;
}

} // namespace twr
