#include "core/Settings.h"

#include "core/AppSettings.h"
#include "core/ConfigPaths.h"
#include "core/FontSettings.h"
#include "core/IniFile.h"
#include "core/SettingKeys.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace twr {

namespace {

// The blanks at which a "%s" or "%ld" conversion stops or which it skips.
constexpr std::string_view kScanBlanks = " \t\n\v\f\r";

std::string_view SkipBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(kScanBlanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// "%s": the first word of the text.
std::string_view FirstWord(std::string_view text)
{
    text = SkipBlanks(text);
    return text.substr(0, text.find_first_of(kScanBlanks));
}

// "%ld": blanks, a sign and the decimal digits that follow; nullopt without
// digits. Values beyond 32 bits are held at the nearest 32-bit value.
std::optional<std::int64_t> ScanLong(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    return negative ? -value : value;
}

// "%lf": the longest real number at the start of the text (after blanks).
// Only finite, positive factors are of use to the resampler.
std::optional<double> ScanPositiveReal(std::string_view text)
{
    text = SkipBlanks(text);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

template <class Field>
void StoreInteger(const SettingKey& key, std::int64_t value)
{
    value = std::clamp(value, key.minimum, key.maximum);
    gSettings.*std::get<Field AppSettings::*>(key.field) = static_cast<Field>(value);
}

void ReadInteger(const IniFile& ini, const SettingKey& key)
{
    if (std::holds_alternative<std::uint16_t AppSettings::*>(key.field)) {
        const std::uint16_t current = gSettings.*std::get<std::uint16_t AppSettings::*>(key.field);
        const auto fallback = key.integerDefault == IntegerDefault::Zero ? 0 : current;
        StoreInteger<std::uint16_t>(key, ini.GetInt(key.section, key.key, fallback));
        return;
    }
    const std::int32_t current = gSettings.*std::get<std::int32_t AppSettings::*>(key.field);
    const auto fallback = key.integerDefault == IntegerDefault::Zero ? 0 : current;
    StoreInteger<std::int32_t>(key, ini.GetInt(key.section, key.key, fallback));
}

void ReadNumber(const IniFile& ini, const SettingKey& key)
{
    if (const auto value = ScanLong(ini.GetString(key.section, key.key, key.defaultText)))
        StoreInteger<std::int32_t>(key, *value);
}

void ReadReal(const IniFile& ini, const SettingKey& key)
{
    if (const auto value = ScanPositiveReal(ini.GetString(key.section, key.key, key.defaultText)))
        gSettings.*std::get<double AppSettings::*>(key.field) = *value;
}

// A present key is scanned as one word; an absent key gives the default
// directory of this system (a home directory may contain blanks, so defaults
// are not scanned). Nothing to take leaves the InitGlobals text.
void ReadPath(const IniFile& ini, const SettingKey& key)
{
    std::string text;
    if (ini.Find(key.section, key.key))
        text = std::string(FirstWord(ini.GetString(key.section, key.key, "")));
    else
        text = MapDefaultDirectory(key.defaultText);
    if (!text.empty())
        CopyToField(gSettings.*std::get<char(AppSettings::*)[kSettingsTextSize]>(key.field), text);
}

// The other font keys only count when a height is given.
void ReadFont(const IniFile& ini)
{
    for (const SettingKey& key : FontSettingKeys()) {
        if (key.kind == SettingKind::FaceName) {
            CopyToField(gFont.*std::get<char(FontSettings::*)[kFaceNameSize]>(key.field),
                        ini.GetString(key.section, key.key, key.defaultText));
            continue;
        }
        const std::uint16_t value = ini.GetInt(key.section, key.key, 0);
        if (std::holds_alternative<std::int16_t FontSettings::*>(key.field))
            gFont.*std::get<std::int16_t FontSettings::*>(key.field) = static_cast<std::int16_t>(value);
        else
            gFont.*std::get<std::uint8_t FontSettings::*>(key.field) = static_cast<std::uint8_t>(value & 0xFF);
        if (key.key == "Height" && gFont.height == 0)
            return;
    }
}

struct PendingWrite {
    const SettingKey* key;
    std::string value;
};

std::vector<PendingWrite> ChangedSettings()
{
    std::vector<PendingWrite> writes;
    auto add = [&](const SettingKey& key) { writes.push_back({&key, FormatSetting(key, gSettings, gFont)}); };
    auto differs = [](const SettingKey& key) {
        return SettingDiffers(key, gSettings, gFont, gSettingsSnapshot, gFontSnapshot);
    };
    const std::span<const SettingKey> fontKeys = FontSettingKeys();
    if (gFont.height != gFontSnapshot.height)
        add(fontKeys.front());
    if (gFont.height != 0) {
        for (const SettingKey& key : fontKeys.subspan(1)) {
            if (differs(key))
                add(key);
        }
    }
    for (const SettingKey& key : AppSettingKeys()) {
        if (differs(key))
            add(key);
    }
    return writes;
}

} // namespace

bool InitGlobals()
{
    if (!CreateSystemLists())
        return false;
    AppSettings& s = gSettings;
    s = AppSettings{};
    CopyToField(s.importDirectory, MapDefaultDirectory("C:\\WINDOWS"));
    CopyToField(s.ramDirectory, "RAP");
    CopyToField(s.hdDirectory, MapDefaultDirectory("C:\\HDP"));
    CopyToField(s.vipDirectory, "VIP");
    CopyToField(s.recordProjectName, "RECORD.HDP");
    s.foregroundColour = 0;
    s.backgroundColour = 0xC0C0C0;
    s.ramBuffer = 8192;
    s.hdBuffer = 32384;
    s.vipBuffer = 32384;
    s.recordBuffer = 32384;
    s.bufferNumber = 4;
    s.allocatedBufferCount = 0;
    s.recordDevice = 0;
    s.playDevice = 0;
    s.undoLevels = 10;
    s.undoSteps = 1;
    s.undoMemory = 1024;
    s.objectDrawMode1 = 19;
    s.objectDrawMode2 = 2;
    s.fadeStartFactor = 100;
    s.fadeEndFactor = 100;
    s.normalizeFactor = 100;
    s.normalizeMode = kNormalizePeak;
    s.loudnessTarget = -230;
    s.truePeakCeiling = -10;
    s.exportType = 0;
    s.exportQuality = 70;
    s.reverbDecay = 100;
    s.reverbRoom = 100;
    s.echoDelay = 300;
    s.reverbAmount = 80;
    s.echoDecay = 80;
    s.lowPassFrequency = 4000;
    s.bandPassFrequency = 2000;
    s.bandPassWidth = 1000;
    s.highPassFrequency = 1000;
    s.record8Bit = 0;
    s.recordRateIndex = 3;
    s.recordRateHz = 22050;
    s.smpteFrameRate = 25;
    s.mediaLinkState = 0;
    // A "ResaFaktor" key without a number keeps this value; a factor of 0
    // would make the resampler divide by zero.
    s.resampleFactor = 1.0;
    return true;
}

void ReadSettings()
{
    IniFile ini;
    const auto path = SettingsFilePath();
    if (ini.Load(path) == IniFile::LoadResult::Unreadable)
        ShowMessage("The settings cannot be read (" + ini.Error() + "). Tonewright uses its default settings.");

    ReadFont(ini);
    for (const SettingKey& key : AppSettingKeys()) {
        switch (key.kind) {
        case SettingKind::Integer:
            ReadInteger(ini, key);
            break;
        case SettingKind::Number:
            ReadNumber(ini, key);
            break;
        case SettingKind::Real:
            ReadReal(ini, key);
            break;
        case SettingKind::Path:
            ReadPath(ini, key);
            break;
        case SettingKind::FontInteger:
        case SettingKind::FaceName:
            break;
        }
    }
    gSettingsSnapshot = gSettings;
    gFontSnapshot = gFont;
}

namespace {

// An exclusive lock on the directory of the settings file (the file itself
// is replaced on every save, so a lock on it would not hold).
class SettingsWriteLock {
public:
    explicit SettingsWriteLock(const std::filesystem::path& file)
    {
        const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
        m_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            (void)::flock(m_fd, LOCK_EX);
    }
    ~SettingsWriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SettingsWriteLock(const SettingsWriteLock&) = delete;
    SettingsWriteLock& operator=(const SettingsWriteLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

bool WriteSettings()
{
    const std::vector<PendingWrite> writes = ChangedSettings();
    gFontSnapshot = gFont;
    if (writes.empty())
        return true;

    IniFile ini;
    const auto path = SettingsFilePath();
    // Two programs saving at once: each reads the file again and writes it
    // while it holds the lock, so neither loses the other's changes.
    const SettingsWriteLock lock(path);
    if (ini.Load(path) == IniFile::LoadResult::Unreadable) {
        ShowMessage("The settings cannot be saved (" + ini.Error() + ").");
        return false;
    }
    bool ok = true;
    for (const PendingWrite& write : writes) {
        if (!ini.SetString(write.key->section, write.key->key, write.value)) {
            ShowMessage("The setting " + std::string(write.key->key) + " cannot be saved: its value spans lines.");
            ok = false;
        }
    }
    if (ini.IsModified() && !ini.Save(path)) {
        ShowMessage("The settings cannot be saved (" + ini.Error() + ").");
        return false;
    }
    return ok;
}

void ReleaseGlobals()
{
    DestroySystemLists();
    gSettings = AppSettings{};
    gSettingsSnapshot = AppSettings{};
    gFont = FontSettings{};
    gFontSnapshot = FontSettings{};
}

} // namespace twr
