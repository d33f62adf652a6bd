// twrtool convert: loads or imports a file and writes it in the format its
// output extension names.
#include "Command.h"
#include "ProjectJson.h"
#include "ProjectOutput.h"

#include "core/ShowMessage.h"
#include "formats/ProjectFile.h"
#include "formats/SampleImport.h"
#include "project/Project.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace twr;

namespace {

struct Paths {
    std::string in;
    std::string out;
    bool force = false;            // write a project that loaded with errors
    bool noClobber = false;        // never replace an existing OUT
    std::string bits;              // --bits: "16", "24" or "32f" (WAV and AIFF)
    std::optional<double> quality; // --quality: 0.0 ... 1.0 (FLAC, Ogg Vorbis, Opus, MP3)
};

// What a damaged file or a missing source left out would be lost for good in
// the written file (in place: in the only copy).
int RefuseLoadErrors(const Paths& paths)
{
    ShowMessageF("%s was loaded with errors; %s is not written, so nothing more is lost.\n"
                 "Use --force to write what could be loaded.",
                 paths.in.c_str(), paths.out.c_str());
    return kExitFailure;
}

ExportDepth DepthOf(const std::string& bits)
{
    if (bits == "24")
        return ExportDepth::Pcm24;
    if (bits == "32f")
        return ExportDepth::Float32;
    return ExportDepth::Pcm16;
}

// The sample-file options for OUT, or nothing after the message when an
// option does not apply to OUT's format.
std::optional<OutputOptions> OptionsFor(const Paths& paths)
{
    const auto container = ContainerForPath(paths.out);
    OutputOptions options;
    if (!paths.bits.empty()) {
        if (!container || !HasDepthChoice(*container)) {
            ShowMessageF("--bits applies to .wav and .aif/.aiff files only, not to %s", paths.out.c_str());
            return std::nullopt;
        }
        options.depth = DepthOf(paths.bits);
    }
    if (paths.quality) {
        if (!container || !HasQuality(*container)) {
            ShowMessageF("--quality applies to .flac, .ogg, .opus and .mp3 files only, not to %s", paths.out.c_str());
            return std::nullopt;
        }
        options.quality = paths.quality;
    }
    return options;
}

int RunConvert(const Paths& paths)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    if (!IsOutputPath(paths.out)) {
        ShowUnknownOutput(paths.out);
        return kExitUsage;
    }
    const auto options = OptionsFor(paths);
    if (!options)
        return kExitUsage;
    std::error_code error;
    if (paths.noClobber && std::filesystem::exists(paths.out, error) &&
        !SameFile(paths.in.c_str(), paths.out.c_str())) {
        ShowMessageF("%s exists already and is not replaced (--no-clobber)", paths.out.c_str());
        return kExitFailure;
    }
    // A sample file goes into an HD project piece by piece, however long it
    // is, and into a RAM project file while it is read.
    const bool hd = IsHdProjectPath(paths.out);
    if (hd || IsRamProjectPath(paths.out)) {
        Project* imported = nullptr;
        const HdImportResult result =
            hd ? ImportSampleToHd(paths.in.c_str(), paths.out.c_str(), paths.force)
               : ImportSampleToRamFile(paths.in.c_str(), paths.out.c_str(), paths.force, &imported);
        switch (result) {
        case HdImportResult::Written:
            return kExitSuccess;
        case HdImportResult::Failed:
            return kExitFailure;
        case HdImportResult::LoadErrors:
            return RefuseLoadErrors(paths);
        case HdImportResult::NotSample:
            break;
        }
    }
    Project* project = OpenProjectFile(paths.in.c_str());
    if (!project)
        return kExitFailure;
    if (project->loadErrors && !paths.force)
        return RefuseLoadErrors(paths);
    return WriteProjectAs(project, paths.out, *options) ? kExitSuccess : kExitFailure;
}

CommandAction DeclareConvert(CLI::App& app)
{
    auto paths = std::make_shared<Paths>();
    app.add_option("IN", paths->in, "the file to load (.rap, .hdp, .vip) or import")->required();
    app.add_option("OUT", paths->out, "the file to write; its extension names the format")->required();
    app.add_flag("--force", paths->force, "write OUT even when IN loaded with errors (damaged, sources missing)");
    app.add_flag("--no-clobber", paths->noClobber, "refuse to replace an existing OUT other than IN");
    app.add_option("--bits", paths->bits, "sample format of a .wav or .aif/.aiff OUT: 16, 24 or 32f (float)")
        ->check(CLI::IsMember({"16", "24", "32f"}));
    app.add_option("--quality", paths->quality,
                   "0.0 to 1.0 (default 0.7): the quality of an .ogg, .opus or .mp3 OUT, the compression of a .flac")
        ->check(CLI::Range(0.0, 1.0));
    return [paths] { return RunConvert(*paths); };
}

const CommandRegistration kRegistration({"convert", "[--bits 16|24|32f] [--quality Q] IN OUT",
                                         "load or import IN and write OUT in the format its extension names",
                                         DeclareConvert});

} // namespace
