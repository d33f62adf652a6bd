// twrtool sds-send: sends a project's sample to a MIDI port by the MIDI
// Sample Dump Standard.
#include "Command.h"
#include "DumpPorts.h"
#include "JsonPrinter.h"
#include "ProjectJson.h"

#include "devices/DumpSender.h"
#include "formats/DumpProject.h"
#include "formats/ProjectFile.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

using namespace twr;

namespace {

struct SendArguments {
    std::string in;
    DumpArguments dump;
};

int RunSend(const SendArguments& args)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    Project* project = OpenProjectFile(args.in.c_str());
    if (!project)
        return kExitFailure;
    // The dump is built from the project before any port is opened, so a project that cannot be
    // dumped fails without touching MIDI.
    std::optional<DumpSample> sample = DumpSampleFromProject(project, static_cast<std::uint8_t>(args.dump.channel),
                                                             static_cast<std::uint16_t>(args.dump.sampleNumber));
    DumpPorts ports;
    if (!sample || !OpenDumpPorts(args.dump, ports))
        return kExitFailure;
    Json json = Json::object();
    json["port"] = ports.outputName;
    json["answers"] = ports.inputName;
    // The header's members go into the report before the sample is moved into the sender.
    AddDumpMembers(json, sample->header);
    DumpSender sender(std::move(*sample), *ports.output);
    const bool sent = RunDumpToEnd(sender, *ports.input);
    json["messages"] = session.Messages();
    // The report is printed whether or not the dump was sent; only the exit code tells the two
    // apart.
    PrintJson(json);
    return sent ? kExitSuccess : kExitFailure;
}

CommandAction DeclareSend(CLI::App& app)
{
    auto args = std::make_shared<SendArguments>();
    app.add_option("IN", args->in, "the project (.rap, .hdp) or sample file whose first track is sent")->required();
    DeclareDumpOptions(app, args->dump);
    return [args] { return RunSend(*args); };
}

const CommandRegistration kRegistration({"sds-send", "IN --port P [--in-port P] [--channel N] [--sample N]",
                                         "send IN's sample to MIDI port P as a MIDI sample dump", DeclareSend});

} // namespace
