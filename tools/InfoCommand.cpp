// twrtool info: loads or imports a file as the program's open commands do
// and describes the project as JSON.
#include "Command.h"
#include "Json.h"
#include "ProjectJson.h"

#include "formats/ProjectFile.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kUsage = "info FILE  load or import FILE and describe the project as JSON";

int RunInfo(std::span<char*> args)
{
    if (args.size() != 1 || std::string_view(args[0]).starts_with('-')) {
        std::fprintf(stderr, "usage: twrtool %.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
        return 2;
    }
    const char* path = args[0];
    ToolSession session;
    if (!session.Ok())
        return 1;
    const std::int32_t kind = QuietFileKind(path);
    Project* project = OpenProjectFile(path);
    JsonWriter json;
    json.BeginObject();
    json.Key("kind").Number(kind);
    if (project)
        WriteProjectMembers(json, project);
    WriteMessages(json, session.Messages());
    json.EndObject();
    std::fputs(json.Text().c_str(), stdout);
    return project ? 0 : 1;
}

const CommandRegistration kRegistration({"info", kUsage, RunInfo});

} // namespace
