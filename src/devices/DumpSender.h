#pragma once

#include "core/SampleDump.h"
#include "devices/DumpTransfer.h"

namespace twr {

// Sends one sample: the header, then the data packets. An ACK to the header
// starts the packets at once; without any answer for firstAnswer the other
// side is taken to listen only (open loop) and a packet follows every
// packetAnswer. ACK moves on to the next packet, NAK sends the named packet
// again, WAIT holds until the next message (at most waitGuard), CANCEL ends
// the transfer. A sample longer than kDumpMaxLength is refused before
// anything is sent.
class DumpSender : public DumpTransfer {
public:
    // sample.samples holds sample.header.length values of sample.header.bits.
    DumpSender(DumpSample sample, MidiOutput& output, DumpTimings timings = {});

    void Start(DumpTime now) override;
    void Receive(std::span<const std::uint8_t> message, DumpTime now) override;
    void Tick(DumpTime now) override;
    std::int32_t BlocksLeft() const override { return m_packets - m_current; }

private:
    void SendHeader(DumpTime now);
    void SendPacket(DumpTime now);
    void Advance(DumpTime now);
    void Resend(DumpTime now);
    void Answered(const DumpHandshake& answer, DumpTime now);

    DumpSample m_sample;
    std::int32_t m_packets = 0;
    std::int32_t m_current = 0;  // packet sent last, awaiting its answer
    bool m_inHeader = true;      // the header waits for its answer
    bool m_holding = false;      // a WAIT holds the transfer
    std::int32_t m_refusals = 0; // NAKs for the current packet
};

} // namespace twr
