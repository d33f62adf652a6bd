#include "ProjectOutput.h"

#include "core/ShowMessage.h"
#include "formats/HdProjectFile.h"
#include "formats/RamProjectFile.h"
#include "formats/VirtualProjectFile.h"
#include "formats/WaveExport.h"

#include <algorithm>
#include <cctype>

using namespace twr;

namespace {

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

} // namespace

bool IsOutputPath(std::string_view path)
{
    const std::string extension = LowerExtension(path);
    return extension == ".rap" || extension == ".hdp" || extension == ".vip" || extension == ".wav";
}

bool IsHdProjectPath(std::string_view path)
{
    return LowerExtension(path) == ".hdp";
}

void ShowUnknownOutput(const std::string& path)
{
    ShowMessageF("Unknown output format \"%s\": use .rap, .hdp, .vip or .wav", path.c_str());
}

bool WriteProjectAs(Project* project, const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".rap")
        return WriteRamProjectFile(project, path.c_str());
    if (extension == ".hdp")
        return WriteHdProjectFile(project, path.c_str());
    if (extension == ".vip")
        return WriteVirtualProjectFile(project, path.c_str());
    return ExportWave(project, path.c_str());
}
