/*
 * Shared plumbing for dump transfers. Finish, Fail and Abort each end the run and clear the
 * deadline. Fail and FailAndCancel do nothing once the transfer has ended, so the first text
 * stays. PumpDumpTransfer feeds waiting messages and then time, and RunDumpTransfer loops it
 * against the steady clock.
 */
#include "devices/DumpTransfer.h"

#include "core/SampleDump.h"
#include "devices/MidiDevice.h"

#include <algorithm>

namespace twr {

void DumpTransfer::Abort()
{
    if (!Running())
        return;
    SendHandshake(DumpMessage::Cancel, m_lastPacket);
    m_state = DumpState::Aborted;
    m_deadline = DumpTime::max();
}

bool DumpTransfer::Send(std::span<const std::uint8_t> message)
{
    if (m_output.Send(message))
        return true;
    // An empty device error falls back to generic words.
    Fail(m_output.LastError().empty() ? std::string("The MIDI output refused a message.") : m_output.LastError());
    return false;
}

void DumpTransfer::SendHandshake(DumpMessage type, std::uint8_t packet)
{
    const DumpHandshake handshake{type, m_channel, packet};
    (void)m_output.Send(EncodeDumpHandshake(handshake));
}

void DumpTransfer::Finish(std::string text)
{
    m_state = DumpState::Finished;
    m_text = std::move(text);
    m_deadline = DumpTime::max();
}

void DumpTransfer::Fail(std::string text)
{
    if (!Running())
        return;
    m_state = DumpState::Failed;
    m_text = std::move(text);
    m_deadline = DumpTime::max();
}

void DumpTransfer::FailAndCancel(std::string text, std::uint8_t packet)
{
    if (!Running())
        return;
    SendHandshake(DumpMessage::Cancel, packet);
    Fail(std::move(text));
}

void PumpDumpTransfer(DumpTransfer& transfer, MidiInput& input, DumpTime now)
{
    while (transfer.Running()) {
        std::optional<MidiMessage> message = input.Take();
        if (!message)
            break;
        transfer.Receive(*message, now);
    }
    // Tick runs only if the messages left the transfer running.
    if (transfer.Running())
        transfer.Tick(now);
}

void RunDumpTransfer(DumpTransfer& transfer, MidiInput& input, const std::atomic<bool>* stop)
{
    constexpr milliseconds kPoll{50};
    while (transfer.Running()) {
        if (stop && stop->load()) {
            transfer.Abort();
            break;
        }
        const DumpTime now = DumpClock::now();
        // Waits until the deadline or 50 ms, whichever comes first, so stop is polled at least
        // that often; ceil avoids waking just before the deadline.
        const DumpTime until = std::min(transfer.Deadline(), now + kPoll);
        if (until > now)
            (void)input.WaitForMessage(std::chrono::ceil<milliseconds>(until - now));
        PumpDumpTransfer(transfer, input, DumpClock::now());
    }
}

} // namespace twr
