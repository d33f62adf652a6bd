#include "formats/DumpFile.h"

#include "core/ShowMessage.h"
#include "formats/FileAccess.h"

#include <array>

namespace twr {

namespace {

std::optional<DumpSample> WrongCode()
{
    ShowMessage(kDumpWrongCodeText);
    return std::nullopt;
}

} // namespace

std::optional<DumpSample> ReadDumpFile(FileAccess& file, const char* path)
{
    file.Seek(0, SeekFrom::Start);
    std::array<std::uint8_t, kDumpHeaderSize> headerBytes{};
    if (file.ReadChecked(headerBytes, path) != static_cast<std::int32_t>(kDumpHeaderSize))
        return std::nullopt;
    DumpSample sample;
    if (DecodeDumpHeader(headerBytes, sample.header) != DumpDecode::Ok)
        return WrongCode();
    const DumpHeader& h = sample.header;
    if (h.length > kDumpMaxLength) {
        ShowMessage(kDumpLengthLimitText);
        return std::nullopt;
    }
    const std::int32_t packets = DumpPacketCount(h.bits, h.length);
    // Nothing is allocated for packets the file does not hold.
    const std::int64_t bytes = static_cast<std::int64_t>(packets) * static_cast<std::int64_t>(kDumpPacketSize);
    if (bytes > file.Remaining()) {
        ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path, static_cast<long>(bytes),
                     static_cast<long>(file.Remaining()));
        return std::nullopt;
    }
    sample.samples.assign(static_cast<std::size_t>(h.length), 0);
    const auto per = static_cast<std::size_t>(DumpSamplesPerPacket(h.bits));
    std::array<std::uint8_t, kDumpPacketSize> message{};
    DumpPacket packet;
    for (std::int32_t i = 0; i < packets; ++i) {
        if (file.ReadChecked(message, path) != static_cast<std::int32_t>(kDumpPacketSize))
            return std::nullopt;
        if (DecodeDumpPacket(message, packet) != DumpDecode::Ok || packet.number != (i & 0x7F))
            return WrongCode();
        const std::size_t first = static_cast<std::size_t>(i) * per;
        const std::size_t count = std::min(per, sample.samples.size() - first);
        UnpackDumpSamples(packet.data, h.bits, std::span<std::int32_t>(sample.samples).subspan(first, count));
    }
    return sample;
}

} // namespace twr
