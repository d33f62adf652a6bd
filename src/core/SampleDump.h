#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace twr {

// The messages of the MIDI Sample Dump Standard (universal non-real-time
// system exclusive, F0 7E <channel> <type> ... F7) as pure functions: dump
// header, data packets with their checksums, dump request and the four
// handshake messages, and the packing of samples into 7-bit bytes. Used by
// the transfer over MIDI and by the import of dump files. Any thread.

inline constexpr std::uint8_t kSysExStart = 0xF0;
inline constexpr std::uint8_t kSysExEnd = 0xF7;
inline constexpr std::uint8_t kNonRealTime = 0x7E;

// The type byte behind the channel.
enum class DumpMessage : std::uint8_t {
    Header = 0x01,
    Packet = 0x02,
    Request = 0x03,
    Wait = 0x7C,
    Cancel = 0x7D,
    Nak = 0x7E,
    Ack = 0x7F,
};

enum class DumpLoopType : std::uint8_t { Forward = 0x00, BackwardForward = 0x01, Off = 0x7F };

inline constexpr std::size_t kDumpHeaderSize = 21;
inline constexpr std::size_t kDumpPacketSize = 127;
inline constexpr std::size_t kDumpPacketDataSize = 120;
inline constexpr std::size_t kDumpHandshakeSize = 6;
inline constexpr std::size_t kDumpRequestSize = 7;
// The longest sample this program transfers, in samples.
inline constexpr std::int32_t kDumpMaxLength = 2048383;
inline constexpr std::int32_t kDumpMinBits = 8;
inline constexpr std::int32_t kDumpMaxBits = 28;
inline constexpr std::int32_t kDumpMaxChannel = 127;
inline constexpr std::int32_t kDumpMaxSampleNumber = 16383;

// Texts of the transfer and of dump files.
inline constexpr const char* kDumpLengthLimitText =
    "With MIDI Sample Dump can be transfered sample to a length of 2.048.383";
inline constexpr const char* kDumpWrongCodeText = "Wrong code in Sample-Dump";
inline constexpr const char* kDumpNotHeaderText = "Received MIDI data are not a dump header";
inline constexpr const char* kDumpCancelledText = "MIDI Sample Dump stopped from external device";
inline constexpr const char* kDumpNoSamplesText = "There are no samples to send";
inline constexpr const char* kDumpSentText = "Transmission (Send) succesfully finished";
inline constexpr const char* kDumpReceivedText = "Transmission (Receive) succesfully finished";
inline constexpr const char* kDumpNoHeaderText = "No dump header arrived from the external device";
inline constexpr const char* kDumpStalledText = "MIDI Sample Dump incomplete: the external device stopped sending";
inline constexpr const char* kDumpWaitedText = "MIDI Sample Dump stopped: the external device did not go on after WAIT";
inline constexpr const char* kDumpRefusedText =
    "MIDI Sample Dump stopped: the external device refused a packet too often";

// The fields of a dump header. Sample period in nanoseconds, loop points
// as sample (word) numbers, the loop end being the last sample of the loop.
struct DumpHeader {
    std::uint8_t channel = 0;
    std::uint16_t sampleNumber = 0;
    std::int32_t bits = 16;
    std::int32_t periodNs = 22676;
    std::int32_t length = 0;
    std::int32_t loopStart = 0;
    std::int32_t loopEnd = 0;
    DumpLoopType loopType = DumpLoopType::Off;
};

// A whole sample as a dump carries it: the header and the signed sample
// values of header.bits (header.length of them).
struct DumpSample {
    DumpHeader header;
    std::vector<std::int32_t> samples;
};

using DumpPacketData = std::array<std::uint8_t, kDumpPacketDataSize>;

// What a data packet carries.
struct DumpPacket {
    std::uint8_t channel = 0;
    std::uint8_t number = 0; // running packet count, 0..127
    DumpPacketData data{};
};

// A handshake message (ACK, NAK, CANCEL, WAIT) and the packet it names.
struct DumpHandshake {
    DumpMessage type = DumpMessage::Ack;
    std::uint8_t channel = 0;
    std::uint8_t packet = 0;
};

// How a message was read.
enum class DumpDecode {
    Ok,
    NotThisType, // not a sample dump message of the expected type
    Malformed,   // of that type, but of the wrong length or with a byte above 0x7F
    BadChecksum, // a data packet whose checksum does not match
    BadValues,   // a header with values outside the standard (bits, length, period, loop)
};

// The type of a sample dump message (F0 7E cc tt ...), or nothing for any
// other message.
std::optional<DumpMessage> DumpMessageType(std::span<const std::uint8_t> message);

std::vector<std::uint8_t> EncodeDumpHeader(const DumpHeader& header);
// Reads a header; BadValues for bits outside 8..28, a length of 0 or a
// period of 0. Loop points are not checked (DumpLoopValid).
DumpDecode DecodeDumpHeader(std::span<const std::uint8_t> message, DumpHeader& header);

// True when the header's loop is on and lies inside the sample.
bool DumpLoopValid(const DumpHeader& header);

std::vector<std::uint8_t> EncodeDumpPacket(std::uint8_t channel, std::uint8_t number, const DumpPacketData& data);
DumpDecode DecodeDumpPacket(std::span<const std::uint8_t> message, DumpPacket& packet);
// The checksum of a data packet: the exclusive or of every byte from 7E up
// to the last data byte, in 7 bits.
std::uint8_t DumpChecksum(std::span<const std::uint8_t> message);

std::vector<std::uint8_t> EncodeDumpHandshake(const DumpHandshake& handshake);
DumpDecode DecodeDumpHandshake(std::span<const std::uint8_t> message, DumpHandshake& handshake);

std::vector<std::uint8_t> EncodeDumpRequest(std::uint8_t channel, std::uint16_t sampleNumber);

// Sample packing: a sample of `bits` is sent unsigned (0 = most negative),
// left-justified in 7-bit bytes, most significant first: 2 bytes for 8..14
// bits, 3 for 15..21, 4 for 22..28.
std::int32_t DumpBytesPerSample(std::int32_t bits);
std::int32_t DumpSamplesPerPacket(std::int32_t bits);
// Packets a sample of this length needs.
std::int32_t DumpPacketCount(std::int32_t bits, std::int32_t length);
// Packs up to DumpSamplesPerPacket signed samples (values of `bits`, clamped
// to their range) into a packet's data; the rest of the data is zero.
DumpPacketData PackDumpSamples(std::span<const std::int32_t> samples, std::int32_t bits);
// Unpacks out.size() (at most DumpSamplesPerPacket) signed samples.
void UnpackDumpSamples(const DumpPacketData& data, std::int32_t bits, std::span<std::int32_t> out);

// The bit depth a received sample is stored with (8..16 stay, deeper
// samples become 16 bits) and a value converted to it, rounded.
std::int32_t DumpStoredBits(std::int32_t bits);
std::int32_t DumpStoredValue(std::int32_t value, std::int32_t bits);

// Sample period in nanoseconds for a rate (at least 1 Hz), and back. Rates
// of the usual kind survive the trip although the period is rounded.
std::int32_t DumpPeriodForRate(std::int32_t rate);
std::int32_t DumpRateForPeriod(std::int32_t periodNs);

} // namespace twr
