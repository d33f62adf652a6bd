/*
 * Builds and parses sample dump system exclusive messages as byte vectors, with no state between
 * calls. Encoders start from the common four-byte head and append 7-bit fields. Decoders first
 * pass one frame check of type, length, end byte and the 7-bit rule, then copy the fields out.
 * Numbers wider than 7 bits travel as 7-bit groups, least significant first. Sample values travel
 * as offset codes left-justified in 2 to 4 bytes, and PackDumpSamples and UnpackDumpSamples mirror
 * each other. Rate and period helpers convert between hertz and the header's nanoseconds.
 */
#include "core/SampleDump.h"

#include <algorithm>
#include <cmath>

namespace twr {

namespace {

constexpr std::int32_t kMax21Bits = (1 << 21) - 1;

// The sample rates a dump is most likely made at: a period that one of them
// gives is read back as that rate, not as the neighbour rounding would give.
constexpr std::int32_t kUsualRates[] = {8000,  11025, 12000, 16000, 22050,  24000, 32000,
                                        44100, 48000, 88200, 96000, 176400, 192000};

// Drops the top bit, so every field stays a MIDI data byte below 0x80.
std::uint8_t Seven(std::int32_t value)
{
    return static_cast<std::uint8_t>(value & 0x7F);
}

// Three 7-bit groups, least significant first, after clamping to 0..2^21-1; 22676 gives 20, 49, 1.
void Put21(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const std::int32_t v = std::clamp(value, 0, kMax21Bits);
    out.push_back(Seven(v));
    out.push_back(Seven(v >> 7));
    out.push_back(Seven(v >> 14));
}

std::int32_t Get21(std::span<const std::uint8_t> m, std::size_t at)
{
    return m[at] | (m[at + 1] << 7) | (m[at + 2] << 14);
}

// F0 7E cc tt ... F7 of the given size, every byte between the ends below 0x80.
DumpDecode CheckFrame(std::span<const std::uint8_t> m, DumpMessage type, std::size_t size)
{
    // The type is checked first, so a message of another type reports NotThisType, never
    // Malformed.
    if (DumpMessageType(m) != type)
        return DumpDecode::NotThisType;
    if (m.size() != size || m.back() != kSysExEnd)
        return DumpDecode::Malformed;
    // Covers the channel, the type and every field, not only the payload.
    const bool clean = std::all_of(m.begin() + 1, m.end() - 1, [](std::uint8_t b) { return b < 0x80; });
    return clean ? DumpDecode::Ok : DumpDecode::Malformed;
}

std::vector<std::uint8_t> Start(std::uint8_t channel, DumpMessage type)
{
    return {kSysExStart, kNonRealTime, Seven(channel), static_cast<std::uint8_t>(type)};
}

} // namespace

std::optional<DumpMessage> DumpMessageType(std::span<const std::uint8_t> m)
{
    if (m.size() < 4 || m[0] != kSysExStart || m[1] != kNonRealTime)
        return std::nullopt;
    // Any type byte outside the enumerators falls through the switch to nothing.
    switch (static_cast<DumpMessage>(m[3])) {
    case DumpMessage::Header:
    case DumpMessage::Packet:
    case DumpMessage::Request:
    case DumpMessage::Wait:
    case DumpMessage::Cancel:
    case DumpMessage::Nak:
    case DumpMessage::Ack:
        return static_cast<DumpMessage>(m[3]);
    }
    return std::nullopt;
}

std::vector<std::uint8_t> EncodeDumpHeader(const DumpHeader& h)
{
    // The 21 bytes are the head, the sample number in two groups, bits, four 21-bit fields, the
    // loop type and F7.
    std::vector<std::uint8_t> out = Start(h.channel, DumpMessage::Header);
    out.push_back(Seven(h.sampleNumber));
    out.push_back(Seven(h.sampleNumber >> 7));
    out.push_back(Seven(h.bits));
    Put21(out, h.periodNs);
    Put21(out, h.length);
    Put21(out, h.loopStart);
    Put21(out, h.loopEnd);
    out.push_back(static_cast<std::uint8_t>(h.loopType));
    out.push_back(kSysExEnd);
    return out;
}

DumpDecode DecodeDumpHeader(std::span<const std::uint8_t> m, DumpHeader& h)
{
    if (const DumpDecode frame = CheckFrame(m, DumpMessage::Header, kDumpHeaderSize); frame != DumpDecode::Ok)
        return frame;
    h.channel = m[2];
    h.sampleNumber = static_cast<std::uint16_t>(m[4] | (m[5] << 7));
    h.bits = m[6];
    h.periodNs = Get21(m, 7);
    h.length = Get21(m, 10);
    h.loopStart = Get21(m, 13);
    h.loopEnd = Get21(m, 16);
    // Any loop byte other than 0 or 1 reads as Off.
    h.loopType = m[19] == 0x00   ? DumpLoopType::Forward
                 : m[19] == 0x01 ? DumpLoopType::BackwardForward
                                 : DumpLoopType::Off;
    if (h.bits < kDumpMinBits || h.bits > kDumpMaxBits || h.length == 0 || h.periodNs == 0)
        return DumpDecode::BadValues;
    return DumpDecode::Ok;
}

bool DumpLoopValid(const DumpHeader& h)
{
    return h.loopType != DumpLoopType::Off && h.loopStart <= h.loopEnd && h.loopEnd < h.length;
}

std::uint8_t DumpChecksum(std::span<const std::uint8_t> m)
{
    std::uint8_t sum = 0;
    // Stops before the checksum and F7 slots. For a full packet it covers bytes 1..124; on the
    // 125-byte vector EncodeDumpPacket has built so far, it covers everything after F0.
    const std::size_t end = std::min(m.size(), kDumpPacketSize - 2);
    for (std::size_t i = 1; i < end; ++i)
        sum ^= m[i];
    return Seven(sum);
}

std::vector<std::uint8_t> EncodeDumpPacket(std::uint8_t channel, std::uint8_t number, const DumpPacketData& data)
{
    std::vector<std::uint8_t> out = Start(channel, DumpMessage::Packet);
    out.push_back(Seven(number));
    for (const std::uint8_t b : data)
        out.push_back(Seven(b));
    out.push_back(DumpChecksum(out));
    out.push_back(kSysExEnd);
    return out;
}

DumpDecode DecodeDumpPacket(std::span<const std::uint8_t> m, DumpPacket& p)
{
    if (const DumpDecode frame = CheckFrame(m, DumpMessage::Packet, kDumpPacketSize); frame != DumpDecode::Ok)
        return frame;
    p.channel = m[2];
    p.number = m[4];
    std::copy_n(m.begin() + 5, kDumpPacketDataSize, p.data.begin());
    // The checksum sits just before F7.
    return DumpChecksum(m) == m[kDumpPacketSize - 2] ? DumpDecode::Ok : DumpDecode::BadChecksum;
}

std::vector<std::uint8_t> EncodeDumpHandshake(const DumpHandshake& h)
{
    std::vector<std::uint8_t> out = Start(h.channel, h.type);
    out.push_back(Seven(h.packet));
    out.push_back(kSysExEnd);
    return out;
}

DumpDecode DecodeDumpHandshake(std::span<const std::uint8_t> m, DumpHandshake& h)
{
    const std::optional<DumpMessage> type = DumpMessageType(m);
    // Only Wait, Cancel, Nak and Ack remain as handshakes.
    if (!type || *type == DumpMessage::Header || *type == DumpMessage::Packet || *type == DumpMessage::Request)
        return DumpDecode::NotThisType;
    if (const DumpDecode frame = CheckFrame(m, *type, kDumpHandshakeSize); frame != DumpDecode::Ok)
        return frame;
    h.type = *type;
    h.channel = m[2];
    h.packet = m[4];
    return DumpDecode::Ok;
}

std::vector<std::uint8_t> EncodeDumpRequest(std::uint8_t channel, std::uint16_t sampleNumber)
{
    std::vector<std::uint8_t> out = Start(channel, DumpMessage::Request);
    out.push_back(Seven(sampleNumber));
    out.push_back(Seven(sampleNumber >> 7));
    out.push_back(kSysExEnd);
    return out;
}

std::int32_t DumpBytesPerSample(std::int32_t bits)
{
    // Bits are clamped to 8..28; 16 bits give (16+6)/7 = 3 bytes.
    return (std::clamp(bits, kDumpMinBits, kDumpMaxBits) + 6) / 7;
}

std::int32_t DumpSamplesPerPacket(std::int32_t bits)
{
    return static_cast<std::int32_t>(kDumpPacketDataSize) / DumpBytesPerSample(bits);
}

std::int32_t DumpPacketCount(std::int32_t bits, std::int32_t length)
{
    const std::int32_t per = DumpSamplesPerPacket(bits);
    // Example: 16 bits fit 40 samples per packet, so 100 samples need 3 packets.
    return length <= 0 ? 0 : (length + per - 1) / per;
}

DumpPacketData PackDumpSamples(std::span<const std::int32_t> samples, std::int32_t bits)
{
    bits = std::clamp(bits, kDumpMinBits, kDumpMaxBits);
    const std::int32_t width = DumpBytesPerSample(bits);
    // shift left-justifies the code in its 7*width bits, and half turns signed values into offset
    // codes.
    const std::int32_t shift = 7 * width - bits;
    const std::int32_t half = 1 << (bits - 1);
    const std::size_t count = std::min(samples.size(), static_cast<std::size_t>(DumpSamplesPerPacket(bits)));
    DumpPacketData data{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t value = std::clamp(samples[i], -half, half - 1);
        const auto code = static_cast<std::uint32_t>(value + half) << shift;
        // Example: at 16 bits, value 0 becomes code 32768<<5 = 0x100000, sent as 0x40, 0x00, 0x00.
        for (std::int32_t b = width - 1; b >= 0; --b)
            data[at++] = static_cast<std::uint8_t>((code >> (7 * b)) & 0x7F);
    }
    return data;
}

void UnpackDumpSamples(const DumpPacketData& data, std::int32_t bits, std::span<std::int32_t> out)
{
    bits = std::clamp(bits, kDumpMinBits, kDumpMaxBits);
    const std::int32_t width = DumpBytesPerSample(bits);
    const std::int32_t shift = 7 * width - bits;
    const std::int32_t half = 1 << (bits - 1);
    const std::size_t count = std::min(out.size(), static_cast<std::size_t>(DumpSamplesPerPacket(bits)));
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t code = 0;
        for (std::int32_t b = 0; b < width; ++b)
            code = (code << 7) | (data[at++] & 0x7Fu);
        // Reverses the packing: 0x40, 0x00, 0x00 at 16 bits gives 0x100000>>5 - 32768 = 0.
        out[i] = static_cast<std::int32_t>(code >> shift) - half;
    }
}

std::int32_t DumpStoredBits(std::int32_t bits)
{
    return std::clamp(bits, kDumpMinBits, 16);
}

std::int32_t DumpStoredValue(std::int32_t value, std::int32_t bits)
{
    if (bits <= 16)
        return value;
    const std::int32_t shift = bits - 16;
    // Rounds to nearest by adding half of the dropped range; the 24-bit value 8388607 rounds to
    // 32768 and is capped at 32767.
    const std::int32_t rounded = (value + (1 << (shift - 1))) >> shift;
    return std::min(rounded, 32767);
}

std::int32_t DumpPeriodForRate(std::int32_t rate)
{
    // A rate of zero or less gets the longest period the header holds.
    if (rate <= 0)
        return kMax21Bits;
    // Example: 44100 Hz gives 22675.7 ns, rounded to 22676.
    const auto period = static_cast<std::int64_t>(std::llround(1e9 / rate));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(period, 1, kMax21Bits));
}

std::int32_t DumpRateForPeriod(std::int32_t periodNs)
{
    if (periodNs <= 0)
        return 0;
    // Rounding alone would turn 48000 Hz (20833 ns) back into 48001; matching the usual rates
    // first returns 48000.
    for (const std::int32_t rate : kUsualRates) {
        if (DumpPeriodForRate(rate) == periodNs)
            return rate;
    }
    return static_cast<std::int32_t>(std::llround(1e9 / periodNs));
}

} // namespace twr
