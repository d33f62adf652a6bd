/*
 * Stores and restores the control values of LV2 effects in the settings file, one key per plug-in
 * URI in a single section, each value a ';'-joined list of "symbol=value" items. Reading drops any
 * item it cannot parse, and writing drops any number it cannot format, so each side only ever
 * handles well-formed pairs.
 */
#include "dsp/PluginSettings.h"

#include "core/ConfigPaths.h"
#include "core/IniFile.h"

#include <charconv>
#include <string>

namespace twr {

namespace {

constexpr std::string_view kSection = "LV2 Plug-ins";

} // namespace

PluginParams RememberedPluginSettings(std::string_view uri)
{
    PluginParams params;
    params.uri = std::string(uri);
    IniFile file;
    // A missing file or key gives the URI with no values, so every control keeps its default.
    if (file.Load(SettingsFilePath()) != IniFile::LoadResult::Loaded)
        return params;
    const auto text = file.Find(kSection, uri);
    if (!text)
        return params;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view item = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const std::size_t equals = item.find('=');
        // Items without '=' or with an empty symbol are skipped, so "gain=0.5;;=2" keeps only
        // gain.
        if (equals == std::string_view::npos || equals == 0)
            continue;
        float value = 0.0F;
        const char* end = item.data() + item.size();
        const auto [stop, error] = std::from_chars(item.data() + equals + 1, end, value);
        // Trailing text rejects the item: "mix=0.3x" is dropped.
        if (error == std::errc() && stop == end)
            params.values.emplace_back(std::string(item.substr(0, equals)), value);
    }
    return params;
}

bool RememberPluginSettings(const PluginParams& params)
{
    std::string value;
    for (const auto& [symbol, number] : params.values) {
        char text[32];
        // Float to_chars writes the shortest text that reads back to the same float, so remembered
        // values return unchanged.
        const auto [end, error] = std::to_chars(text, text + sizeof text, number);
        if (error != std::errc())
            continue;
        if (!value.empty())
            value += ';';
        value += symbol + '=' + std::string(text, end);
    }
    // With no values, an empty string is still written under the URI.
    return WriteProfileString(SettingsFilePath(), kSection, params.uri, value);
}

} // namespace twr
