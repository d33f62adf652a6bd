/*
 * Turns sample positions into text in samples, milliseconds, SMPTE or bars, and reads such text
 * back into samples. Formatting runs from TimeFormatOf, which gathers the project's rate, bar
 * definition and the SMPTE frame rate, through FormatPosition, which picks the unit, to a Format
 * function that adds the sign and a text helper that works in whole milliseconds. Parsing runs
 * from ParsePosition to one reader per unit; each reduces the text to digits or ':' fields,
 * computes frames as a double and saturates it into SampleIndex. The program-wide frame rate in
 * gSettings is read by ProgramFrameRate and written by the first form of ApplyUnitChoice.
 */
#include "project/TimeUnits.h"

#include "core/AppSettings.h"
#include "core/Text.h"
#include "project/Project.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace twr {

namespace {

// The divisions by 60000 of the bar arithmetic are multiplications by this
// constant, so results match the positions written into saved projects.
constexpr double kPerMinuteMs = 1.0 / 60000.0;

std::string Printf(const char* format, long a, long b, long c)
{
    // snprintf truncates to 63 characters; callers pass formats with exactly three long
    // conversions.
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string WithSign(std::int32_t value, std::string (*format)(std::int64_t, const TimeFormat&),
                     const TimeFormat& timeFormat)
{
    // Positions are never negative in use; a negative difference is written
    // as the magnitude with a minus sign rather than with signed groups.
    const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    // The magnitude is widened to 64 bits before negation, so the most negative 32-bit value does
    // not overflow.
    std::string text = format(magnitude, timeFormat);
    return value < 0 ? "-" + text : text;
}

std::int64_t MsOf(std::int64_t frames, const TimeFormat& format)
{
    if (format.sampleRate <= 0)
        return 0;
    // Truncates toward zero; a rate of 0 or less gives 0. Example: 66150 frames at 44100 Hz give
    // 1500 ms.
    return static_cast<std::int64_t>(static_cast<double>(frames) * 1000.0 / format.sampleRate);
}

std::string SamplesText(std::int64_t frames, const TimeFormat&)
{
    return GroupDigits(frames);
}

std::string MillisecondsText(std::int64_t frames, const TimeFormat& format)
{
    return GroupDigits(MsOf(frames, format)) + " ms";
}

std::string SmpteText(std::int64_t frames, const TimeFormat& format)
{
    const std::int64_t ms = MsOf(frames, format);
    const std::int64_t seconds = ms / 1000;
    // Frames come from the millisecond remainder: 1500 ms at 25 fps gives second 1 and frame 25 *
    // 500 / 1000 = 12, "00:01:12". Minutes do not wrap into hours, and %02ld is only a minimum
    // width.
    const std::int64_t frame = format.smpteFrameRate * (ms % 1000) / 1000;
    return Printf("%02ld:%02ld:%02ld", static_cast<long>(seconds / 60), static_cast<long>(seconds % 60),
                  static_cast<long>(frame));
}

std::string BarsText(std::int64_t frames, const TimeFormat& format)
{
    const std::int64_t ms = MsOf(frames, format);
    // Zero or negative format fields fall back to 4 beats, 120 bpm, 96 pulses and a beat unit of
    // 4.
    const double n = format.beatsPerBar > 0 ? format.beatsPerBar : 4;
    const double t = format.tempo > 0.0 ? format.tempo : 120.0;
    const std::int64_t p = format.pulsesPerQuarter > 0 ? format.pulsesPerQuarter : 96;
    const std::int64_t d = format.beatUnit > 0 ? format.beatUnit : 4;
    const auto bar = static_cast<std::int64_t>(static_cast<double>(ms) / n * t * kPerMinuteMs);
    const auto barStart = static_cast<std::int64_t>(static_cast<double>(bar) / t * n * 60000.0);
    const auto ticks =
        static_cast<std::int64_t>(static_cast<double>(p) * t * static_cast<double>(ms - barStart) * kPerMinuteMs);
    // Example at 44100 Hz, 4/4, 120 bpm, 96 ppq: 3000 ms gives bar 1 starting at 2000 ms, 192
    // ticks, beat (192 * 4 / 96) / 4 = 2 and tick 0, "001:02:000". With d = 8 the same ticks count
    // as 4 beats.
    const std::int64_t beat = ((ticks * d) / p) / 4;
    const std::int64_t tick = ticks - (beat * p * 4) / d;
    return Printf("%03ld:%02ld:%03ld", static_cast<long>(bar), static_cast<long>(beat), static_cast<long>(tick));
}

SampleIndex Saturate(double frames)
{
    constexpr double kMax = std::numeric_limits<SampleIndex>::max();
    constexpr double kMin = std::numeric_limits<SampleIndex>::min();
    // A NaN is unequal to itself and gives 0; infinities clamp to the ends of the range.
    if (!(frames == frames))
        return 0;
    return static_cast<SampleIndex>(std::clamp(std::trunc(frames), kMin, kMax));
}

// Every decimal digit of the text in order; saturates instead of wrapping.
std::int64_t DigitsOf(std::string_view text)
{
    // The cap at 2^40 keeps value * 10 from overflowing 64 bits.
    constexpr std::int64_t kLimit = std::int64_t{1} << 40;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            value = std::min(kLimit, value * 10 + (c - '0'));
    }
    return value;
}

// Splits at ':' into fields, the rightmost first.
std::vector<std::string_view> FieldsFromRight(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t end = text.size();
    while (true) {
        // Example: "1:2:3" gives "3", "2", "1"; ":5" gives "5" then an empty field; empty text
        // gives one empty field, so fields[0] always exists.
        const std::size_t colon = text.rfind(':', end == 0 ? std::string_view::npos : end - 1);
        if (end == 0 || colon == std::string_view::npos) {
            fields.push_back(text.substr(0, end));
            break;
        }
        fields.push_back(text.substr(colon + 1, end - colon - 1));
        end = colon;
    }
    return fields;
}

// A field read like a dialog number (leading blanks and a sign allowed,
// reading stops at the first other character), held to the 16-bit range.
std::int32_t Field16(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    // Capping at 100000 before the sign keeps the 32-bit value from overflowing; "  -40000x" gives
    // -32768 after the clamp.
    std::int32_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min(100000, value * 10 + (field[i] - '0'));
    value = negative ? -value : value;
    return std::clamp(value, static_cast<std::int32_t>(std::numeric_limits<std::int16_t>::min()),
                      static_cast<std::int32_t>(std::numeric_limits<std::int16_t>::max()));
}

} // namespace

std::int32_t ProgramFrameRate()
{
    // A setting of 0 or less means unset and gives 25.
    return gSettings.smpteFrameRate > 0 ? gSettings.smpteFrameRate : kDefaultSmpteFrameRate;
}

TimeFormat TimeFormatOf(const Project* project, std::int32_t smpteFrameRate)
{
    TimeFormat format;
    // The sentinel kSettingsFrameRate is replaced by the program-wide rate; without a project the
    // other fields keep the TimeFormat defaults.
    format.smpteFrameRate = smpteFrameRate == kSettingsFrameRate ? ProgramFrameRate() : smpteFrameRate;
    if (!project)
        return format;
    format.unit = project->timeUnit;
    format.sampleRate = project->sampleRate;
    format.beatsPerBar = project->beatsPerBar;
    format.beatUnit = project->beatUnit;
    format.tempo = project->tempo;
    format.pulsesPerQuarter = project->pulsesPerQuarter;
    return format;
}

std::string FormatSamples(std::int32_t value)
{
    return WithSign(value, SamplesText, TimeFormat{});
}

std::string FormatMilliseconds(const TimeFormat& format, std::int32_t value)
{
    return WithSign(value, MillisecondsText, format);
}

std::string FormatSmpte(const TimeFormat& format, std::int32_t value)
{
    return WithSign(value, SmpteText, format);
}

std::string FormatBars(const TimeFormat& format, std::int32_t value)
{
    return WithSign(value, BarsText, format);
}

std::string FormatPosition(const TimeFormat& format, std::int32_t value)
{
    // Any unit value other than the three named gives samples.
    switch (format.unit) {
    case kUnitMilliseconds:
        return FormatMilliseconds(format, value);
    case kUnitSmpte:
        return FormatSmpte(format, value);
    case kUnitBars:
        return FormatBars(format, value);
    default:
        return FormatSamples(value);
    }
}

std::string FormatPosition(const Project* project, std::int32_t value, std::int32_t smpteFrameRate)
{
    return FormatPosition(TimeFormatOf(project, smpteFrameRate), value);
}

SampleIndex ParseSamples(std::string_view text)
{
    return Saturate(static_cast<double>(DigitsOf(text)));
}

SampleIndex ParseMilliseconds(std::string_view text, std::int32_t sampleRate)
{
    // Example: "1500" at 44100 Hz gives 66150 frames.
    return Saturate(0.001 * (static_cast<double>(sampleRate) * static_cast<double>(DigitsOf(text))));
}

SampleIndex ParseSmpte(std::string_view text, std::int32_t sampleRate, std::int32_t smpteFrameRate)
{
    // Checked before any field is read, so "1:2a" gives 0 rather than a partial value.
    for (const char c : text) {
        if (c != ':' && (c < '0' || c > '9'))
            return 0;
    }
    const std::int64_t scales[] = {0, 1000, 60000, 3600000};
    const std::int64_t rate = smpteFrameRate > 0 ? smpteFrameRate : kDefaultSmpteFrameRate;
    const std::vector<std::string_view> fields = FieldsFromRight(text);
    std::int64_t ms = 0;
    // Fields from the right are frames, seconds, minutes and hours; fields beyond the fourth are
    // ignored, and scales[0] is unused because frames go through the frame rate with integer
    // division. Example: "1:12" at 25 fps gives 480 + 1000 ms, 65268 frames at 44100 Hz.
    for (std::size_t i = 0; i < fields.size() && i < 4; ++i) {
        const std::int64_t n = DigitsOf(fields[i]);
        ms += i == 0 ? (n * 1000) / rate : n * scales[i];
    }
    return Saturate(static_cast<double>(sampleRate) * static_cast<double>(ms) * 0.001);
}

SampleIndex ParseBars(std::string_view text, const TimeFormat& format)
{
    const std::vector<std::string_view> fields = FieldsFromRight(text);
    const double pulses = Field16(fields[0]);
    const double beats = fields.size() > 1 ? Field16(fields[1]) : 0;
    const double bars = fields.size() > 2 ? Field16(fields[2]) : 0;
    const double t = format.tempo > 0.0 ? format.tempo : 120.0;
    const double q = format.pulsesPerQuarter > 0 ? format.pulsesPerQuarter : 96;
    // beatsPerBar has no fallback here, unlike BarsText, so a bar count multiplies by whatever the
    // format holds.
    const double n = format.beatsPerBar;
    // A beat is one minute divided by the tempo. Example: "1:2:0" at 120 bpm in 4/4 gives 2000 +
    // 1000 ms, 132300 frames at 44100 Hz, the position BarsText writes as "001:02:000".
    const double ms = pulses / (q * t) * 60000.0 + beats / t * 60000.0 + n / t * bars * 60000.0;
    return Saturate(static_cast<double>(format.sampleRate) * ms * 0.001);
}

SampleIndex ParsePosition(std::string_view text, std::int32_t unit, const TimeFormat& format)
{
    switch (unit) {
    case kUnitMilliseconds:
        return ParseMilliseconds(text, format.sampleRate);
    case kUnitSmpte:
        return ParseSmpte(text, format.sampleRate, format.smpteFrameRate);
    case kUnitBars:
        return ParseBars(text, format);
    default:
        return ParseSamples(text);
    }
}

void ApplyUnitChoice(Project* project, UnitChoice choice, std::int32_t& smpteFrameRate)
{
    // Without a project the frame rate is left untouched as well.
    if (!project)
        return;
    switch (choice) {
    case UnitChoice::Samples:
        project->timeUnit = kUnitSamples;
        break;
    case UnitChoice::Milliseconds:
        project->timeUnit = kUnitMilliseconds;
        break;
    case UnitChoice::Smpte24:
        project->timeUnit = kUnitSmpte;
        // Only the SMPTE choices write the frame rate; the others leave it as it was.
        smpteFrameRate = 24;
        break;
    case UnitChoice::Smpte25:
        project->timeUnit = kUnitSmpte;
        smpteFrameRate = 25;
        break;
    case UnitChoice::Smpte30:
        project->timeUnit = kUnitSmpte;
        smpteFrameRate = 30;
        break;
    case UnitChoice::Beats:
        project->timeUnit = kUnitBars;
        break;
    }
}

void ApplyUnitChoice(Project* project, UnitChoice choice)
{
    // Writes straight into gSettings.smpteFrameRate, so every later use of kSettingsFrameRate sees
    // the new rate.
    ApplyUnitChoice(project, choice, gSettings.smpteFrameRate);
}

UnitChoice CurrentUnitChoice(const Project* project, std::int32_t smpteFrameRate)
{
    if (smpteFrameRate == kSettingsFrameRate)
        smpteFrameRate = ProgramFrameRate();
    // Without a project the unit counts as samples.
    const std::int32_t unit = project ? project->timeUnit : kUnitSamples;
    if (unit == kUnitMilliseconds)
        return UnitChoice::Milliseconds;
    if (unit == kUnitBars)
        return UnitChoice::Beats;
    if (unit != kUnitSmpte)
        return UnitChoice::Samples;
    if (smpteFrameRate == 24)
        return UnitChoice::Smpte24;
    // Any rate other than 24 or 30 shows as the 25 fps entry.
    return smpteFrameRate == 30 ? UnitChoice::Smpte30 : UnitChoice::Smpte25;
}

} // namespace twr
