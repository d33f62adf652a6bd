/*
 * Registers the edit commands on a view, each as a handler that receives the active project.
 * Handlers check the kind of project, open a modal parameter dialog where one is needed, and run
 * an operation that returns whether anything changed. Only a change leads to marking the project
 * for redrawing. Operations that produce another project show it in a new window. Link mode is
 * armed by a command and completed later, when another project gets the focus.
 */
#include "view/EditViewCommands.h"

#include "core/SampleInfo.h"
#include "dialogs/EchoDialog.h"
#include "dialogs/FadeDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/MidiSampleDumpDialog.h"
#include "dialogs/NormalizeDialog.h"
#include "dialogs/ObjectDialogCommands.h"
#include "dialogs/ResampleDialog.h"
#include "dialogs/ResolutionDialog.h"
#include "dialogs/ReverbDialog.h"
#include "dialogs/UndoOptionsDialog.h"
#include "dsp/Crossfade.h"
#include "dsp/Echo.h"
#include "dsp/Fade.h"
#include "dsp/Filters.h"
#include "dsp/OperationFrame.h"
#include "dsp/Resample.h"
#include "dsp/Reverb.h"
#include "dsp/SampleOps.h"
#include "dsp/ZeroCrossing.h"
#include "edit/ClipEdit.h"
#include "edit/LinkMode.h"
#include "edit/Resolution.h"
#include "edit/TrackCount.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "view/BounceCommand.h"
#include "view/CTwr4View.h"
#include "view/CommandIds.h"
#include "view/GuiProjectHost.h"
#include "view/PluginCommand.h"
#include "view/ViewCommandWiring.h"

#include <utility>

using namespace twr;

namespace {

using namespace CommandId;

// Everything of the project is drawn anew: its samples (so that virtual
// projects playing them redraw too), length, range and title.
void MarkWholeProject(Project* project)
{
    if (!project)
        return;
    // kAllTracks over 0 .. length marks every sample as changed, which is what makes virtual
    // projects playing them redraw.
    MarkSamplesChanged(project, kAllTracks, 0, project->length);
    MarkProjectChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Range | ProjectChangeFlags::Title |
                                    ProjectChangeFlags::Objects);
}

void MarkIf(Project* project, bool changed)
{
    if (changed)
        MarkWholeProject(project);
}

bool IsPhysical(Project* project)
{
    return RequirePhysical(project) != 0;
}

// Runs the dialog modally; true when it ended with OK.
template <class Dialog, class... Args>
bool Accepted(QWidget* parent, Args&&... args)
{
    // The arguments come before the parent, so each dialog constructor takes its parent last; the
    // dialog lives on the stack and is gone when this returns.
    Dialog dialog(std::forward<Args>(args)..., parent);
    return dialog.exec() == QDialog::Accepted;
}

// Operations on physical projects without a dialog.
void InstallSampleOperations(CommandInstaller& in)
{
    // The amplitude lambdas capture nothing, so they convert to the plain function pointer the
    // table holds.
    const std::pair<int, bool (*)(Project*)> operations[] = {
        {kSetZero, SetZero},
        {kInvert, InvertRange},
        {kBackward, BackwardRange},
        {kDoubleSampleData, DoubleSampleData},
        {kHalveSampleData, HalveSampleData},
        {kHalfAmplitude, [](Project* p) { return ChangeAmplitude(p, AmplitudeChange::Half); }},
        {kDoubleAmplitude, [](Project* p) { return ChangeAmplitude(p, AmplitudeChange::Double); }},
        {kMixWithClip, ClipMix},
    };
    for (const auto& [id, operation] : operations) {
        // The init-capture copies the pointer into the handler, which outlives this local array.
        in.Add(id, [operation = operation](Project* project) {
            if (IsPhysical(project))
                MarkIf(project, operation(project));
        });
    }
    const std::pair<int, ZeroCrossingMove> moves[] = {
        {kRangeStartToNextZero, ZeroCrossingMove::StartToNext},
        {kRangeEndToNextZero, ZeroCrossingMove::EndToNext},
        {kRangeStartToPreviousZero, ZeroCrossingMove::StartToPrevious},
        {kRangeEndToPreviousZero, ZeroCrossingMove::EndToPrevious},
    };
    for (const auto& [id, move] : moves) {
        in.Add(id, [move = move](Project* project) {
            // Only the range moves; MarkRangeChanged gets the range as it was before the move.
            const RangeChange change = MoveToZeroCrossing(project, move);
            MarkRangeChanged(project, change.before);
        });
    }
}

// The clip commands work on both kinds of project.
void InstallClipCommands(CommandInstaller& in)
{
    const std::pair<int, bool (*)(Project*)> commands[] = {
        {kCopy, ClipCopy},
        {kCut, ClipCut},
        {kDeleteRange, ClipDelete},
        {kExtractRange, ClipExtract},
        {kInsert, ClipInsert},
        {kInsertWorkspace, ClipInsertWorkspace},
        {kOverwriteWithClip, ClipOverwrite},
    };
    for (const auto& [id, command] : commands) {
        in.Add(id, [command = command](Project* project) {
            if (project)
                MarkIf(project, command(project));
        });
    }
    const std::pair<int, bool (*)(Project*)> steps[] = {{kUndo, Undo}, {kRedo, Redo}};
    for (const auto& [id, step] : steps) {
        in.Add(id, [step = step](Project* project) {
            if (!project || !step(project))
                return;
            // An undo or redo step marks the whole project and, on top of that, its layout.
            MarkWholeProject(project);
            MarkProjectChanged(project, ProjectChangeFlags::Layout);
            // The undo copy is marked too when it exists and is not the project itself.
            if (Project* copy = FindUndoCopy(); copy && copy != project)
                MarkWholeProject(copy);
        });
    }
}

// The copy of "Build Loop": the range into the clip of physical projects.
Project* CopyRangeToClip(Project* project)
{
    // The clip at index 0, or null when copying the range failed.
    return ClipCopy(project) ? FindClip(0) : nullptr;
}

void InstallMixes(CommandInstaller& in)
{
    CTwr4View* view = in.View();
    in.Add(kCrossfade, [view](Project* project) {
        if (!project)
            return;
        // Virtual projects crossfade their objects; physical ones mix their range with clip 0.
        if (project->IsVirtual()) {
            RunObjectCrossfade(view, project);
            return;
        }
        MarkIf(project, CrossfadeWithClip(project, FindClip(0)));
    });
    in.Add(kBuildLoop, [](Project* project) {
        if (IsPhysical(project))
            MarkIf(project, BuildLoop(project, CopyRangeToClip));
    });
    in.Add(kSaveAsHdProject, [view](Project* project) { SaveAsHdProject(view, project); });
}

// Commands with a parameter dialog on physical projects. withRange: the
// range is checked before the dialog opens.
template <class Dialog>
void AddDialogOperation(CommandInstaller& in, int id, bool withRange, bool (*operation)(Project*))
{
    CTwr4View* view = in.View();
    in.Add(id, [view, withRange, operation](Project* project) {
        if (!IsPhysical(project))
            return;
        // Only the check of RequireRange matters here; the region it fills is not used afterwards.
        SampleRegion region;
        if (withRange && !RequireRange(project, region))
            return;
        // These dialogs are built with the project; the settings dialogs below are built without
        // it.
        if (Accepted<Dialog>(view, project))
            MarkIf(project, operation(project));
    });
}

template <class Dialog>
void AddSettingsDialogOperation(CommandInstaller& in, int id, bool (*operation)(Project*))
{
    CTwr4View* view = in.View();
    in.Add(id, [view, operation](Project* project) {
        if (!IsPhysical(project))
            return;
        SampleRegion region;
        if (!RequireRange(project, region))
            return;
        if (Accepted<Dialog>(view))
            MarkIf(project, operation(project));
    });
}

void InstallEffects(CommandInstaller& in)
{
    AddSettingsDialogOperation<FadeDialog>(in, kFade, FadeRange);
    AddSettingsDialogOperation<NormalizeDialog>(in, kNormalize, NormalizeAsChosen);
    AddDialogOperation<EchoDialog>(in, kEcho, false, Echo);
    AddDialogOperation<ReverbDialog>(in, kReverb, false, Reverb);
    AddDialogOperation<FilterDialog>(in, kFilter, true, Filter);
    AddDialogOperation<ResampleDialog>(in, kResample, false, Resample);

    CTwr4View* view = in.View();
    // Disabled while no LV2 effect is installed.
    if (PluginEffectsInstalled())
        in.Add(kPluginEffects, [view](Project* project) { MarkIf(project, RunPluginEffect(view, project)); });
    // Only opens the dialog; nothing is marked, whichever way it ends.
    in.Add(kUndoDefinitions, [view](Project* /*project*/) { (void)Accepted<UndoOptionsDialog>(view); });
    in.Add(kChangeResolution, [view](Project* project) {
        if (!IsPhysical(project))
            return;
        const SampleInfo* first = GetTrack(project, 0);
        // The dialog starts at the first track's resolution, or at 16 when the project has no
        // track 0.
        ResolutionDialog dialog(first ? first->bits : 16, view);
        if (dialog.exec() != QDialog::Accepted)
            return;
        Project* result = ChangeResolution(project, dialog.Bits());
        if (!result)
            return;
        MarkWholeProject(project);
        // When ChangeResolution returns another project, that one is shown in a window of its own,
        // and the original is still redrawn.
        if (result != project)
            (void)ShowNewProject(result);
    });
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
        // The connection's context is the dialog, so it ends with the dialog; the received project
        // is looked up by serial and shown only if it still exists.
        QObject::connect(&dialog, &MidiSampleDumpDialog::projectReceived, &dialog, [](quint64 serial) {
            if (Project* received = FindProjectBySerial(serial))
                (void)ShowNewProject(received);
        });
        // Blocks until the dialog closes; received projects are shown during this call.
        dialog.exec();
    });
}

void InstallTrackCounts(CommandInstaller& in)
{
    in.Add(kSplitProject, [](Project* project) {
        if (!project)
            return;
        // Null means nothing was split, and then nothing is marked or shown.
        Project* second = SplitProject(project);
        if (!second)
            return;
        MarkWholeProject(project);
        (void)ShowNewProject(second);
    });
    in.Add(kLinkProjects, [](Project* project) {
        if (project)
            ArmLinkMode(project);
    });
    // The && keeps a null project from reaching MakeMono and turns it into no change; MarkIf
    // ignores it.
    in.Add(kMono, [](Project* project) { MarkIf(project, project && MakeMono(project)); });
    in.Add(kStereo, [](Project* project) { MarkIf(project, project && MakeStereo(project)); });
}

} // namespace

void InstallEditCommands(CTwr4View* view)
{
    if (!view)
        return;
    // The installers run in this order, each adding its handlers through the same installer.
    CommandInstaller in(view);
    InstallSampleOperations(in);
    InstallClipCommands(in);
    InstallMixes(in);
    InstallEffects(in);
    InstallSampleDump(in);
    InstallTrackCounts(in);
}

void CompleteLinkOnFocus(Project* focused)
{
    // Does nothing unless link mode was armed by the link command.
    if (!focused || !CurrentLinkMode().armed)
        return;
    // The scope lives until this returns, so it covers completing the link, marking and closing
    // the window.
    const ProjectChangeScope scope;
    // A null result means no link was made and nothing is redrawn or closed; otherwise the linked
    // project's window is closed after the focused project is marked.
    Project* linked = CompleteLinkMode(focused);
    if (!linked)
        return;
    MarkWholeProject(focused);
    CloseProjectWindow(linked);
}
