#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twr {

// MIDI input and output devices: the ports of the ALSA sequencer through
// RtMidi, followed in every list by the program's own loop-back pair (what
// is sent to the loop-back output arrives at every open loop-back input of
// the same process), so that a transfer can be tried without hardware. A
// machine without the sequencer lists the loop-back ports only.
//
// Threads: lists, opening, closing and sending on the user-interface thread
// (or the one thread of a headless tool); an input collects its messages on
// the device's thread and hands them out with Take on the user-interface
// thread.

enum class MidiDirection { Input, Output };

inline constexpr const char* kMidiLoopInputName = "Tonewright MIDI loop-back in";
inline constexpr const char* kMidiLoopOutputName = "Tonewright MIDI loop-back out";

// One complete message: a short message (status and data bytes) or a whole
// system-exclusive message from F0 to F7.
using MidiMessage = std::vector<std::uint8_t>;

// Called on the device's thread after a message was queued. Must not block;
// the GUI wakes its event loop with it (see NoticeFd).
using MidiNoticeFunction = void (*)(void* context) noexcept;

// Names of the devices of a direction, the real ones first, the loop-back
// port last. Index i of the list opens device i.
std::vector<std::string> MidiDeviceNames(MidiDirection direction);
// A device given by its number or its exact name; nothing when there is
// no such device.
std::optional<std::int32_t> FindMidiDevice(MidiDirection direction, std::string_view numberOrName);

// An open input. Messages wait in a queue (at most kMidiQueueLimit; more
// are dropped) until taken.
class MidiInput {
public:
    virtual ~MidiInput() = default;
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // The oldest message not yet taken.
    std::optional<MidiMessage> Take();
    // Waits up to timeout for a message to be there; true when one is.
    bool WaitForMessage(std::chrono::milliseconds timeout);
    // notice(context) runs on the device's thread after each message.
    void SetNotice(MidiNoticeFunction notice, void* context);

protected:
    MidiInput() = default;
    // Device thread: queues a message.
    void Deliver(std::span<const std::uint8_t> message);

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<MidiMessage> m_queue;
    MidiNoticeFunction m_notice = nullptr;
    void* m_context = nullptr;
};

inline constexpr std::size_t kMidiQueueLimit = 4096;
// Longer system-exclusive messages are dropped (no sample dump message is
// anywhere near it).
inline constexpr std::size_t kMidiMessageLimit = 65536;

// An open output.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    // Sends one complete message. False when the device refused it, with
    // the reason in LastError().
    [[nodiscard]] virtual bool Send(std::span<const std::uint8_t> message) = 0;
    const std::string& LastError() const { return m_error; }

protected:
    MidiOutput() = default;
    std::string m_error;
};

// Opens device `device` of the list. Null with the reason in error when it
// cannot be opened ("No MIDI input device %d" for a number outside the list,
// or the MIDI system's own words).
std::unique_ptr<MidiInput> OpenMidiInput(std::int32_t device, std::string& error);
std::unique_ptr<MidiOutput> OpenMidiOutput(std::int32_t device, std::string& error);

} // namespace twr
