#include "devices/DumpSender.h"

#include <algorithm>

namespace twr {

DumpSender::DumpSender(DumpSample sample, MidiOutput& output, DumpTimings timings)
    : DumpTransfer(output, sample.header.channel, timings), m_sample(std::move(sample))
{
    m_sample.header.length =
        static_cast<std::int32_t>(std::min<std::size_t>(m_sample.samples.size(), static_cast<std::size_t>(INT32_MAX)));
    m_packets = DumpPacketCount(m_sample.header.bits, m_sample.header.length);
}

void DumpSender::Start(DumpTime now)
{
    if (m_sample.header.length > kDumpMaxLength) {
        Fail(kDumpLengthLimitText);
        return;
    }
    if (m_sample.header.length == 0) {
        Fail(kDumpNoSamplesText);
        return;
    }
    SendHeader(now);
}

void DumpSender::SendHeader(DumpTime now)
{
    m_inHeader = true;
    if (Send(EncodeDumpHeader(m_sample.header)))
        m_deadline = now + m_timings.firstAnswer;
}

void DumpSender::SendPacket(DumpTime now)
{
    m_inHeader = false;
    const std::int32_t per = DumpSamplesPerPacket(m_sample.header.bits);
    const auto first = static_cast<std::size_t>(m_current) * static_cast<std::size_t>(per);
    const std::size_t count = std::min(static_cast<std::size_t>(per), m_sample.samples.size() - first);
    const DumpPacketData data =
        PackDumpSamples(std::span<const std::int32_t>(m_sample.samples).subspan(first, count), m_sample.header.bits);
    m_lastPacket = static_cast<std::uint8_t>(m_current & 0x7F);
    if (Send(EncodeDumpPacket(m_channel, m_lastPacket, data)))
        m_deadline = now + m_timings.packetAnswer;
}

void DumpSender::Advance(DumpTime now)
{
    m_refusals = 0;
    if (m_inHeader) {
        SendPacket(now);
        return;
    }
    ++m_current;
    if (m_current >= m_packets) {
        Finish(kDumpSentText);
        return;
    }
    SendPacket(now);
}

void DumpSender::Resend(DumpTime now)
{
    if (++m_refusals > m_timings.retries) {
        FailAndCancel(kDumpRefusedText, m_lastPacket);
        return;
    }
    if (m_inHeader)
        SendHeader(now);
    else
        SendPacket(now);
}

void DumpSender::Answered(const DumpHandshake& answer, DumpTime now)
{
    const auto current = static_cast<std::uint8_t>(m_current & 0x7F);
    switch (answer.type) {
    case DumpMessage::Ack:
        // An ACK that names another packet is late news of an earlier one.
        if (m_inHeader || answer.packet == current)
            Advance(now);
        break;
    case DumpMessage::Nak:
        if (!m_inHeader && m_current > 0 && answer.packet == static_cast<std::uint8_t>((m_current - 1) & 0x7F)) {
            // The packet before went on unanswered (open loop) and was bad.
            --m_current;
            Resend(now);
        }
        else if (m_inHeader || answer.packet == current) {
            Resend(now);
        }
        break;
    case DumpMessage::Wait:
        m_holding = true;
        m_deadline = now + m_timings.waitGuard;
        break;
    case DumpMessage::Cancel:
        Fail(kDumpCancelledText);
        break;
    default:
        break;
    }
}

void DumpSender::Receive(std::span<const std::uint8_t> message, DumpTime now)
{
    if (!Running())
        return;
    DumpHandshake answer;
    // Our own messages come back on a shared loop; other devices' chatter
    // and other channels are no answer either.
    if (DecodeDumpHandshake(message, answer) != DumpDecode::Ok || answer.channel != m_channel)
        return;
    if (m_holding && answer.type != DumpMessage::Wait) {
        // The hold ends with the next message; a stale one leaves the
        // usual time for the real answer.
        m_holding = false;
        m_deadline = now + (m_inHeader ? m_timings.firstAnswer : m_timings.packetAnswer);
    }
    Answered(answer, now);
}

void DumpSender::Tick(DumpTime now)
{
    if (!Running() || now < m_deadline)
        return;
    if (m_holding) {
        FailAndCancel(kDumpWaitedText, m_lastPacket);
        return;
    }
    // No answer in time: the other side only listens (open loop).
    Advance(now);
}

} // namespace twr
