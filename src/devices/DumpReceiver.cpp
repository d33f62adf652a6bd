/*
 * Receives one sample dump as a state machine. Start sends the request, then Receive routes each
 * message to ReceiveHeader until a header is accepted, and to ReceivePacket after that. Store
 * unpacks each in-order packet into the preallocated samples at packet index times samples per
 * packet, ACKs it, and finishes after the last one. Refuse NAKs damaged packets up to the retry
 * limit, and Tick fails the transfer once the deadline passes. TakeSample moves the result out
 * after Finished.
 */
#include "devices/DumpReceiver.h"

#include <algorithm>

namespace twr {

namespace {

bool IsHandshake(DumpMessage type)
{
    return type == DumpMessage::Ack || type == DumpMessage::Nak || type == DumpMessage::Wait ||
           type == DumpMessage::Cancel;
}

bool FromChannel(std::span<const std::uint8_t> message, std::uint8_t channel)
{
    // The channel is read from byte 2, and shorter messages never match.
    return message.size() > 2 && message[2] == channel;
}

} // namespace

DumpReceiver::DumpReceiver(std::uint8_t channel, std::uint16_t sampleNumber, MidiOutput& output, DumpTimings timings)
    : DumpTransfer(output, channel, timings), m_sampleNumber(sampleNumber)
{}

void DumpReceiver::Start(DumpTime now)
{
    if (!Send(EncodeDumpRequest(m_channel, m_sampleNumber)))
        return;
    // A zero headerTimeout leaves the deadline at max, so only Abort or a message ends the wait. A
    // failed Send has already failed the transfer, so no deadline is set.
    m_deadline = m_timings.headerTimeout.count() > 0 ? now + m_timings.headerTimeout : DumpTime::max();
}

void DumpReceiver::Receive(std::span<const std::uint8_t> message, DumpTime now)
{
    if (!Running() || message.empty())
        return;
    if (m_headerSeen)
        ReceivePacket(message, now);
    else
        ReceiveHeader(message, now);
}

void DumpReceiver::ReceiveHeader(std::span<const std::uint8_t> message, DumpTime now)
{
    const std::optional<DumpMessage> type = DumpMessageType(message);
    if (type == DumpMessage::Request)
        return; // our own request, come back on a shared loop
    if (type && IsHandshake(*type)) {
        // The instrument may refuse the request; other answers are not ours.
        if (*type == DumpMessage::Cancel && FromChannel(message, m_channel))
            Fail(kDumpCancelledText);
        return;
    }
    if (type != DumpMessage::Header) {
        // Notes, clock and the like pass by; any other system-exclusive
        // message is not what was asked for.
        if (message[0] == kSysExStart)
            Fail(kDumpNotHeaderText);
        return;
    }
    DumpHeader header;
    const DumpDecode decoded = DecodeDumpHeader(message, header);
    // From here on the answers go to the sender's channel.
    m_channel = message[2] & 0x7F;
    if (decoded != DumpDecode::Ok) {
        FailAndCancel(kDumpWrongCodeText, 0);
        return;
    }
    if (header.length > kDumpMaxLength) {
        FailAndCancel(kDumpLengthLimitText, 0);
        return;
    }
    m_headerSeen = true;
    m_sample.header = header;
    // Sized to the full length up front, so Store only writes into fixed slices.
    m_sample.samples.assign(static_cast<std::size_t>(header.length), 0);
    m_packets = DumpPacketCount(header.bits, header.length);
    SendHandshake(DumpMessage::Ack, 0);
    m_deadline = now + m_timings.dataTimeout;
}

void DumpReceiver::ReceivePacket(std::span<const std::uint8_t> message, DumpTime now)
{
    const std::optional<DumpMessage> type = DumpMessageType(message);
    if (!type || !FromChannel(message, m_channel))
        return;
    if (*type == DumpMessage::Cancel) {
        Fail(kDumpCancelledText);
        return;
    }
    if (*type == DumpMessage::Header) {
        FailAndCancel(kDumpWrongCodeText, static_cast<std::uint8_t>(m_received & 0x7F));
        return;
    }
    if (*type != DumpMessage::Packet)
        return;
    // Packet numbers wrap at 128: when m_received is 129, packet 1 is expected.
    const auto expected = static_cast<std::uint8_t>(m_received & 0x7F);
    DumpPacket packet;
    const DumpDecode decoded = DecodeDumpPacket(message, packet);
    if (decoded != DumpDecode::Ok) {
        // The NAK names the packet's own number byte when it is a valid 7-bit value, and the
        // expected number otherwise.
        const bool numbered = message.size() > 4 && message[4] < 0x80;
        Refuse(numbered ? message[4] : expected, now);
        return;
    }
    // Only well-formed packets renew the silence deadline.
    m_deadline = now + m_timings.dataTimeout;
    if (packet.number == expected) {
        Store(packet);
        return;
    }
    // The sender missed our ACK and sent the last packet again.
    if (m_received > 0 && packet.number == static_cast<std::uint8_t>((m_received - 1) & 0x7F)) {
        SendHandshake(DumpMessage::Ack, packet.number);
        return;
    }
    FailAndCancel(kDumpWrongCodeText, expected);
}

void DumpReceiver::Store(const DumpPacket& packet)
{
    const std::int32_t per = DumpSamplesPerPacket(m_sample.header.bits);
    const auto first = static_cast<std::size_t>(m_received) * static_cast<std::size_t>(per);
    // The last packet may be partial: with length 100 and 40 samples per packet, the third packet
    // starts at 80 and holds 20.
    const std::size_t count = std::min(static_cast<std::size_t>(per), m_sample.samples.size() - first);
    UnpackDumpSamples(packet.data, m_sample.header.bits,
                      std::span<std::int32_t>(m_sample.samples).subspan(first, count));
    m_lastPacket = packet.number;
    // The NAK count starts over with each stored packet, so the retries limit applies to one
    // packet at a time.
    m_refusals = 0;
    ++m_received;
    SendHandshake(DumpMessage::Ack, packet.number);
    if (m_received >= m_packets)
        Finish(kDumpReceivedText);
}

void DumpReceiver::Refuse(std::uint8_t packet, DumpTime now)
{
    // With retries at 10, the eleventh damaged packet since the last good one cancels the
    // transfer.
    if (++m_refusals > m_timings.retries) {
        FailAndCancel(kDumpWrongCodeText, packet);
        return;
    }
    SendHandshake(DumpMessage::Nak, packet);
    m_deadline = now + m_timings.dataTimeout;
}

void DumpReceiver::Tick(DumpTime now)
{
    if (!Running() || now < m_deadline)
        return;
    // Before a header arrives, the transfer fails without a CANCEL.
    if (m_headerSeen)
        FailAndCancel(kDumpStalledText, static_cast<std::uint8_t>(m_received & 0x7F));
    else
        Fail(kDumpNoHeaderText);
}

std::optional<DumpSample> DumpReceiver::TakeSample()
{
    if (State() != DumpState::Finished)
        return std::nullopt;
    // After the move, m_sample is reset, so later calls while Finished return an empty DumpSample
    // rather than nullopt.
    std::optional<DumpSample> sample(std::move(m_sample));
    m_sample = DumpSample{};
    return sample;
}

} // namespace twr
