// twrtool convert: loads or imports a file and writes it in the format its
// output extension names.
#include "Command.h"
#include "ProjectJson.h"
#include "ProjectOutput.h"

#include "formats/ProjectFile.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

using namespace twr;

namespace {

struct Paths {
    std::string in;
    std::string out;
};

int RunConvert(const Paths& paths)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    if (!IsOutputPath(paths.out)) {
        ShowUnknownOutput(paths.out);
        return kExitUsage;
    }
    Project* project = OpenProjectFile(paths.in.c_str());
    if (!project)
        return kExitFailure;
    return WriteProjectAs(project, paths.out) ? kExitSuccess : kExitFailure;
}

CommandAction DeclareConvert(CLI::App& app)
{
    auto paths = std::make_shared<Paths>();
    app.add_option("IN", paths->in, "the file to load (.rap, .hdp, .vip) or import")->required();
    app.add_option("OUT", paths->out, "the file to write; its extension names the format")->required();
    return [paths] { return RunConvert(*paths); };
}

const CommandRegistration
    kRegistration({"convert", "IN OUT", "load or import IN and write OUT as .rap, .hdp, .vip or .wav", DeclareConvert});

} // namespace
