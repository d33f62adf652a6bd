/*
 * Builds the one static table of project operations and the lookups over it. Each row ties an
 * apply-step name and a command id to its menu placement, project kind, range need, value text,
 * marks, settings keys and a run function. Small templates adapt operations of different shapes to
 * the common OperationRun signature: plain bool(Project*) operations, zero-crossing border moves,
 * effects that take parameters from the settings, and undo steps. Operations builds the table on
 * its first call. FindOperation and FindOperationByCommand scan it in order and return the first
 * matching row.
 */
#include "dsp/Operations.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "dsp/Crossfade.h"
#include "dsp/Echo.h"
#include "dsp/Fade.h"
#include "dsp/Filters.h"
#include "dsp/Loudness.h"
#include "dsp/Resample.h"
#include "dsp/Reverb.h"
#include "dsp/SampleOps.h"
#include "dsp/ZeroCrossing.h"
#include "edit/ClipEdit.h"
#include "edit/ObjectCrossfade.h"
#include "edit/Resolution.h"
#include "edit/TrackCount.h"
#include "edit/Undo.h"
#include "edit/VirtualUndo.h"
#include "project/Project.h"

#include <algorithm>

namespace twr {

namespace {

using namespace CommandId;

// The adapters from a plain operation to a row's run.
template <bool (*operation)(Project*)>
OperationResult Plain(Project* project, const OperationArgs& /*args*/)
{
    // The result always names the same project and an empty rangeBefore; only the changed flag
    // comes from the operation.
    return {operation(project), project, {}};
}

template <ZeroCrossingMove move>
OperationResult MoveBorder(Project* project, const OperationArgs& /*args*/)
{
    // The range before the move travels in the result, and changed comes from
    // RangeChange::Changed.
    const RangeChange change = MoveToZeroCrossing(project, move);
    return {change.Changed(), project, change.before};
}

template <AmplitudeChange change>
bool Amplitude(Project* project)
{
    // Binding change as a template argument turns this into a bool(Project*) function, which Plain
    // can take as its parameter.
    return ChangeAmplitude(project, change);
}

// Physical projects crossfade the range with the clip; virtual ones the
// overlapping objects, over the crossfade length of the settings.
bool CrossfadeAny(Project* project)
{
    if (!project->IsVirtual())
        return CrossfadeWithClip(project, FindClip(0));
    // A negative crossfade length in the settings is clamped to 0. Any outcome other than
    // ObjectEdit::Changed returns false and takes no virtual undo copy.
    if (CrossfadeObjects(project, std::max(0, gSettings.crossFadeLength)) != ObjectEdit::Changed)
        return false;
    SaveVirtualUndo(project);
    return true;
}

bool BuildLoopWithClip(Project* project)
{
    // BuildLoop receives a callback that copies the range into the clip and returns clip 0, or
    // null when the copy fails.
    return BuildLoop(project, [](Project* p) { return ClipCopy(p) ? FindClip(0) : nullptr; });
}

// Physical projects with one step exchange their state with the undo copy,
// which then carries the project's name and is what the user looks at; with
// a history the project itself moves to the other state.
template <bool (*step)(Project*)>
OperationResult UndoStep(Project* project, const OperationArgs& /*args*/)
{
    // The undo copy is looked up before the step runs. For a virtual project, or with the history
    // on, the project itself is the result.
    Project* copy = (project->IsVirtual() || UndoHistoryOn()) ? project : FindUndoCopy();
    if (!step(project))
        return {false, project, {}};
    // When no undo copy was found, the project itself is returned.
    return {true, copy ? copy : project, {}};
}

OperationResult ChangeBits(Project* project, const OperationArgs& args)
{
    const SampleInfo* first = GetTrack(project, 0);
    // Without a first track, or when the bits already match (say 16 to 16), the result is false
    // and ChangeResolution is never called.
    if (!first || first->bits == args.bits)
        return {false, project, {}};
    Project* result = ChangeResolution(project, args.bits);
    // A null result from ChangeResolution means failure, and the original project is returned.
    return result ? OperationResult{true, result, {}} : OperationResult{false, project, {}};
}

OperationResult Loudness(Project* project, const OperationArgs& args)
{
    return {LoudnessNormalizeRange(project, args.loudnessTarget, args.truePeakCeiling), project, {}};
}

OperationResult Plugin(Project* project, const OperationArgs& args)
{
    return {ApplyPlugin(project, args.plugin), project, {}};
}

template <class Params, Params (*fromSettings)(), bool (*operation)(Project*, const Params&)>
OperationResult WithSettings(Project* project, const OperationArgs& /*args*/)
{
    // fromSettings runs on every call, so each run uses the settings as they stand at that moment.
    return {operation(project, fromSettings()), project, {}};
}

// The rows are positional, in the member order of Operation: name, command, menu, separatorBefore,
// projects, needsRange, value, marks, settings, run, and modeOfPrevious. kSeparator and kRange
// only name the two bool slots.
std::vector<Operation> MakeOperations()
{
    using M = OperationMenu;
    constexpr auto kAny = OperationProjects::Any;
    constexpr auto kPhysical = OperationProjects::Physical;
    constexpr auto kProject = OperationMarks::Project;
    constexpr bool kSeparator = true;
    constexpr bool kRange = true;
    // The order matters. Rows are grouped by menu in menu order, and the loudness row, marked
    // modeOfPrevious, must follow the normalize row it belongs to.
    return {
        {"cut", kCut, M::Cut, false, kAny, false, {}, kProject, {}, Plain<ClipCut>},
        {"copy", kCopy, M::Cut, false, kAny, false, {}, kProject, {}, Plain<ClipCopy>},
        {"insert", kInsert, M::Cut, false, kAny, false, {}, kProject, {}, Plain<ClipInsert>},
        {"delete", kDeleteRange, M::Cut, false, kAny, false, {}, kProject, {}, Plain<ClipDelete>},
        {"extract", kExtractRange, M::Cut, kSeparator, kAny, false, {}, kProject, {}, Plain<ClipExtract>},
        {"insert-workspace",
         kInsertWorkspace,
         M::Cut,
         false,
         kAny,
         false,
         {},
         kProject,
         {},
         Plain<ClipInsertWorkspace>},
        {"overwrite", kOverwriteWithClip, M::Cut, false, kAny, false, {}, kProject, {}, Plain<ClipOverwrite>},
        {"mix", kMixWithClip, M::Cut, false, kPhysical, false, {}, kProject, {}, Plain<ClipMix>},
        {"crossfade", kCrossfade, M::Cut, false, kAny, false, {}, kProject, {"CrossFadeLength"}, Plain<CrossfadeAny>},

        {"undo", kUndo, M::Edit, false, kAny, false, {}, OperationMarks::UndoStep, {}, UndoStep<Undo>},
        {"redo", kRedo, M::Edit, false, kAny, false, {}, OperationMarks::UndoStep, {}, UndoStep<Redo>},
        {"set-zero", kSetZero, M::Edit, kSeparator, kPhysical, false, {}, kProject, {}, Plain<SetZero>},
        {"invert", kInvert, M::Edit, false, kPhysical, false, {}, kProject, {}, Plain<InvertRange>},
        {"backward", kBackward, M::Edit, false, kPhysical, false, {}, kProject, {}, Plain<BackwardRange>},
        {"amplitude-half",
         kHalfAmplitude,
         M::Edit,
         false,
         kPhysical,
         false,
         {},
         kProject,
         {},
         Plain<Amplitude<AmplitudeChange::Half>>},
        {"amplitude-double",
         kDoubleAmplitude,
         M::Edit,
         false,
         kPhysical,
         false,
         {},
         kProject,
         {},
         Plain<Amplitude<AmplitudeChange::Double>>},
        {"normalize",
         kNormalize,
         M::Edit,
         kSeparator,
         kPhysical,
         kRange,
         {},
         kProject,
         {"NormFaktor"},
         WithSettings<NormalizeParams, NormalizeParamsFromSettings, NormalizeRange>},
        {"loudness",
         kNormalize,
         M::Edit,
         false,
         kPhysical,
         kRange,
         "TARGET[,peak=CEILING]",
         kProject,
         {},
         Loudness,
         true},
        {"fade",
         kFade,
         M::Edit,
         false,
         kPhysical,
         kRange,
         {},
         kProject,
         {"FadeStartFaktor", "FadeEndFaktor"},
         WithSettings<FadeParams, FadeParamsFromSettings, FadeRange>},
        {"build-loop", kBuildLoop, M::Edit, false, kPhysical, false, {}, kProject, {}, Plain<BuildLoopWithClip>},
        {"echo",
         kEcho,
         M::Edit,
         kSeparator,
         kPhysical,
         false,
         {},
         kProject,
         {"EchoDelay", "EchoDecay"},
         WithSettings<EchoParams, EchoParamsFromSettings, Echo>},
        {"reverb",
         kReverb,
         M::Edit,
         false,
         kPhysical,
         false,
         {},
         kProject,
         {"HallRaum", "HallDecay", "HallAnteil"},
         WithSettings<ReverbParams, ReverbParamsFromSettings, Reverb>},
        {"filter",
         kFilter,
         M::Edit,
         false,
         kPhysical,
         kRange,
         {},
         kProject,
         {"PassSelect", "LowPassCenter", "HighPassCenter", "BandPassCenter", "BandPassWidth"},
         WithSettings<FilterParams, FilterParamsFromSettings, Filter>},
        {"plugin", kPluginEffects, M::Edit, false, kPhysical, kRange, "URI[,SYMBOL=VALUE...]", kProject, {}, Plugin},
        {"resample",
         kResample,
         M::Edit,
         kSeparator,
         kPhysical,
         false,
         {},
         kProject,
         {"ResaFaktor", "ResaAlgorithmus", "ResaDelta"},
         WithSettings<ResampleParams, ResampleParamsFromSettings, Resample>},
        {"samples-double",
         kDoubleSampleData,
         M::Edit,
         false,
         kPhysical,
         false,
         {},
         kProject,
         {},
         Plain<DoubleSampleData>},
        {"samples-half", kHalveSampleData, M::Edit, false, kPhysical, false, {}, kProject, {}, Plain<HalveSampleData>},
        {"resolution", kChangeResolution, M::Edit, false, kPhysical, false, "BITS", kProject, {}, ChangeBits},

        {"start-to-next-zero",
         kRangeStartToNextZero,
         M::Range,
         false,
         kAny,
         false,
         {},
         OperationMarks::Range,
         {},
         MoveBorder<ZeroCrossingMove::StartToNext>},
        {"end-to-next-zero",
         kRangeEndToNextZero,
         M::Range,
         false,
         kAny,
         false,
         {},
         OperationMarks::Range,
         {},
         MoveBorder<ZeroCrossingMove::EndToNext>},
        {"start-to-previous-zero",
         kRangeStartToPreviousZero,
         M::Range,
         false,
         kAny,
         false,
         {},
         OperationMarks::Range,
         {},
         MoveBorder<ZeroCrossingMove::StartToPrevious>},
        {"end-to-previous-zero",
         kRangeEndToPreviousZero,
         M::Range,
         false,
         kAny,
         false,
         {},
         OperationMarks::Range,
         {},
         MoveBorder<ZeroCrossingMove::EndToPrevious>},

        {"mono", kMono, M::Special, false, kAny, false, {}, kProject, {}, Plain<MakeMono>},
        {"stereo", kStereo, M::Special, false, kAny, false, {}, kProject, {}, Plain<MakeStereo>},
    };
}

} // namespace

std::span<const Operation> Operations()
{
    // A function-local static, built once on first use. Its initialization is thread-safe under
    // C++ rules, and every span returned refers to this one vector for the rest of the program.
    static const std::vector<Operation> operations = MakeOperations();
    return operations;
}

const Operation* FindOperation(std::string_view name)
{
    const auto rows = Operations();
    // The projection compares each row's name field; a name that is not in the table gives null.
    const auto it = std::ranges::find(rows, name, &Operation::name);
    return it == rows.end() ? nullptr : &*it;
}

const Operation* FindOperationByCommand(int command)
{
    const auto rows = Operations();
    // The first row with that command wins. kNormalize appears on both the normalize and loudness
    // rows, so this returns the normalize row, which comes first.
    const auto it = std::ranges::find(rows, command, &Operation::command);
    return it == rows.end() ? nullptr : &*it;
}

} // namespace twr
