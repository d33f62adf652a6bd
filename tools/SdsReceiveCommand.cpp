// twrtool sds-receive: asks a MIDI port for a sample by the MIDI Sample Dump
// Standard and saves what arrives as a RAM project.
#include "ArgumentChecks.h"
#include "Command.h"
#include "DumpPorts.h"
#include "JsonPrinter.h"
#include "ProjectJson.h"

#include "core/ShowMessage.h"
#include "devices/DumpReceiver.h"
#include "formats/DumpProject.h"
#include "formats/ProjectDirectories.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <memory>
#include <string>

using namespace twr;

namespace {

struct ReceiveArguments {
    std::string out;
    DumpArguments dump;
    // Seconds to wait for the dump header; the --wait option keeps it between 1 and 86400.
    std::int64_t waitSeconds = 30;
};

bool IsRamProjectPath(const std::string& path)
{
    // Only the last four characters count, and OR-ing with 0x20 lower-cases ASCII letters:
    // "take.RAP" passes, while "take.rap.bak" and "rap" do not.
    const std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    return extension.size() == 4 && extension[0] == '.' && (extension[1] | 0x20) == 'r' &&
           (extension[2] | 0x20) == 'a' && (extension[3] | 0x20) == 'p';
}

int RunReceive(const ReceiveArguments& args)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    if (!IsRamProjectPath(args.out)) {
        ShowMessageF("sds-receive writes RAM project files (.rap): %s", args.out.c_str());
        // A wrong extension is a usage error, which the exit code tells apart from a failure.
        return kExitUsage;
    }
    // A file that could not be written is found out before the other side sends.
    DumpPorts ports;
    if (!CheckProjectPath(args.out.c_str(), false) || !OpenDumpPorts(args.dump, ports))
        return kExitFailure;
    DumpTimings timings;
    // Only the wait for the header follows --wait; the other timings keep their defaults.
    timings.headerTimeout = std::chrono::seconds(args.waitSeconds);
    DumpReceiver receiver(static_cast<std::uint8_t>(args.dump.channel),
                          static_cast<std::uint16_t>(args.dump.sampleNumber), *ports.output, timings);
    std::optional<DumpSample> sample;
    // The sample is taken only from a dump that ran to its end. A failed dump leaves it empty, and
    // the command exits with failure before anything is saved.
    if (RunDumpToEnd(receiver, *ports.input))
        sample = receiver.TakeSample();
    if (!sample || !SaveDumpAsProject(*sample, args.out.c_str()))
        return kExitFailure;
    // The JSON report is printed only after the file is saved, and it carries every message shown
    // during the run.
    Json json = Json::object();
    json["file"] = args.out;
    json["port"] = ports.inputName;
    AddDumpMembers(json, sample->header);
    json["messages"] = session.Messages();
    PrintJson(json);
    return kExitSuccess;
}

CommandAction DeclareReceive(CLI::App& app)
{
    auto args = std::make_shared<ReceiveArguments>();
    app.add_option("OUT", args->out, "the RAM project file (.rap) to save the received sample as")->required();
    DeclareDumpOptions(app, args->dump);
    app.add_option("--wait", args->waitSeconds, "seconds to wait for the dump header (default 30)")
        ->type_name("S")
        ->transform(WholeNumber(1))
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{86400}));
    return [args] { return RunReceive(*args); };
}

const CommandRegistration
    kRegistration({"sds-receive", "OUT.rap --port P [--in-port P] [--channel N] [--sample N] [--wait S]",
                   "receive a MIDI sample dump from port P and save it as OUT.rap", DeclareReceive});

} // namespace
