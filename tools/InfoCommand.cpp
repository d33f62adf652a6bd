// twrtool info: loads or imports a file as the program's open commands do
// and describes the project as JSON.
#include "Command.h"
#include "JsonPrinter.h"
#include "ProjectJson.h"

#include "dsp/Loudness.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <memory>
#include <string>

using namespace twr;

namespace {

struct InfoArguments {
    std::string path;
    bool loudness = false; // measure the whole project's loudness
};

// Hundredths are as fine as a loudness figure means anything.
double Hundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Adds "loudness" of the whole project; false (with null and the message)
// when it cannot be measured.
bool AddLoudness(Json& json, Project* project)
{
    const auto figures = MeasureLoudness(project, 0, project->length, "project");
    if (!figures) {
        json["loudness"] = nullptr;
        return false;
    }
    json["loudness"] = {{"integrated", Hundredths(figures->integrated)},
                        {"range", Hundredths(figures->range)},
                        {"truePeak", Hundredths(figures->truePeak)}};
    return true;
}

int RunInfo(const InfoArguments& arguments)
{
    const std::string& path = arguments.path;
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    const std::int32_t kind = QuietFileKind(path.c_str());
    Project* project = OpenProjectFile(path.c_str());
    Json json = Json::object();
    json["kind"] = kind;
    bool ok = project != nullptr;
    if (project) {
        AddProjectMembers(json, project);
        if (arguments.loudness)
            ok = AddLoudness(json, project);
    }
    json["messages"] = session.Messages();
    PrintJson(json);
    return ok ? kExitSuccess : kExitFailure;
}

CommandAction DeclareInfo(CLI::App& app)
{
    auto arguments = std::make_shared<InfoArguments>();
    app.add_option("FILE", arguments->path, "the file to load (.rap, .hdp, .vip) or import")->required();
    app.add_flag("--loudness", arguments->loudness,
                 "add the loudness (EBU R128): integrated LUFS, loudness range LU, true peak dBTP");
    return [arguments] { return RunInfo(*arguments); };
}

const CommandRegistration kRegistration({"info", "[--loudness] FILE",
                                         "load or import FILE and describe the project as JSON", DeclareInfo});

} // namespace
