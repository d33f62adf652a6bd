/*
 * Maps each key of the settings file to its section, its written form and the AppSettings or
 * FontSettings field that holds it, and reads, formats, compares and assigns a field through such
 * an entry. Each entry holds its field as a pointer to member inside a variant. VisitField
 * resolves that pointer against whichever of the two records owns it, so GetSetting, FormatSetting
 * and AssignSetting share one dispatch. AssignSetting parses user text and checks it against the
 * entry's range or text rules. It writes the field only when every check passes; otherwise it
 * returns the refusal message and leaves the records untouched.
 */
#include "core/SettingKeys.h"

#include "core/PathLimits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace twr {

namespace {

// The bounds are held as 64-bit values so they compare directly with the 64-bit numbers that
// ParseWholeInteger returns.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

using A = AppSettings;
using F = FontSettings;

// Integer entries read an absent key as the field's current value and, unless told otherwise,
// accept 0..65535.
constexpr SettingKey Integer(std::string_view section, std::string_view key, SettingField field,
                             std::int64_t minimum = 0, std::int64_t maximum = 65535)
{
    return {section, key, SettingKind::Integer, field, {}, IntegerDefault::CurrentValue, minimum, maximum};
}

// Device entries differ from Integer ones only in section "Special" and in reading an absent key
// as 0 instead of the current value.
constexpr SettingKey Device(std::string_view key, SettingField field)
{
    return {"Special", key, SettingKind::Integer, field, {}, IntegerDefault::Zero, 0, 65535};
}

// Number entries carry the default text read when the key is absent, and by default accept the
// whole signed 32-bit range.
constexpr SettingKey Number(std::string_view section, std::string_view key, SettingField field,
                            std::string_view defaultText, std::int64_t minimum = kInt32Min,
                            std::int64_t maximum = kInt32Max)
{
    return {section, key, SettingKind::Number, field, defaultText, IntegerDefault::CurrentValue, minimum, maximum};
}

// Path entries keep the 0..0 range of SettingKey; AssignSetting never consults the range for text
// kinds.
constexpr SettingKey Path(std::string_view key, SettingField field, std::string_view defaultText)
{
    return {"Paths", key, SettingKind::Path, field, defaultText};
}

// Font integers read an absent key as 0, and their ranges are given per key.
constexpr SettingKey FontInteger(std::string_view key, SettingField field, std::int64_t minimum, std::int64_t maximum)
{
    return {"Font", key, SettingKind::FontInteger, field, {}, IntegerDefault::Zero, minimum, maximum};
}

const std::array kFontKeys{
    FontInteger("Height", &F::height, -32768, 32767),
    FontInteger("Weight", &F::weight, -32768, 32767),
    FontInteger("Italic", &F::italic, 0, 255),
    FontInteger("Underline", &F::underline, 0, 255),
    FontInteger("PitchAndFamily", &F::pitchAndFamily, 0, 255),
    SettingKey{"Font", "FaceName", SettingKind::FaceName, &F::faceName, "System"},
};

// The playback engine sizes its buffers from the buffer keys and has ten
// buffer headers, so those keys keep to the ranges of the setup dialog; the
// record rate index selects one of six rates.
const std::array kAppKeys{
    Integer("Factors", "FadeStartFaktor", &A::fadeStartFactor),
    Integer("Factors", "FadeEndFaktor", &A::fadeEndFactor),
    Integer("Factors", "MixStartFaktor", &A::mixStartFactor),
    Integer("Factors", "MixEndFaktor", &A::mixEndFactor),
    Integer("Factors", "NormFaktor", &A::normalizeFactor),
    SettingKey{"Factors", "ResaFaktor", SettingKind::Real, &A::resampleFactor, "1.0"},
    Integer("Factors", "ResaAlgorithmus", &A::resampleAlgorithm),
    Integer("Factors", "ResaDelta", &A::resampleDelta),
    Integer("Factors", "HallAnteil", &A::reverbAmount),
    Integer("Factors", "HallDecay", &A::reverbDecay),
    Integer("Factors", "HallRaum", &A::reverbRoom),
    Integer("Factors", "EchoDelay", &A::echoDelay),
    Integer("Factors", "EchoDecay", &A::echoDecay),
    Integer("Factors", "LowPassCenter", &A::lowPassFrequency),
    Integer("Factors", "HighPassCenter", &A::highPassFrequency),
    Integer("Factors", "BandPassCenter", &A::bandPassFrequency),
    Integer("Factors", "BandPassWidth", &A::bandPassWidth),
    Integer("Factors", "PassSelect", &A::filterSelection),
    Integer("Special", "ObjectDef1", &A::objectDrawMode1),
    Integer("Special", "ObjectDef2", &A::objectDrawMode2),
    Number("Factors", "CrossFadeLength", &A::crossFadeLength, "1000"),
    Number("Factors", "NormMode", &A::normalizeMode, "0", 0, 1),
    Number("Factors", "LoudnessTarget", &A::loudnessTarget, "-230", -700, 0),
    Number("Factors", "TruePeakCeiling", &A::truePeakCeiling, "-10", -700, 0),
    Number("Factors", "ExportType", &A::exportType, "0", 0, 10),
    Number("Factors", "ExportQuality", &A::exportQuality, "70", 0, 100),
    Number("Factors", "RamBuffer", &A::ramBuffer, "4096", 4096, 65536),
    Number("Factors", "TestBuffer", &A::hdBuffer, "4096", 4096, 262144),
    Number("Factors", "StudioBuffer", &A::vipBuffer, "8192", 4096, 262144),
    Number("Factors", "RecordBuffer", &A::recordBuffer, "8192", 4096, 262144),
    Number("Factors", "BufferNumber", &A::bufferNumber, "6", 2, 9),
    Number("Factors", "UndoLevels", &A::undoLevels, "10"),
    Number("Factors", "UndoFlags", &A::undoFlags, "0"),
    Number("Factors", "UndoSteps", &A::undoSteps, "1", 1, kMaxUndoSteps),
    Number("Factors", "UndoMemory", &A::undoMemory, "1024", 1, kMaxUndoMemory),
    Number("Factors", "Flags", &A::optionFlags, "8"),
    Number("Colors", "ForeGround", &A::foregroundColour, "0"),
    Number("Colors", "BackGround", &A::backgroundColour, " 12632256"),
    Number("Colors", "Grid", &A::gridColour, "0"),
    Integer("Factors", "Spurenzahl", &A::virtualTrackCount),
    Path("ImportDirectory", &A::importDirectory, "c:\\windows"),
    Path("HDDirectory", &A::hdDirectory, "c:\\hdp"),
    Path("RamDirectory", &A::ramDirectory, "c:\\rap"),
    Path("VipDirectory", &A::vipDirectory, "c:\\vip"),
    Path("RangeListDirectory", &A::rangeListDirectory, ""),
    Path("RecordProjectName", &A::recordProjectName, "RECORD.HDP"),
    Path("MidiProjectName", &A::midiProjectName, "*.mid"),
    Path("MidiDirectoryName", &A::midiDirectoryName, ""),
    Device("RecordDevice", &A::recordDevice),
    Device("PlayDevice", &A::playDevice),
    Device("MidiInDevice", &A::midiInDevice),
    Device("MidiOutDevice", &A::midiOutDevice),
    Integer("Record", "HD", &A::recordToHd),
    Integer("Record", "Samplingrate", &A::recordRateIndex, 0, 5),
    Integer("Record", "Mono", &A::recordMono),
    Integer("Record", "8Bit", &A::record8Bit),
};

// Copies up to the first zero byte, or the whole array if none, so a full unterminated field is
// never read past its end; e.g. a field holding "Arial" then zeros yields "Arial".
template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Recovers the record type from a pointer-to-member type, e.g. double AppSettings::* gives
// AppSettings.
template <class Member>
struct MemberOf;
template <class Field, class Record>
struct MemberOf<Field Record::*> {
    using Type = Record;
};

// Calls visit with the field of the key inside whichever record holds it.
template <class Settings, class Font, class Visitor>
decltype(auto) VisitField(const SettingKey& key, Settings& settings, Font& font, Visitor&& visit)
{
    // std::visit instantiates the lambda once per variant alternative, and the if constexpr picks
    // the matching record at compile time, so each member pointer is only ever applied to its own
    // record type.
    return std::visit(
        [&](auto member) -> decltype(auto) {
            if constexpr (std::is_same_v<typename MemberOf<decltype(member)>::Type, AppSettings>)
                return visit(settings.*member);
            else
                return visit(font.*member);
        },
        key.field);
}

// Twenty characters suffice for any 64-bit value, so the 32-byte buffer always holds the result.
std::string FormatInteger(std::int64_t value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// from_chars rejects a leading '+', so it is stripped first; the whole text must then be consumed,
// so "", "+", " 5", "12a" and out-of-range values all give nullopt.
std::optional<std::int64_t> ParseWholeInteger(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Same rules as ParseWholeInteger; from_chars ignores the locale and may accept "inf" or "nan",
// which AssignSetting refuses as not finite.
std::optional<double> ParseWholeReal(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Treats bytes below 0x20 and DEL as control characters; bytes of 0x80 and above pass because each
// char is compared as unsigned.
bool HasControlCharacter(std::string_view text)
{
    return std::ranges::any_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

std::span<const SettingKey> FontSettingKeys()
{
    return kFontKeys;
}

std::span<const SettingKey> AppSettingKeys()
{
    return kAppKeys;
}

// Searches the font entries before the application entries and returns the first case-insensitive
// match.
const SettingKey* FindSettingKey(std::string_view key)
{
    for (std::span<const SettingKey> table : {FontSettingKeys(), AppSettingKeys()}) {
        for (const SettingKey& entry : table) {
            if (EqualsIgnoringCase(entry.key, key))
                return &entry;
        }
    }
    return nullptr;
}

// Integral fields widen to int64, the floating field stays double, and character arrays become
// text up to their first zero.
SettingValue GetSetting(const SettingKey& key, const AppSettings& settings, const FontSettings& font)
{
    return VisitField(key, settings, font, [](const auto& field) -> SettingValue {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_array_v<Field>)
            return FieldText(field);
        else if constexpr (std::is_floating_point_v<Field>)
            return field;
        else
            return static_cast<std::int64_t>(field);
    });
}

std::string FormatSetting(const SettingKey& key, const AppSettings& settings, const FontSettings& font)
{
    const SettingValue value = GetSetting(key, settings, font);
    switch (key.kind) {
    // Example: 40000 keeps its low 16 bits, 0x9C40, which read as signed is -25536, so "-25536" is
    // written.
    case SettingKind::Integer:
    case SettingKind::FontInteger:
        // The file holds 16-bit integers; larger values keep their low 16 bits.
        return FormatInteger(static_cast<std::int16_t>(std::get<std::int64_t>(value) & 0xFFFF));
    // Number fields are written in full, without the 16-bit cut.
    case SettingKind::Number:
        return FormatInteger(std::get<std::int64_t>(value));
    case SettingKind::Real: {
        // Six decimals like "%lf", but always with a '.', whatever the locale.
        char buffer[400];
        // A fixed-format double can need over 300 digits, hence the large buffer; "1.000000" is
        // written only if the conversion fails, e.g. 1.5 gives "1.500000".
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value), std::chars_format::fixed, 6);
        return result.ec == std::errc() ? std::string(buffer, result.ptr) : "1.000000";
    }
    case SettingKind::Path:
    case SettingKind::FaceName:
        return std::get<std::string>(value);
    }
    // Reached only for a kind outside the listed enumerators.
    return {};
}

// Variants compare equal only with the same alternative and an equal value; the Real field uses
// exact double equality.
bool SettingDiffers(const SettingKey& key, const AppSettings& a, const FontSettings& fontA, const AppSettings& b,
                    const FontSettings& fontB)
{
    return GetSetting(key, a, fontA) != GetSetting(key, b, fontB);
}

std::optional<std::string> AssignSetting(const SettingKey& key, std::string_view text, AppSettings& settings,
                                         FontSettings& font)
{
    const std::string name(key.key);
    switch (key.kind) {
    case SettingKind::Integer:
    case SettingKind::Number:
    case SettingKind::FontInteger: {
        // All three integer kinds parse the same way and are checked against the entry's 64-bit
        // bounds before any narrowing.
        const auto number = ParseWholeInteger(text);
        if (!number)
            return name + " needs a whole decimal number, not \"" + std::string(text) + "\"";
        if (*number < key.minimum || *number > key.maximum)
            return name + " must lie between " + FormatInteger(key.minimum) + " and " + FormatInteger(key.maximum);
        // The visitor writes only integral fields, narrowing the checked value with static_cast to
        // the field's type.
        VisitField(key, settings, font, [&](auto& field) {
            using Field = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_integral_v<Field>)
                field = static_cast<Field>(*number);
        });
        return std::nullopt;
    }
    case SettingKind::Real: {
        // Zero, negative, infinite and unparsable texts all get the same message here.
        const auto number = ParseWholeReal(text);
        if (!number || !std::isfinite(*number) || *number <= 0)
            return name + " needs a positive number, not \"" + std::string(text) + "\"";
        // The file keeps six decimals: store what will be read back, and
        // refuse a factor that would read back as 0.
        const double stored = std::round(*number * 1e6) / 1e6;
        // Example: "0.0000004" rounds to 0 and is refused here, while "2.5" is stored as 2.5; the
        // upper bound is 1e12.
        if (stored <= 0 || stored > 1e12)
            return name + " must lie between 0.000001 and 1000000000000";
        // A Real entry is expected to hold a double AppSettings::* alternative; std::get throws if
        // it holds another.
        settings.*std::get<double AppSettings::*>(key.field) = stored;
        return std::nullopt;
    }
    case SettingKind::Path:
    case SettingKind::FaceName: {
        // The capacity counts the terminating zero, so at most capacity - 1 bytes of text are
        // accepted.
        const auto capacity =
            static_cast<std::size_t>(key.kind == SettingKind::Path ? kSettingsTextSize : kFaceNameSize);
        if (HasControlCharacter(text))
            return name + " must not contain control characters";
        if (key.kind == SettingKind::Path && text.find(' ') != std::string_view::npos)
            return name + " must not contain blanks: the settings file ends a path at its first blank";
        if (text.size() > capacity - 1)
            return name + " is longer than " + FormatInteger(static_cast<std::int64_t>(capacity - 1)) + " bytes";
        // An empty path in the file reads back as the previous one.
        if (key.kind == SettingKind::Path && text.empty() && !key.defaultText.empty())
            return name + " must not be empty";
        // The directory check runs only after the format checks pass; a returned message refuses
        // the assignment.
        if (key.kind == SettingKind::Path)
            if (auto refusal = CheckProjectDirectory(name, text))
                return refusal;
        // Only array fields are written; CopyToField puts the checked text into the field.
        VisitField(key, settings, font, [&](auto& field) {
            using Field = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_array_v<Field>)
                CopyToField(field, text);
        });
        return std::nullopt;
    }
    }
    // Reached only when the kind is none of the handled enumerators.
    return name + " cannot be set";
}

} // namespace twr
