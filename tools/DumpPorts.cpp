/*
 * Resolves the MIDI ports that sds-send and sds-receive share and runs a dump transfer under a
 * temporary SIGINT handler. OpenDumpPorts looks up the output by --port and the input by --in-port
 * or else --port, opens the output before the input and keeps both names. RunDumpToEnd installs
 * InterruptStops, starts the transfer and lets RunDumpTransfer poll gInterrupted, which
 * OnDumpInterrupt sets. AddDumpMembers writes a header's sample figures into a command's JSON.
 */
#include "DumpPorts.h"

#include "ArgumentChecks.h"

#include "core/SampleDump.h"
#include "core/ShowMessage.h"
#include "devices/DumpTransfer.h"

#include <atomic>
#include <csignal>

using namespace twr;

namespace {

// A signal handler may only touch lock-free atomics, which the static_assert below enforces at
// compile time.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnDumpInterrupt(int /*signal*/)
{
    gInterrupted.store(true);
}

// Ctrl+C stops the transfer instead of the program while it lives.
class InterruptStops {
public:
    InterruptStops()
    {
        // Cleared first so that a Ctrl+C from an earlier transfer does not stop this one at once.
        gInterrupted.store(false);
        m_previous = std::signal(SIGINT, OnDumpInterrupt);
    }
    ~InterruptStops() { std::signal(SIGINT, m_previous); }
    InterruptStops(const InterruptStops&) = delete;
    InterruptStops& operator=(const InterruptStops&) = delete;

private:
    void (*m_previous)(int) = SIG_DFL;
};

bool IsLoopName(const std::string& name)
{
    return name == kMidiLoopInputName || name == kMidiLoopOutputName;
}

std::optional<std::int32_t> FindPort(MidiDirection direction, const std::string& port)
{
    if (std::optional<std::int32_t> found = FindMidiDevice(direction, port))
        return found;
    // A loop-back name that the lookup did not match maps to the last index of that direction's
    // list.
    if (IsLoopName(port))
        return static_cast<std::int32_t>(MidiDeviceNames(direction).size()) - 1;
    return std::nullopt;
}

} // namespace

void DeclareDumpOptions(CLI::App& app, DumpArguments& args)
{
    app.add_option("--port", args.port, "the MIDI port by number or name (see twrtool devices)")
        ->type_name("P")
        ->required();
    app.add_option("--in-port", args.answerPort, "the MIDI input for the other side's answers (default: --port)")
        ->type_name("P");
    app.add_option("--channel", args.channel, "the sample dump channel, 0 to 127 (default 0)")
        ->type_name("N")
        ->transform(WholeNumber(0))
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{kDumpMaxChannel}));
    app.add_option("--sample", args.sampleNumber, "the sample number, 0 to 16383 (default 0)")
        ->type_name("N")
        ->transform(WholeNumber(0))
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{kDumpMaxSampleNumber}));
}

bool OpenDumpPorts(const DumpArguments& args, DumpPorts& ports)
{
    const std::string& answers = args.answerPort.empty() ? args.port : args.answerPort;
    const std::optional<std::int32_t> out = FindPort(MidiDirection::Output, args.port);
    const std::optional<std::int32_t> in = FindPort(MidiDirection::Input, answers);
    if (!out || !in) {
        // Names the output port when it is missing, even if the input is missing too; otherwise
        // names the input under whichever argument selected it.
        ShowMessageF("No MIDI %s port \"%s\"", out ? "input" : "output", (out ? answers : args.port).c_str());
        return false;
    }
    std::string error;
    ports.output = OpenMidiOutput(*out, error);
    // The input is opened only after the output succeeds, so error holds the text of whichever
    // open failed.
    if (ports.output)
        ports.input = OpenMidiInput(*in, error);
    if (!ports.output || !ports.input) {
        ShowMessage(error);
        return false;
    }
    ports.outputName = MidiDeviceNames(MidiDirection::Output)[static_cast<std::size_t>(*out)];
    ports.inputName = MidiDeviceNames(MidiDirection::Input)[static_cast<std::size_t>(*in)];
    return true;
}

bool RunDumpToEnd(DumpTransfer& transfer, MidiInput& input)
{
    // Constructed before Start so that a Ctrl+C at any point of the run reaches gInterrupted; its
    // destructor restores the previous handler on return.
    const InterruptStops interrupt;
    transfer.Start(DumpClock::now());
    RunDumpTransfer(transfer, input, &gInterrupted);
    if (transfer.State() != DumpState::Aborted)
        ShowMessage(transfer.Text());
    return transfer.State() == DumpState::Finished;
}

void AddDumpMembers(Json& json, const DumpHeader& header)
{
    json["length"] = header.length;
    json["bits"] = header.bits;
    json["rate"] = DumpRateForPeriod(header.periodNs);
    // The loop is written as start and end plus one, e.g. loopStart 100 and loopEnd 199 give [100,
    // 200]; a loop that DumpLoopValid rejects becomes null.
    json["loop"] = DumpLoopValid(header) ? Json{header.loopStart, header.loopEnd + 1} : Json(nullptr);
}
