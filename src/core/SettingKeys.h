#pragma once

#include "core/AppSettings.h"
#include "core/FontSettings.h"
#include "core/Text.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace twr {

// The persistent settings as a table: one entry per key of TWR4.INI, naming
// its section, how its value is written in the file and which field holds it.
// ReadSettings and WriteSettings walk this table, and twrtool uses it to show
// and change settings by key name.

enum class SettingKind {
    Integer,     // integer key: 16 bits; written as the low 16 bits taken as signed ("%d")
    Number,      // text converted as a decimal number ("%ld"); no number keeps the current value
    Real,        // text converted as a real number ("%lf")
    Path,        // text up to its first blank ("%s"); empty keeps the current value
    FontInteger, // integer key of section "Font"
    FaceName,    // text of section "Font", cut to 31 bytes
};

// Which default an integer key is read with when it is absent.
enum class IntegerDefault {
    CurrentValue, // the field's value before reading
    Zero,         // the constant 0 (the device numbers)
};

using SettingField = std::variant<std::int32_t AppSettings::*, std::uint16_t AppSettings::*, double AppSettings::*,
                                  char (AppSettings::*)[kSettingsTextSize], std::int16_t FontSettings::*,
                                  std::uint8_t FontSettings::*, char (FontSettings::*)[kFaceNameSize]>;

struct SettingKey {
    std::string_view section;
    std::string_view key;
    SettingKind kind;
    SettingField field;
    std::string_view defaultText = {}; // Number, Real, Path, FaceName: read when the key is absent
    IntegerDefault integerDefault = IntegerDefault::CurrentValue;
    // Accepted values of Integer, Number and FontInteger keys. Values read
    // from the file are brought into this range; twrtool refuses others.
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
};

// Section "Font", "Height" first.
std::span<const SettingKey> FontSettingKeys();
// Every other key, in the order ReadSettings reads them.
std::span<const SettingKey> AppSettingKeys();
// The entry of a key name (ASCII case ignored, as in the file), or null.
const SettingKey* FindSettingKey(std::string_view key);

// A field's value: integers, the resample factor, or a text.
using SettingValue = std::variant<std::int64_t, double, std::string>;
SettingValue GetSetting(const SettingKey& key, const AppSettings& settings, const FontSettings& font);

// The field's value as WriteSettings writes it into the file.
std::string FormatSetting(const SettingKey& key, const AppSettings& settings, const FontSettings& font);

// True when the field differs between the two pairs of records.
bool SettingDiffers(const SettingKey& key, const AppSettings& a, const FontSettings& fontA, const AppSettings& b,
                    const FontSettings& fontB);

// Assigns a value given as text (as a user would type it) to the field.
// Integers must be whole decimal numbers within the key's range, the resample
// factor a positive real number, paths a text without blanks or control
// characters that fits the field. On refusal returns a message that says why
// and leaves the field unchanged.
[[nodiscard]] std::optional<std::string> AssignSetting(const SettingKey& key, std::string_view text,
                                                       AppSettings& settings, FontSettings& font);

} // namespace twr
