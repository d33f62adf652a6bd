// twrtool apply: loads or imports a file, runs editing and effect commands
// on it in order and describes the resulting project as JSON.
#include "ApplySteps.h"
#include "Command.h"
#include "JsonPrinter.h"
#include "ProjectJson.h"
#include "ProjectOutput.h"
#include "SettingAssignments.h"

#include "core/BlockFile.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "edit/ClipEdit.h"
#include "edit/ClipProject.h"
#include "edit/ObjectClip.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace twr;

namespace {

struct ApplyArguments {
    std::string in;
    std::vector<std::string> words;
    std::vector<Step> steps;
    std::string out;
    std::string clip;
    std::string clipOut;
    std::vector<std::string> settings;
    bool force = false; // write OUT even when IN loaded with errors
};

// Loads FILE and makes it the clip of the project's kind in place of any
// earlier clip. False after the message when it cannot.
bool LoadClip(Project* project, const std::string& path)
{
    Project* clip = OpenProjectFile(path.c_str());
    if (!clip)
        return false;
    if (clip == project) {
        ShowMessage("Cannot use the project as its own clip");
        return false;
    }
    if (clip->IsVirtual() != project->IsVirtual()) {
        ShowMessage("Wrong project type!");
        return false;
    }
    Project* old = FindClip(project->IsVirtual() ? 1 : 0);
    if (old && old != clip)
        CloseClipProject(old);
    CopyToField(clip->name, project->IsVirtual() ? kVirtualClipName : kClipName);
    clip->modified = 0;
    return true;
}

bool WriteClip(Project* project, const std::string& path)
{
    Project* clip = FindClip(project->IsVirtual() ? 1 : 0);
    if (!clip) {
        ShowMessage("No Clip !");
        return false;
    }
    return WriteProjectAs(clip, path);
}

// Runs the steps in order and stops at the first one refused: one that
// changed nothing and showed a message. Returns the project the user looks
// at afterwards, and whether every step ran.
// A step whose samples did not all reach their files (a full disk) has
// failed, whatever else it changed.
bool RunSteps(Project*& project, const std::vector<Step>& steps, const ToolSession& session)
{
    for (const Step& step : steps) {
        const std::size_t shown = session.Messages().size();
        const std::uint64_t failures = BlockFileFailures();
        const StepResult result = RunStep(project, step);
        project = result.project;
        if (BlockFileFailures() != failures)
            return false;
        if (!result.changed && session.Messages().size() > shown)
            return false;
    }
    return true;
}

bool WriteOutputs(Project* project, const ApplyArguments& arguments)
{
    // What a damaged file or a missing source left out would be lost for
    // good in the written file, as with convert.
    if (!arguments.out.empty() && project->loadErrors && !arguments.force) {
        ShowMessageF("%s was loaded with errors; %s is not written, so nothing more is lost.\n"
                     "Use --force to write what could be loaded.",
                     arguments.in.c_str(), arguments.out.c_str());
        return false;
    }
    if (!arguments.out.empty() && !WriteProjectAs(project, arguments.out))
        return false;
    return arguments.clipOut.empty() || WriteClip(project, arguments.clipOut);
}

int RunApply(const ApplyArguments& arguments)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    for (const std::string* path : {&arguments.out, &arguments.clipOut}) {
        if (!path->empty() && !IsOutputPath(*path)) {
            ShowUnknownOutput(*path);
            return kExitUsage;
        }
    }
    // The assignments hold for this run only: TWR4.INI is never written.
    if (!AssignSettingsForRun(arguments.settings))
        return kExitUsage;

    Json json = Json::object();
    json["kind"] = QuietFileKind(arguments.in.c_str());
    Project* project = OpenProjectFile(arguments.in.c_str());
    bool ok = project && (arguments.clip.empty() || LoadClip(project, arguments.clip));
    ok = ok && RunSteps(project, arguments.steps, session);
    ok = ok && WriteOutputs(project, arguments);
    if (project)
        AddProjectMembers(json, project);
    json["messages"] = session.Messages();
    PrintJson(json);
    return ok ? kExitSuccess : kExitFailure;
}

void ParseSteps(ApplyArguments& arguments)
{
    RefuseEmptyAssignments(arguments.settings);
    for (const std::string& word : arguments.words) {
        if (word.starts_with("plugin=")) {
            std::string error;
            const auto step = ParsePluginStep(word, error);
            if (!step)
                throw CLI::ValidationError("STEP", error);
            arguments.steps.push_back(*step);
            continue;
        }
        const auto step = ParseStep(word);
        if (!step)
            throw CLI::ValidationError("STEP", "unknown or malformed step \"" + word + "\"");
        arguments.steps.push_back(*step);
    }
}

CommandAction DeclareApply(CLI::App& app)
{
    auto arguments = std::make_shared<ApplyArguments>();
    app.add_option("IN", arguments->in, "the file to load (.rap, .hdp, .vip) or import")->required();
    app.add_option("STEP", arguments->words, "the commands to run in order: " + StepNames())->required();
    app.add_option("--out", arguments->out, "write the resulting project; its extension names the format")
        ->type_name("OUT");
    app.add_flag("--force", arguments->force, "write OUT even when IN loaded with errors (damaged, sources missing)");
    app.add_option("--clip", arguments->clip, "load FILE as the clip before the first step")->type_name("FILE");
    app.add_option("--clip-out", arguments->clipOut, "write the clip after the last step")->type_name("FILE");
    DeclareSettingAssignments(app, arguments->settings, "assign settings of TWR4.INI for this run only");
    // Replaces the callback DeclareSettingAssignments installed; ParseSteps
    // makes its check first.
    app.parse_complete_callback([arguments] { ParseSteps(*arguments); });
    return [arguments] { return RunApply(*arguments); };
}

const CommandRegistration
    kRegistration({"apply", "IN STEP... [--out OUT] [--force] [--clip FILE] [--clip-out FILE] [--set KEY=VALUE...]",
                   "run editing and effect STEPs on IN in order and describe the result as JSON", DeclareApply});

} // namespace
