// twrtool convert: loads or imports a file and writes it in the format its
// output extension names.
#include "Command.h"
#include "ProjectJson.h"

#include "core/ShowMessage.h"
#include "formats/HdProjectFile.h"
#include "formats/RamProjectFile.h"
#include "formats/ProjectFile.h"
#include "formats/VirtualProjectFile.h"
#include "formats/WaveExport.h"
#include "project/Project.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage = "convert IN OUT  load or import IN and write OUT as .rap, .hdp, .vip or .wav";

std::string LowerExtension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string extension(path.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool Write(Project* project, const char* out, const std::string& extension)
{
    if (extension == ".rap")
        return WriteRamProjectFile(project, out);
    if (extension == ".hdp")
        return WriteHdProjectFile(project, out);
    if (extension == ".vip")
        return WriteVirtualProjectFile(project, out);
    return ExportWave(project, out);
}

int RunConvert(std::span<char*> args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: twrtool %.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
        return 2;
    }
    const std::string extension = LowerExtension(args[1]);
    ToolSession session;
    if (!session.Ok())
        return 1;
    if (extension != ".rap" && extension != ".hdp" && extension != ".vip" && extension != ".wav") {
        ShowMessageF("Unknown output format \"%s\": use .rap, .hdp, .vip or .wav", args[1]);
        return 2;
    }
    Project* project = OpenProjectFile(args[0]);
    if (!project)
        return 1;
    return Write(project, args[1], extension) ? 0 : 1;
}

const CommandRegistration kRegistration({"convert", kUsage, RunConvert});

} // namespace
