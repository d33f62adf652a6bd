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
#include <string>

using namespace twr;

namespace {

struct Paths {
    std::string in;
    std::string out;
    bool force = false;     // write a project that loaded with errors
    bool noClobber = false; // never replace an existing OUT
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

int RunConvert(const Paths& paths)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    if (!IsOutputPath(paths.out)) {
        ShowUnknownOutput(paths.out);
        return kExitUsage;
    }
    std::error_code error;
    if (paths.noClobber && std::filesystem::exists(paths.out, error) &&
        !SameFile(paths.in.c_str(), paths.out.c_str())) {
        ShowMessageF("%s exists already and is not replaced (--no-clobber)", paths.out.c_str());
        return kExitFailure;
    }
    // A sample file goes into an HD project piece by piece, however long it is.
    if (IsHdProjectPath(paths.out)) {
        switch (ImportSampleToHd(paths.in.c_str(), paths.out.c_str(), paths.force)) {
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
    return WriteProjectAs(project, paths.out) ? kExitSuccess : kExitFailure;
}

CommandAction DeclareConvert(CLI::App& app)
{
    auto paths = std::make_shared<Paths>();
    app.add_option("IN", paths->in, "the file to load (.rap, .hdp, .vip) or import")->required();
    app.add_option("OUT", paths->out, "the file to write; its extension names the format")->required();
    app.add_flag("--force", paths->force, "write OUT even when IN loaded with errors (damaged, sources missing)");
    app.add_flag("--no-clobber", paths->noClobber, "refuse to replace an existing OUT other than IN");
    return [paths] { return RunConvert(*paths); };
}

const CommandRegistration
    kRegistration({"convert", "IN OUT", "load or import IN and write OUT as .rap, .hdp, .vip or .wav", DeclareConvert});

} // namespace
