// twrtool info: loads or imports a file as the program's open commands do
// and describes the project as JSON.
#include "Command.h"
#include "JsonPrinter.h"
#include "ProjectJson.h"

#include "formats/ProjectFile.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

using namespace twr;

namespace {

int RunInfo(const std::string& path)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    const std::int32_t kind = QuietFileKind(path.c_str());
    Project* project = OpenProjectFile(path.c_str());
    Json json = Json::object();
    json["kind"] = kind;
    if (project)
        AddProjectMembers(json, project);
    json["messages"] = session.Messages();
    PrintJson(json);
    return project ? kExitSuccess : kExitFailure;
}

CommandAction DeclareInfo(CLI::App& app)
{
    auto path = std::make_shared<std::string>();
    app.add_option("FILE", *path, "the file to load (.rap, .hdp, .vip) or import")->required();
    return [path] { return RunInfo(*path); };
}

const CommandRegistration kRegistration({"info", "FILE", "load or import FILE and describe the project as JSON",
                                         DeclareInfo});

} // namespace
