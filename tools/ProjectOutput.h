#pragma once

#include "formats/SampleExport.h"

#include <optional>
#include <string>
#include <string_view>

namespace twr {
struct Project;
}

// Writing a project in the format its output path's extension names, as
// twrtool convert does: .rap, .hdp, .vip natively, .wav, .aif, .aiff,
// .flac, .ogg, .opus and .mp3 exported.

// What the options of convert choose for a sample file; unset members keep
// the format's default.
struct OutputOptions {
    std::optional<twr::ExportDepth> depth;
    std::optional<double> quality;
};

// True for an extension (any case) that names an output format.
bool IsOutputPath(std::string_view path);
// True for a path whose extension (any case) is ".hdp".
bool IsHdProjectPath(std::string_view path);
// True for a path whose extension (any case) is ".rap".
bool IsRamProjectPath(std::string_view path);
// Shows "Unknown output format ..." for a path IsOutputPath refuses.
void ShowUnknownOutput(const std::string& path);
// Writes the project to path; false after the writer's message.
bool WriteProjectAs(twr::Project* project, const std::string& path, const OutputOptions& options = {});
