/*
 * Lists, finds and opens MIDI devices, and queues an input's messages between its device thread
 * and the user-interface thread. Device numbers are list indexes: the ports RtMidi reports come
 * first and the loop-back port is last, so the number equal to the real port count opens the
 * loop-back device. Deliver, run on the device thread, appends to the input's queue and wakes
 * waiters; Take and WaitForMessage, run on the user-interface thread, read that queue under the
 * same mutex.
 */
#include "devices/MidiDevice.h"

#include "devices/MidiLoopback.h"
#include "devices/RtMidiPorts.h"

#include <charconv>
#include <cstdio>

namespace twr {

std::optional<MidiMessage> MidiInput::Take()
{
    const std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return std::nullopt;
    // The message is moved out before pop_front, so the queue never copies its bytes.
    MidiMessage message = std::move(m_queue.front());
    m_queue.pop_front();
    return message;
}

bool MidiInput::WaitForMessage(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate ignores spurious wake-ups and returns true at once when a message is already
    // queued.
    return m_arrived.wait_for(lock, timeout, [this] { return !m_queue.empty(); });
}

void MidiInput::SetNotice(MidiNoticeFunction notice, void* context)
{
    const std::lock_guard lock(m_mutex);
    m_notice = notice;
    m_context = context;
}

void MidiInput::Deliver(std::span<const std::uint8_t> message)
{
    // Empty messages and messages longer than kMidiMessageLimit are dropped before the lock is
    // taken.
    if (message.empty() || message.size() > kMidiMessageLimit)
        return;
    MidiNoticeFunction notice = nullptr;
    void* context = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        // A full queue drops the new message, not the oldest one, so the messages already queued
        // keep their order.
        if (m_queue.size() >= kMidiQueueLimit)
            return;
        m_queue.emplace_back(message.begin(), message.end());
        // The notice and its context are copied under the lock and called after it is released, so
        // a notice that calls Take on this input does not lock the non-recursive mutex twice.
        notice = m_notice;
        context = m_context;
    }
    m_arrived.notify_all();
    if (notice)
        notice(context);
}

std::vector<std::string> MidiDeviceNames(MidiDirection direction)
{
    std::vector<std::string> names = RtMidiPortNames(direction);
    names.emplace_back(direction == MidiDirection::Input ? kMidiLoopInputName : kMidiLoopOutputName);
    return names;
}

std::optional<std::int32_t> FindMidiDevice(MidiDirection direction, std::string_view numberOrName)
{
    const std::vector<std::string> names = MidiDeviceNames(direction);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names are matched first, so a device whose name is all digits is found by its name, not
        // by its number.
        if (names[i] == numberOrName)
            return static_cast<std::int32_t>(i);
    }
    std::int32_t number = -1;
    const char* end = numberOrName.data() + numberOrName.size();
    const auto [stop, problem] = std::from_chars(numberOrName.data(), end, number);
    // The number must use the whole text and be an index of the list: with three names, "2" gives
    // 2, while "2x", "-1" and "3" give nothing.
    if (problem != std::errc{} || stop != end || number < 0 || static_cast<std::size_t>(number) >= names.size())
        return std::nullopt;
    return number;
}

namespace {

std::string NoDevice(const char* what, std::int32_t device)
{
    char text[80];
    std::snprintf(text, sizeof text, "No MIDI %s device %d", what, static_cast<int>(device));
    return text;
}

} // namespace

std::unique_ptr<MidiInput> OpenMidiInput(std::int32_t device, std::string& error)
{
    const auto real = static_cast<std::int32_t>(RtMidiPortNames(MidiDirection::Input).size());
    // With two real ports, device 2 is the loop-back input; devices 0 and 1 go to RtMidi.
    if (device == real)
        return OpenLoopbackInput();
    if (device < 0 || device > real) {
        error = NoDevice("input", device);
        return nullptr;
    }
    return OpenRtMidiInput(device, error);
}

std::unique_ptr<MidiOutput> OpenMidiOutput(std::int32_t device, std::string& error)
{
    const auto real = static_cast<std::int32_t>(RtMidiPortNames(MidiDirection::Output).size());
    if (device == real)
        return OpenLoopbackOutput();
    if (device < 0 || device > real) {
        error = NoDevice("output", device);
        return nullptr;
    }
    return OpenRtMidiOutput(device, error);
}

} // namespace twr
