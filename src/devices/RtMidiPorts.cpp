/*
 * Lists and opens ALSA MIDI ports through RtMidi, behind the program's MidiInput and MidiOutput
 * interfaces. Every open first checks that the ALSA sequencer can be reached, then builds the
 * RtMidi object and opens the numbered port. Each failure leaves its text in the caller's error
 * string. Error text reported through RtMidi's callback is kept in the port object's m_error and
 * used when the open fails. RtInput passes each incoming message to Deliver from RtMidi's
 * callback.
 */
#include "devices/RtMidiPorts.h"

#include "devices/QuietAlsa.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

namespace twr {

namespace {

constexpr const char* kClientName = "Tonewright";

// RtMidi reports failures of an open port through this callback instead of
// throwing; the text is kept for the caller.
void KeepError(RtMidiError::Type /*type*/, const std::string& text, void* user)
{
    *static_cast<std::string*>(user) = text;
}

// RtMidi prints its failure to reach the sequencer on standard error
// before it throws; asking the sequencer first keeps a machine without one
// quiet.
bool SequencerAvailable(std::string& error)
{
    SilenceAlsaMessages();
    snd_seq_t* sequencer = nullptr;
    // The sequencer is opened non-blocking only to see that it exists and is closed again at once.
    const int result = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (result < 0) {
        error = std::string("The MIDI system (ALSA sequencer) is not available: ") + snd_strerror(result);
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

template <class Port>
std::unique_ptr<Port> MakePort(std::string& error)
{
    if (!SequencerAvailable(error))
        return nullptr;
    try {
        // A port made here is not yet opened; the caller opens a port number on it.
        return std::make_unique<Port>(RtMidi::LINUX_ALSA, kClientName);
    }
    catch (const RtMidiError& e) {
        error = e.getMessage();
    }
    return nullptr;
}

class RtInput : public MidiInput {
public:
    explicit RtInput(std::unique_ptr<RtMidiIn> port) : m_port(std::move(port)) {}
    ~RtInput() override
    {
        // The callback is cancelled before the port closes, so Arrived no longer runs against an
        // object being destroyed.
        m_port->cancelCallback();
        m_port->closePort();
    }
    RtInput(const RtInput&) = delete;
    RtInput& operator=(const RtInput&) = delete;

    bool Open(std::int32_t number, std::string& error)
    {
        // The error callback is set before openPort so that any failure text from the open lands
        // in m_error.
        m_port->setErrorCallback(KeepError, &m_error);
        // System-exclusive messages are what a sample dump consists of;
        // timing and active-sensing bytes only get in its way.
        m_port->ignoreTypes(false, true, true);
        // This object is the callback's user pointer, so it must outlive the open port, which the
        // destructor ensures.
        m_port->setCallback(&RtInput::Arrived, this);
        m_port->openPort(static_cast<unsigned>(number), "Tonewright MIDI in");
        if (!m_port->isPortOpen()) {
            // When RtMidi gave no text, a generic one is reported.
            error = m_error.empty() ? "The MIDI input could not be opened." : m_error;
            return false;
        }
        return true;
    }

private:
    static void Arrived(double /*timeStamp*/, std::vector<unsigned char>* message, void* user)
    {
        // A null message is ignored.
        if (message)
            static_cast<RtInput*>(user)->Deliver(*message);
    }

    std::unique_ptr<RtMidiIn> m_port;
    std::string m_error;
};

class RtOutput : public MidiOutput {
public:
    explicit RtOutput(std::unique_ptr<RtMidiOut> port) : m_port(std::move(port))
    {
        m_port->setErrorCallback(KeepError, &m_error);
    }
    ~RtOutput() override { m_port->closePort(); }
    RtOutput(const RtOutput&) = delete;
    RtOutput& operator=(const RtOutput&) = delete;

    bool Open(std::int32_t number, std::string& error)
    {
        m_port->openPort(static_cast<unsigned>(number), "Tonewright MIDI out");
        if (!m_port->isPortOpen()) {
            error = m_error.empty() ? "The MIDI output could not be opened." : m_error;
            return false;
        }
        return true;
    }

    bool Send(std::span<const std::uint8_t> message) override
    {
        // Cleared first, so only this send's failure, thrown or reported through KeepError, makes
        // the result false.
        m_error.clear();
        try {
            m_port->sendMessage(message.data(), message.size());
        }
        catch (const RtMidiError& e) {
            m_error = e.getMessage();
        }
        return m_error.empty();
    }

private:
    std::unique_ptr<RtMidiOut> m_port;
};

template <class Port>
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    std::string ignored;
    // Without the sequencer the list is empty and the reason is discarded.
    std::unique_ptr<Port> port = MakePort<Port>(ignored);
    if (!port)
        return names;
    port->setErrorCallback(KeepError, &ignored);
    const unsigned count = port->getPortCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(port->getPortName(i));
    return names;
}

} // namespace

std::vector<std::string> RtMidiPortNames(MidiDirection direction)
{
    return direction == MidiDirection::Input ? Names<RtMidiIn>() : Names<RtMidiOut>();
}

std::unique_ptr<MidiInput> OpenRtMidiInput(std::int32_t port, std::string& error)
{
    // The port is made, wrapped and then opened; if the open fails the wrapper is destroyed, which
    // closes the port.
    std::unique_ptr<RtMidiIn> rt = MakePort<RtMidiIn>(error);
    if (!rt)
        return nullptr;
    auto input = std::make_unique<RtInput>(std::move(rt));
    if (!input->Open(port, error))
        return nullptr;
    return input;
}

std::unique_ptr<MidiOutput> OpenRtMidiOutput(std::int32_t port, std::string& error)
{
    std::unique_ptr<RtMidiOut> rt = MakePort<RtMidiOut>(error);
    if (!rt)
        return nullptr;
    auto output = std::make_unique<RtOutput>(std::move(rt));
    if (!output->Open(port, error))
        return nullptr;
    return output;
}

} // namespace twr
