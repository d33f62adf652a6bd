// twrtool convert: loads or imports a file and writes it in the format its
// output extension names.
#include "Command.h"
#include "ProjectJson.h"

#include "core/ShowMessage.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectFile.h"
#include "formats/RamProjectFile.h"
#include "formats/VirtualProjectFile.h"
#include "formats/WaveExport.h"
#include "project/Project.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

using namespace twr;

namespace {

struct Paths {
    std::string in;
    std::string out;
};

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

int RunConvert(const Paths& paths)
{
    const std::string extension = LowerExtension(paths.out);
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    if (extension != ".rap" && extension != ".hdp" && extension != ".vip" && extension != ".wav") {
        ShowMessageF("Unknown output format \"%s\": use .rap, .hdp, .vip or .wav", paths.out.c_str());
        return kExitUsage;
    }
    Project* project = OpenProjectFile(paths.in.c_str());
    if (!project)
        return kExitFailure;
    return Write(project, paths.out.c_str(), extension) ? kExitSuccess : kExitFailure;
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
