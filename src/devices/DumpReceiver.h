#pragma once

#include "core/SampleDump.h"
#include "devices/DumpTransfer.h"

#include <optional>

namespace twr {

// Receives one sample: sends a dump request for the sample number, waits
// for the header (any channel; the answers then go to the header's
// channel), answers it with ACK and every good packet with ACK, a damaged
// one with NAK (the sender sends it again). A packet out of order, a header
// outside the standard, a sample longer than kDumpMaxLength, too many
// damaged packets or a sender that falls silent end the transfer with a
// message and a CANCEL to the sender. Another system-exclusive message in
// place of the header is refused ("Received MIDI data are not a dump
// header").
class DumpReceiver : public DumpTransfer {
public:
    DumpReceiver(std::uint8_t channel, std::uint16_t sampleNumber, MidiOutput& output, DumpTimings timings = {});

    void Start(DumpTime now) override;
    void Receive(std::span<const std::uint8_t> message, DumpTime now) override;
    void Tick(DumpTime now) override;
    std::int32_t BlocksLeft() const override { return m_packets - m_received; }

    // The received sample once the transfer has finished (taken once).
    std::optional<DumpSample> TakeSample();

private:
    void ReceiveHeader(std::span<const std::uint8_t> message, DumpTime now);
    void ReceivePacket(std::span<const std::uint8_t> message, DumpTime now);
    void Store(const DumpPacket& packet);
    void Refuse(std::uint8_t packet, DumpTime now);

    std::uint16_t m_sampleNumber;
    bool m_headerSeen = false;
    DumpSample m_sample;
    std::int32_t m_packets = 0;
    std::int32_t m_received = 0;
    std::int32_t m_refusals = 0;
};

} // namespace twr
