#pragma once

#include "core/SampleDump.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace twr {

class MidiInput;
class MidiOutput;

// What the sender and the receiver of a MIDI sample dump have in common:
// each is a state machine fed with the messages that arrive and with the
// time, so that it runs from a GUI timer, from a headless loop or from a
// test with a clock of its own. Messages it sends go to a MidiOutput.
// User-interface thread (or the one thread of a headless tool).

using DumpClock = std::chrono::steady_clock;
using DumpTime = DumpClock::time_point;
using std::chrono::milliseconds;

// The times and limits of the handshake.
struct DumpTimings {
    milliseconds firstAnswer{2000}; // sender: wait for an answer to the header, then go open loop
    milliseconds packetAnswer{20};  // sender: wait for an answer to a packet before the next one
    milliseconds waitGuard{60000};  // sender: longest hold after WAIT without any further message
    milliseconds dataTimeout{5000}; // receiver: longest silence between header and packets
    milliseconds headerTimeout{0};  // receiver: wait for the header (0: until aborted)
    std::int32_t retries = 10;      // NAKs for one packet (or the header) before giving up
};

enum class DumpState { Running, Finished, Failed, Aborted };

class DumpTransfer {
public:
    virtual ~DumpTransfer() = default;
    DumpTransfer(const DumpTransfer&) = delete;
    DumpTransfer& operator=(const DumpTransfer&) = delete;

    // Starts the transfer (the sender sends the header, the receiver a dump
    // request).
    virtual void Start(DumpTime now) = 0;
    // One message that arrived.
    virtual void Receive(std::span<const std::uint8_t> message, DumpTime now) = 0;
    // Lets time pass: timeouts and the packets of an open-loop send.
    virtual void Tick(DumpTime now) = 0;
    // Stops a running transfer and tells the other side (CANCEL).
    void Abort();

    DumpState State() const { return m_state; }
    bool Running() const { return m_state == DumpState::Running; }
    // The text for the user once the transfer has ended (empty after Abort).
    const std::string& Text() const { return m_text; }
    // Data packets still to go (sender) or to come (receiver; 0 before the
    // header arrived).
    virtual std::int32_t BlocksLeft() const = 0;
    // When Tick next has something to do (DumpTime::max() when only a
    // message can move the transfer on).
    DumpTime Deadline() const { return m_deadline; }

protected:
    DumpTransfer(MidiOutput& output, std::uint8_t channel, DumpTimings timings)
        : m_output(output), m_channel(channel), m_timings(timings)
    {}
    // Sends a message; on a refusal the transfer fails with the device's words.
    bool Send(std::span<const std::uint8_t> message);
    void SendHandshake(DumpMessage type, std::uint8_t packet);
    void Finish(std::string text);
    void Fail(std::string text);
    // Fails and sends CANCEL to the other side.
    void FailAndCancel(std::string text, std::uint8_t packet);

    MidiOutput& m_output;
    std::uint8_t m_channel;
    DumpTimings m_timings;
    DumpTime m_deadline = DumpTime::max();
    std::uint8_t m_lastPacket = 0; // the packet number a CANCEL names

private:
    DumpState m_state = DumpState::Running;
    std::string m_text;
};

// Runs a started transfer to its end on the calling thread: messages from
// input, time from the steady clock. stop (when given) is polled; setting it
// aborts the transfer.
void RunDumpTransfer(DumpTransfer& transfer, MidiInput& input, const std::atomic<bool>* stop = nullptr);

// Feeds every message waiting in input to the transfer, then lets time pass.
void PumpDumpTransfer(DumpTransfer& transfer, MidiInput& input, DumpTime now);

} // namespace twr
