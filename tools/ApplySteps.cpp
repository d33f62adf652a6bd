/*
 * Turns the words of twrtool apply into steps and runs them. ParseStep handles range= before any
 * table lookup, giving a step with no operation. For other words it splits at the first '=', finds
 * the name in the operation table and hands any value to a parser for that operation.
 * ParsePluginStep checks a plugin= word's URI and control values against the installed plug-in
 * before keeping the step. RunStep turns a step with no operation into a marked range, and runs
 * every other step through its operation's run with the parsed arguments.
 */
#include "ApplySteps.h"

#include "core/ShowMessage.h"
#include "dsp/Loudness.h"
#include "dsp/Lv2Host.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"

#include <charconv>

using namespace twr;

namespace {

// A whole decimal number that fits 32 bits, the whole text and nothing else.
std::optional<std::int32_t> ParseNumber(std::string_view text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts a leading '-' but not '+', so "-5" parses and "+5" does not; stop != end
    // refuses trailing text such as "12x", and a number beyond 32 bits fails with
    // result_out_of_range.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A decimal number (an optional sign, digits, an optional fraction), the
// whole text.
std::optional<double> ParseDecimal(std::string_view text)
{
    // from_chars refuses a leading '+', so it is dropped here and "+3.5" reads as 3.5.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    // The fixed format allows no exponent: "1e3" stops at 'e' and is refused by stop != end.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// "TARGET" or "TARGET,peak=CEILING": LUFS from -70 to 0, dBTP from -70 to 0.
std::optional<Step> ParseLoudness(const Operation* operation, std::string_view values)
{
    constexpr std::string_view kPeak = ",peak=";
    Step step{operation, 0, 0, {}};
    step.args.truePeakCeiling = kDefaultTruePeakCeiling;
    // Without a comma the ceiling keeps its default. "-14,peak=-1.5" gives target -14 and ceiling
    // -1.5.
    const std::size_t comma = values.find(',');
    if (comma != std::string_view::npos) {
        // The tail from the comma on must begin with exactly ",peak="; everything after it must be
        // one decimal.
        if (!values.substr(comma).starts_with(kPeak))
            return std::nullopt;
        const auto ceiling = ParseDecimal(values.substr(comma + kPeak.size()));
        if (!ceiling || *ceiling < -70.0 || *ceiling > 0.0)
            return std::nullopt;
        step.args.truePeakCeiling = *ceiling;
        values = values.substr(0, comma);
    }
    const auto target = ParseDecimal(values);
    if (!target || *target < -70.0 || *target > 0.0)
        return std::nullopt;
    step.args.loudnessTarget = *target;
    return step;
}

std::optional<Step> ParseRange(std::string_view values)
{
    const std::size_t colon = values.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto start = ParseNumber(values.substr(0, colon));
    const auto end = ParseNumber(values.substr(colon + 1));
    // An end equal to the start is allowed. The end is checked against the project's length only
    // in MarkRange, when the project is known.
    if (!start || !end || *start < 0 || *end < *start)
        return std::nullopt;
    // A null operation is what tells RunStep that this step marks a range.
    return Step{nullptr, *start, *end, {}};
}

std::optional<Step> ParseResolution(const Operation* operation, std::string_view value)
{
    const auto bits = ParseNumber(value);
    if (!bits || *bits < 1 || *bits > 16)
        return std::nullopt;
    Step step{operation, 0, 0, {}};
    step.args.bits = *bits;
    return step;
}

// Marks [start, end) over the first track's whole amplitude, as a range
// dragged across the full height of a section.
bool MarkRange(Project* project, std::int32_t start, std::int32_t end)
{
    // ParseRange already ensured 0 <= start <= end, so only the end needs this check: with 1000
    // samples, 900:1000 passes and 900:1001 is refused.
    if (end > project->length) {
        ShowMessageF("Range %d:%d ends beyond the project's %d samples", start, end, project->length);
        return false;
    }
    const AmplitudeLimits limits = FirstTrackAmplitude(project);
    SetRange(project, NormalisedRange(project, {start, end, limits.upper, limits.lower}));
    return true;
}

} // namespace

std::optional<Step> ParseStep(std::string_view word)
{
    constexpr std::string_view kRange = "range=";
    if (word.starts_with(kRange))
        return ParseRange(word.substr(kRange.size()));
    const std::size_t equals = word.find('=');
    const Operation* operation = FindOperation(word.substr(0, equals));
    // A word must carry '=' exactly when its table row has a value form: "fade" passes, "fade=3"
    // and a bare "resolution" are refused. With no '=', substr(0, npos) is the whole word.
    if (!operation || operation->value.empty() != (equals == std::string_view::npos))
        return std::nullopt;
    if (operation->value.empty())
        return Step{operation, 0, 0, {}};
    // plugin= has a parser of its own that says what is wrong.
    if (operation->name == "resolution")
        return ParseResolution(operation, word.substr(equals + 1));
    if (operation->name == "loudness")
        return ParseLoudness(operation, word.substr(equals + 1));
    // Any other row with a value, plugin among them, gives nothing here.
    return std::nullopt;
}

StepResult RunStep(Project* project, const Step& step)
{
    if (!step.operation)
        return {MarkRange(project, step.first, step.second), project, {}};
    // A step needing a physical project ends here, reporting no change, when RequirePhysical
    // refuses the project.
    if (step.operation->projects == OperationProjects::Physical && !RequirePhysical(project))
        return {false, project, {}};
    return step.operation->run(project, step.args);
}

std::optional<Step> ParsePluginStep(std::string_view word, std::string& error)
{
    constexpr std::string_view kPlugin = "plugin=";
    // Expects a word that starts with "plugin=", because the prefix is skipped without a check.
    Step step{FindOperation("plugin"), 0, 0, {}};
    std::string_view rest = word.substr(kPlugin.size());
    const std::size_t comma = rest.find(',');
    // With no comma, substr(0, npos) takes the whole rest as the URI.
    step.args.plugin.uri = std::string(rest.substr(0, comma));
    const PluginDescription* description = FindPlugin(step.args.plugin.uri);
    if (!description) {
        error = "the LV2 plug-in \"" + step.args.plugin.uri + "\" is not installed";
        return std::nullopt;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!rest.empty()) {
        const std::size_t next = rest.find(',');
        const std::string_view item = rest.substr(0, next);
        // An empty item between two commas has no '=' and is reported as malformed.
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const std::size_t equals = item.find('=');
        float value = 0.0F;
        const char* end = item.data() + item.size();
        // A missing '=' is turned into a parse failure so that one message covers it. equals == 0
        // refuses an empty symbol. "gain=0.5" adds ("gain", 0.5).
        const auto [stop, failure] = equals == std::string_view::npos
                                         ? std::from_chars_result{item.data(), std::errc::invalid_argument}
                                         : std::from_chars(item.data() + equals + 1, end, value);
        if (equals == 0 || failure != std::errc() || stop != end) {
            error = "malformed control setting \"" + std::string(item) + "\" (SYMBOL=VALUE)";
            return std::nullopt;
        }
        step.args.plugin.values.emplace_back(std::string(item.substr(0, equals)), value);
    }
    if (!ResolveControls(*description, step.args.plugin, 0, &error))
        return std::nullopt;
    return step;
}

std::string StepNames()
{
    // range= is not a row of the operation table, so it is listed first by hand. Each row with a
    // value form V then adds "name=V".
    std::string names = "range=S:E";
    for (const Operation& operation : Operations()) {
        names += ", ";
        names += operation.name;
        if (!operation.value.empty()) {
            names += '=';
            names += operation.value;
        }
    }
    return names;
}
