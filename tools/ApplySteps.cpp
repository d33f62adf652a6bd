#include "ApplySteps.h"

#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dsp/Crossfade.h"
#include "dsp/Echo.h"
#include "dsp/Fade.h"
#include "dsp/Filters.h"
#include "dsp/Loudness.h"
#include "dsp/Lv2Host.h"
#include "dsp/Resample.h"
#include "dsp/Reverb.h"
#include "dsp/SampleOps.h"
#include "dsp/ZeroCrossing.h"
#include "edit/ClipEdit.h"
#include "edit/ObjectCrossfade.h"
#include "edit/Resolution.h"
#include "edit/SampleMix.h"
#include "edit/TrackCount.h"
#include "edit/Undo.h"
#include "edit/VirtualUndo.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"

#include <algorithm>
#include <array>
#include <charconv>

using namespace twr;

namespace {

struct NamedStep {
    std::string_view name;
    StepKind kind;
};

constexpr std::array kSteps{
    NamedStep{"set-zero", StepKind::SetZero},
    NamedStep{"amplitude-double", StepKind::AmplitudeDouble},
    NamedStep{"amplitude-half", StepKind::AmplitudeHalf},
    NamedStep{"invert", StepKind::Invert},
    NamedStep{"backward", StepKind::Backward},
    NamedStep{"samples-double", StepKind::SamplesDouble},
    NamedStep{"samples-half", StepKind::SamplesHalf},
    NamedStep{"start-to-next-zero", StepKind::StartToNextZero},
    NamedStep{"end-to-next-zero", StepKind::EndToNextZero},
    NamedStep{"start-to-previous-zero", StepKind::StartToPreviousZero},
    NamedStep{"end-to-previous-zero", StepKind::EndToPreviousZero},
    NamedStep{"fade", StepKind::Fade},
    NamedStep{"normalize", StepKind::Normalize},
    NamedStep{"copy", StepKind::Copy},
    NamedStep{"cut", StepKind::Cut},
    NamedStep{"delete", StepKind::Delete},
    NamedStep{"extract", StepKind::Extract},
    NamedStep{"insert", StepKind::Insert},
    NamedStep{"insert-workspace", StepKind::InsertWorkspace},
    NamedStep{"overwrite", StepKind::Overwrite},
    NamedStep{"mix", StepKind::Mix},
    NamedStep{"crossfade", StepKind::Crossfade},
    NamedStep{"build-loop", StepKind::BuildLoop},
    NamedStep{"mono", StepKind::Mono},
    NamedStep{"stereo", StepKind::Stereo},
    NamedStep{"undo", StepKind::Undo},
    NamedStep{"redo", StepKind::Redo},
    NamedStep{"echo", StepKind::Echo},
    NamedStep{"reverb", StepKind::Reverb},
    NamedStep{"filter", StepKind::Filter},
    NamedStep{"resample", StepKind::Resample},
};

// A whole decimal number that fits 32 bits, the whole text and nothing else.
std::optional<std::int32_t> ParseNumber(std::string_view text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A decimal number (an optional sign, digits, an optional fraction), the
// whole text.
std::optional<double> ParseDecimal(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// "TARGET" or "TARGET,peak=CEILING": LUFS from -70 to 0, dBTP from -70 to 0.
std::optional<Step> ParseLoudness(std::string_view values)
{
    constexpr std::string_view kPeak = ",peak=";
    Step step{StepKind::Loudness};
    step.ceiling = kDefaultTruePeakCeiling;
    const std::size_t comma = values.find(',');
    if (comma != std::string_view::npos) {
        if (!values.substr(comma).starts_with(kPeak))
            return std::nullopt;
        const auto ceiling = ParseDecimal(values.substr(comma + kPeak.size()));
        if (!ceiling || *ceiling < -70.0 || *ceiling > 0.0)
            return std::nullopt;
        step.ceiling = *ceiling;
        values = values.substr(0, comma);
    }
    const auto target = ParseDecimal(values);
    if (!target || *target < -70.0 || *target > 0.0)
        return std::nullopt;
    step.target = *target;
    return step;
}

std::optional<Step> ParseRange(std::string_view values)
{
    const std::size_t colon = values.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto start = ParseNumber(values.substr(0, colon));
    const auto end = ParseNumber(values.substr(colon + 1));
    if (!start || !end || *start < 0 || *end < *start)
        return std::nullopt;
    return Step{StepKind::Range, *start, *end};
}

std::optional<Step> ParseResolution(std::string_view value)
{
    const auto bits = ParseNumber(value);
    if (!bits || *bits < 1 || *bits > 16)
        return std::nullopt;
    return Step{StepKind::Resolution, *bits, 0};
}

// Marks [start, end) over the first track's whole amplitude, as a range
// dragged across the full height of a section.
bool MarkRange(Project* project, std::int32_t start, std::int32_t end)
{
    if (end > project->length) {
        ShowMessageF("Range %d:%d ends beyond the project's %d samples", start, end, project->length);
        return false;
    }
    const AmplitudeLimits limits = FirstTrackAmplitude(project);
    SetRange(project, NormalisedRange(project, {start, end, limits.upper, limits.lower}));
    return true;
}

bool Crossfade(Project* project)
{
    if (project->IsVirtual()) {
        if (CrossfadeObjects(project, std::max(0, gSettings.crossFadeLength)) != ObjectEdit::Changed)
            return false;
        SaveVirtualUndo(project);
        return true;
    }
    return CrossfadeWithClip(project, FindClip(0));
}

bool BuildLoopStep(Project* project)
{
    return BuildLoop(project, [](Project* p) { return ClipCopy(p) ? FindClip(0) : nullptr; });
}

StepResult ChangeBits(Project* project, std::int32_t bits)
{
    SampleInfo* first = GetTrack(project, 0);
    if (!first || first->bits == bits)
        return {false, project};
    Project* result = ChangeResolution(project, bits);
    return result ? StepResult{true, result} : StepResult{false, project};
}

bool MoveBorder(Project* project, ZeroCrossingMove move)
{
    return MoveToZeroCrossing(project, move).Changed();
}

// Physical projects exchange their state with the undo copy, which then
// carries the project's name and is what the user looks at.
StepResult UndoOrRedo(Project* project, bool (*command)(Project*))
{
    Project* copy = project->IsVirtual() ? project : FindUndoCopy();
    if (!command(project))
        return {false, project};
    return {true, copy ? copy : project};
}

// The commands that need a physical project and report a change.
bool RunPhysical(Project* project, StepKind kind)
{
    if (!RequirePhysical(project))
        return false;
    switch (kind) {
    case StepKind::SetZero:
        return SetZero(project);
    case StepKind::AmplitudeDouble:
        return ChangeAmplitude(project, AmplitudeChange::Double);
    case StepKind::AmplitudeHalf:
        return ChangeAmplitude(project, AmplitudeChange::Half);
    case StepKind::Invert:
        return InvertRange(project);
    case StepKind::Backward:
        return BackwardRange(project);
    case StepKind::SamplesDouble:
        return DoubleSampleData(project);
    case StepKind::SamplesHalf:
        return HalveSampleData(project);
    case StepKind::Fade:
        return FadeRange(project);
    case StepKind::Normalize:
        return NormalizeRange(project);
    case StepKind::Mix:
        return MixWithClip(project, FindClip(0));
    case StepKind::BuildLoop:
        return BuildLoopStep(project);
    case StepKind::Echo:
        return Echo(project);
    case StepKind::Reverb:
        return Reverb(project);
    case StepKind::Filter:
        return Filter(project);
    case StepKind::Resample:
        return Resample(project);
    default:
        return false;
    }
}

// The commands that take any project.
bool RunAnyKind(Project* project, const Step& step)
{
    switch (step.kind) {
    case StepKind::Range:
        return MarkRange(project, step.first, step.second);
    case StepKind::StartToNextZero:
        return MoveBorder(project, ZeroCrossingMove::StartToNext);
    case StepKind::EndToNextZero:
        return MoveBorder(project, ZeroCrossingMove::EndToNext);
    case StepKind::StartToPreviousZero:
        return MoveBorder(project, ZeroCrossingMove::StartToPrevious);
    case StepKind::EndToPreviousZero:
        return MoveBorder(project, ZeroCrossingMove::EndToPrevious);
    case StepKind::Copy:
        return ClipCopy(project);
    case StepKind::Cut:
        return ClipCut(project);
    case StepKind::Delete:
        return ClipDelete(project);
    case StepKind::Extract:
        return ClipExtract(project);
    case StepKind::Insert:
        return ClipInsert(project);
    case StepKind::InsertWorkspace:
        return ClipInsertWorkspace(project);
    case StepKind::Overwrite:
        return ClipOverwrite(project);
    case StepKind::Crossfade:
        return Crossfade(project);
    case StepKind::Mono:
        return MakeMono(project);
    case StepKind::Stereo:
        return MakeStereo(project);
    default:
        return false;
    }
}

} // namespace

std::optional<Step> ParseStep(std::string_view word)
{
    constexpr std::string_view kRange = "range=";
    constexpr std::string_view kResolution = "resolution=";
    constexpr std::string_view kLoudness = "loudness=";
    if (word.starts_with(kLoudness))
        return ParseLoudness(word.substr(kLoudness.size()));
    if (word.starts_with(kRange))
        return ParseRange(word.substr(kRange.size()));
    if (word.starts_with(kResolution))
        return ParseResolution(word.substr(kResolution.size()));
    for (const NamedStep& step : kSteps) {
        if (step.name == word)
            return Step{step.kind, 0, 0};
    }
    return std::nullopt;
}

StepResult RunStep(Project* project, const Step& step)
{
    switch (step.kind) {
    case StepKind::SetZero:
    case StepKind::AmplitudeDouble:
    case StepKind::AmplitudeHalf:
    case StepKind::Invert:
    case StepKind::Backward:
    case StepKind::SamplesDouble:
    case StepKind::SamplesHalf:
    case StepKind::Fade:
    case StepKind::Normalize:
    case StepKind::Mix:
    case StepKind::BuildLoop:
    case StepKind::Echo:
    case StepKind::Reverb:
    case StepKind::Filter:
    case StepKind::Resample:
        return {RunPhysical(project, step.kind), project};
    case StepKind::Plugin:
        return {ApplyPlugin(project, step.plugin), project};
    case StepKind::Resolution:
        if (!RequirePhysical(project))
            return {false, project};
        return ChangeBits(project, step.first);
    case StepKind::Loudness:
        if (!RequirePhysical(project))
            return {false, project};
        return {LoudnessNormalizeRange(project, step.target, step.ceiling), project};
    case StepKind::Undo:
        return UndoOrRedo(project, Undo);
    case StepKind::Redo:
        return UndoOrRedo(project, Redo);
    default:
        return {RunAnyKind(project, step), project};
    }
}

std::optional<Step> ParsePluginStep(std::string_view word, std::string& error)
{
    constexpr std::string_view kPlugin = "plugin=";
    Step step{StepKind::Plugin, 0, 0, {}};
    std::string_view rest = word.substr(kPlugin.size());
    const std::size_t comma = rest.find(',');
    step.plugin.uri = std::string(rest.substr(0, comma));
    const PluginDescription* description = FindPlugin(step.plugin.uri);
    if (!description) {
        error = "the LV2 plug-in \"" + step.plugin.uri + "\" is not installed";
        return std::nullopt;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!rest.empty()) {
        const std::size_t next = rest.find(',');
        const std::string_view item = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const std::size_t equals = item.find('=');
        float value = 0.0F;
        const char* end = item.data() + item.size();
        const auto [stop, failure] = equals == std::string_view::npos
                                         ? std::from_chars_result{item.data(), std::errc::invalid_argument}
                                         : std::from_chars(item.data() + equals + 1, end, value);
        if (equals == 0 || failure != std::errc() || stop != end) {
            error = "malformed control setting \"" + std::string(item) + "\" (SYMBOL=VALUE)";
            return std::nullopt;
        }
        step.plugin.values.emplace_back(std::string(item.substr(0, equals)), value);
    }
    if (!ResolveControls(*description, step.plugin, 0, &error))
        return std::nullopt;
    return step;
}

std::string StepNames()
{
    std::string names = "range=S:E";
    for (const NamedStep& step : kSteps) {
        names += ", ";
        names += step.name;
        if (step.kind == StepKind::Stereo)
            names += ", resolution=BITS";
        if (step.kind == StepKind::Normalize)
            names += ", loudness=LUFS[,peak=DBTP]";
    }
    names += ", plugin=URI[,SYMBOL=VALUE...]";
    return names;
}
