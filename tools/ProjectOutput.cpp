/*
 * Picks how to write a project from the lower-cased extension of its output path. The three
 * project extensions go to their own writers. Any other extension is passed to ContainerForPath,
 * and the container it finds is exported with OutputOptions laid over the container's default
 * format. IsOutputPath and WriteProjectAs make the same choice, so a path IsOutputPath accepts
 * never reaches ShowUnknownOutput in WriteProjectAs.
 */
#include "ProjectOutput.h"

#include "core/ShowMessage.h"
#include "formats/HdProjectFile.h"
#include "formats/RamProjectFile.h"
#include "formats/VirtualProjectFile.h"

#include <algorithm>
#include <cctype>

using namespace twr;

namespace {

std::string LowerExtension(std::string_view path)
{
    // Only a dot after the last slash starts an extension: "takes.v2/song" gives an empty text,
    // and "Song.RAP" gives ".rap".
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
    return extension == ".rap" || extension == ".hdp" || extension == ".vip" || ContainerForPath(path).has_value();
}

bool IsHdProjectPath(std::string_view path)
{
    return LowerExtension(path) == ".hdp";
}

bool IsRamProjectPath(std::string_view path)
{
    return LowerExtension(path) == ".rap";
}

void ShowUnknownOutput(const std::string& path)
{
    ShowMessageF("Unknown output format \"%s\": use .rap, .hdp, .vip, .wav, .aif, .aiff, .flac, .ogg, .opus or .mp3",
                 path.c_str());
}

bool WriteProjectAs(Project* project, const std::string& path, const OutputOptions& options)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".rap")
        return WriteRamProjectFile(project, path.c_str());
    if (extension == ".hdp")
        return WriteHdProjectFile(project, path.c_str());
    if (extension == ".vip")
        return WriteVirtualProjectFile(project, path.c_str());
    const auto container = ContainerForPath(path);
    if (!container) {
        ShowUnknownOutput(path);
        return false;
    }
    // Unset options keep the container's default, so with only a quality given the depth stays the
    // default one.
    ExportFormat format = DefaultExportFormat(*container);
    if (options.depth)
        format.depth = *options.depth;
    if (options.quality)
        format.quality = *options.quality;
    return ExportSample(project, path.c_str(), format);
}
