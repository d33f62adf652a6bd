#include "commands/EditViewCommands.h"

#include "commands/BounceCommand.h"
#include "commands/ObjectDialogCommands.h"
#include "commands/PluginCommand.h"
#include "commands/ViewCommandWiring.h"
#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "dialogs/EchoDialog.h"
#include "dialogs/FadeDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/MidiSampleDumpDialog.h"
#include "dialogs/NormalizeDialog.h"
#include "dialogs/ResampleDialog.h"
#include "dialogs/ResolutionDialog.h"
#include "dialogs/ReverbDialog.h"
#include "dialogs/UndoOptionsDialog.h"
#include "dsp/Operations.h"
#include "edit/LinkMode.h"
#include "edit/TrackCount.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/SampleRegion.h"
#include "view/CTwr4View.h"
#include "view/GuiProjectHost.h"

#include <utility>

using namespace twr;

namespace {

using namespace CommandId;

bool IsPhysical(Project* project)
{
    return RequirePhysical(project) != 0;
}

// Runs the dialog modally; true when it ended with OK.
template <class Dialog, class... Args>
bool Accepted(QWidget* parent, Args&&... args)
{
    Dialog dialog(std::forward<Args>(args)..., parent);
    return dialog.exec() == QDialog::Accepted;
}

// How the parameter dialog of an operation ended.
enum class DialogEnd {
    Cancelled, // the command ends
    Accepted,  // the operation runs with the settings and the values given
    Done,      // the dialog ran the operation itself
};

struct DialogOutcome {
    DialogEnd end = DialogEnd::Cancelled;
    OperationArgs args;
};

// A dialog that edits the settings the operation reads.
template <class Dialog>
DialogOutcome SettingsDialog(CTwr4View* view, Project* /*project*/)
{
    return {Accepted<Dialog>(view) ? DialogEnd::Accepted : DialogEnd::Cancelled, {}};
}

// A settings dialog that shows figures of the project.
template <class Dialog>
DialogOutcome ProjectDialog(CTwr4View* view, Project* project)
{
    return {Accepted<Dialog>(view, project) ? DialogEnd::Accepted : DialogEnd::Cancelled, {}};
}

// Virtual projects ask for the crossfade length and crossfade the
// overlapping objects; physical ones crossfade with the clip at once.
DialogOutcome CrossfadeDialog(CTwr4View* view, Project* project)
{
    if (!project->IsVirtual())
        return {DialogEnd::Accepted, {}};
    RunObjectCrossfade(view, project);
    return {DialogEnd::Done, {}};
}

// Normalize brings the peak to the level of the settings; in its Loudness
// mode the dialog's choice measures the range and may ask about the ceiling
// before the gain.
DialogOutcome NormalizeChoiceDialog(CTwr4View* view, Project* project)
{
    if (!Accepted<NormalizeDialog>(view))
        return {};
    if (gSettings.normalizeMode != kNormalizeLoudness)
        return {DialogEnd::Accepted, {}};
    (void)NormalizeAsChosen(project);
    return {DialogEnd::Done, {}};
}

DialogOutcome PluginEffectDialog(CTwr4View* view, Project* project)
{
    (void)RunPluginEffect(view, project);
    return {DialogEnd::Done, {}};
}

DialogOutcome BitsDialog(CTwr4View* view, Project* project)
{
    const SampleInfo* first = GetTrack(project, 0);
    ResolutionDialog dialog(first ? first->bits : 16, view);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    DialogOutcome outcome{DialogEnd::Accepted, {}};
    outcome.args.bits = dialog.Bits();
    return outcome;
}

// The parameter dialogs of the operations that have one. available: the
// command is disabled while it answers false.
struct OperationDialog {
    int command;
    DialogOutcome (*run)(CTwr4View* view, Project* project);
    bool (*available)() = nullptr;
};

const OperationDialog kOperationDialogs[] = {
    {kFade, SettingsDialog<FadeDialog>},    {kNormalize, NormalizeChoiceDialog},
    {kEcho, ProjectDialog<EchoDialog>},     {kReverb, ProjectDialog<ReverbDialog>},
    {kFilter, ProjectDialog<FilterDialog>}, {kResample, ProjectDialog<ResampleDialog>},
    {kCrossfade, CrossfadeDialog},          {kPluginEffects, PluginEffectDialog, PluginEffectsInstalled},
    {kChangeResolution, BitsDialog},
};

const OperationDialog* FindOperationDialog(int command)
{
    for (const OperationDialog& dialog : kOperationDialogs) {
        if (dialog.command == command)
            return &dialog;
    }
    return nullptr;
}

// The operations mark what they changed themselves; the window adds the
// range a border move leaves and a window for a project the operation made.
void MarkOperation(const Operation& operation, Project* project, const OperationResult& result)
{
    switch (operation.marks) {
    case OperationMarks::Range:
        MarkRangeChanged(project, result.rangeBefore);
        return;
    case OperationMarks::UndoStep:
        return;
    case OperationMarks::Project:
        if (result.changed && result.project && result.project != project)
            (void)ShowNewProject(result.project);
        return;
    }
}

// Every row of the operation table: the project kind and the range are
// checked first, then its dialog runs (Cancel ends the command), then the
// operation.
void InstallOperations(CommandInstaller& in)
{
    CTwr4View* view = in.View();
    for (const Operation& operation : Operations()) {
        const OperationDialog* dialog = FindOperationDialog(operation.command);
        if (operation.modeOfPrevious || (dialog && dialog->available && !dialog->available()))
            continue;
        in.Add(operation.command, [view, &operation, dialog](Project* project) {
            if (!project || (operation.projects == OperationProjects::Physical && !IsPhysical(project)))
                return;
            SampleRegion region;
            if (operation.needsRange && !RequireRange(project, region))
                return;
            OperationArgs args;
            if (dialog) {
                DialogOutcome outcome = dialog->run(view, project);
                if (outcome.end == DialogEnd::Cancelled)
                    return;
                if (outcome.end == DialogEnd::Done)
                    return;
                args = std::move(outcome.args);
            }
            MarkOperation(operation, project, operation.run(project, args));
        });
    }
}

void InstallSettingsCommands(CommandInstaller& in)
{
    CTwr4View* view = in.View();
    in.Add(kSaveAsHdProject, [view](Project* project) { SaveAsHdProject(view, project); });
    in.Add(kUndoDefinitions, [view](Project* /*project*/) { (void)Accepted<UndoOptionsDialog>(view); });
}

// The dump dialog sends the project's sample; a sample it receives becomes
// a project of its own with a window.
void InstallSampleDump(CommandInstaller& in)
{
    CTwr4View* view = in.View();
    in.Add(kMidiSampleDump, [view](Project* project) {
        if (!IsPhysical(project))
            return;
        MidiSampleDumpDialog dialog(project, view);
        QObject::connect(&dialog, &MidiSampleDumpDialog::ProjectReceived, &dialog, [](quint64 serial) {
            if (Project* received = FindProjectBySerial(serial))
                (void)ShowNewProject(received);
        });
        dialog.exec();
    });
}

void InstallTrackCounts(CommandInstaller& in)
{
    in.Add(kSplitProject, [](Project* project) {
        if (!project)
            return;
        Project* second = SplitProject(project);
        if (second)
            (void)ShowNewProject(second);
    });
    in.Add(kLinkProjects, [](Project* project) {
        if (project)
            ArmLinkMode(project);
    });
}

} // namespace

void InstallEditCommands(CTwr4View* view)
{
    if (!view)
        return;
    CommandInstaller in(view);
    InstallOperations(in);
    InstallSettingsCommands(in);
    InstallSampleDump(in);
    InstallTrackCounts(in);
}

void CompleteLinkOnFocus(Project* focused)
{
    if (!focused || !CurrentLinkMode().armed)
        return;
    const ProjectChangeScope scope;
    Project* linked = CompleteLinkMode(focused);
    if (linked)
        CloseProjectWindow(linked);
}
