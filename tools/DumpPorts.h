#pragma once

#include "JsonPrinter.h"

#include "devices/MidiDevice.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace twr {
class DumpTransfer;
struct DumpHeader;
} // namespace twr

// What twrtool sds-send and sds-receive share: the MIDI port given as a
// number or name, the channel and sample number, and running a transfer
// until its end or Ctrl+C.

struct DumpArguments {
    std::string port;
    std::string answerPort; // the input, when it is not the port of the same number or name
    std::int64_t channel = 0;
    std::int64_t sampleNumber = 0;
};

// Declares --port, --in-port, --channel and --sample on the command.
void DeclareDumpOptions(CLI::App& app, DumpArguments& args);

// The output and input of the arguments: the port is looked up by number or
// name in both lists (a loop-back name stands for the loop-back pair), the
// input by --in-port when given. False after a message.
struct DumpPorts {
    std::unique_ptr<twr::MidiOutput> output;
    std::unique_ptr<twr::MidiInput> input;
    std::string outputName;
    std::string inputName;
};
bool OpenDumpPorts(const DumpArguments& args, DumpPorts& ports);

// Starts the transfer and runs it to its end; Ctrl+C aborts it (the other
// side gets a CANCEL). The transfer's closing text is shown as a message
// (none after Ctrl+C). True when it finished.
bool RunDumpToEnd(twr::DumpTransfer& transfer, twr::MidiInput& input);

// The header's sample as JSON members: length, bits, rate, loop.
void AddDumpMembers(Json& json, const twr::DumpHeader& header);
