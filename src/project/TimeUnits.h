#pragma once

#include "core/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace twr {

struct Project;

// Positions and lengths written in a project's unit of measurement, the
// conversions between units, and the text-to-frames readers of the Range
// Editor and Crossfade dialogs. Pure functions; any thread.

inline constexpr std::int32_t kDefaultSmpteFrameRate = 25;
// Passed as a frame rate: use the program-wide setting (gSettings).
inline constexpr std::int32_t kSettingsFrameRate = 0;

// The program-wide SMPTE frame rate (24, 25 or 30; 25 while unset).
std::int32_t ProgramFrameRate();

// Everything needed to turn a frame count into text of one unit.
struct TimeFormat {
    std::int32_t unit = 1;                                // kUnitSamples, kUnitMilliseconds, kUnitSmpte, kUnitBars
    std::int32_t sampleRate = 44100;                      // Hz
    std::int32_t smpteFrameRate = kDefaultSmpteFrameRate; // 24, 25 or 30
    std::int32_t beatsPerBar = 4;                         // bar numerator
    std::int32_t beatUnit = 4;                            // bar denominator
    double tempo = 120.0;                                 // beats per minute
    std::int32_t pulsesPerQuarter = 96;
};

// The project's unit, rate and bar definition with the SMPTE frame rate
// (kSettingsFrameRate: the program-wide one).
TimeFormat TimeFormatOf(const Project* project, std::int32_t smpteFrameRate = kSettingsFrameRate);

// value in the format's unit: "1.234.567" (samples), "83.456 ms",
// "01:00:12" (minutes:seconds:frames), "002:00:000" (bar:beat:tick from 0).
std::string FormatPosition(const TimeFormat& format, std::int32_t value);
std::string FormatPosition(const Project* project, std::int32_t value,
                           std::int32_t smpteFrameRate = kSettingsFrameRate);

// One value written in one given unit, whatever the project's unit is (the
// Range Editor shows all four side by side).
std::string FormatSamples(std::int32_t value);
std::string FormatMilliseconds(const TimeFormat& format, std::int32_t value);
std::string FormatSmpte(const TimeFormat& format, std::int32_t value);
std::string FormatBars(const TimeFormat& format, std::int32_t value);

// Text -> frames. Samples: every decimal digit of the text in order, other
// characters ignored. Milliseconds: the same digits as ms. SMPTE: fields
// "[[[hours:]minutes:]seconds:]frames" read from the right; any character
// other than a digit or ':' gives 0. Bars: "[[bars:]beats:]pulses" from the
// right, bars and beats counted from 0. Results saturate at the 32-bit range.
SampleIndex ParseSamples(std::string_view text);
SampleIndex ParseMilliseconds(std::string_view text, std::int32_t sampleRate);
SampleIndex ParseSmpte(std::string_view text, std::int32_t sampleRate, std::int32_t smpteFrameRate);
SampleIndex ParseBars(std::string_view text, const TimeFormat& format);
// Reads text in the given unit (kUnit...), as the field of that unit would.
SampleIndex ParsePosition(std::string_view text, std::int32_t unit, const TimeFormat& format);

// Units of measurement menu.
enum class UnitChoice { Samples, Milliseconds, Smpte24, Smpte25, Smpte30, Beats };
// Sets the project's unit; the SMPTE choices also set the frame rate (the
// program-wide one in the first form). The caller then rewrites the status
// line and, with the grid shown, redraws the project.
void ApplyUnitChoice(Project* project, UnitChoice choice);
void ApplyUnitChoice(Project* project, UnitChoice choice, std::int32_t& smpteFrameRate);
// The menu entry that shows as checked for the project's unit and frame rate.
UnitChoice CurrentUnitChoice(const Project* project, std::int32_t smpteFrameRate = kSettingsFrameRate);

} // namespace twr
