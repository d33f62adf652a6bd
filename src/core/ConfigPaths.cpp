/*
 * Works out the home, configuration and settings-file paths from the environment, and turns the
 * built-in Windows default directories into directories below home. The home directory falls back
 * from HOME to the password database and then to "/". SettingsFilePath, ConfigDirectory and
 * MapDefaultDirectory can each call HomeDirectory, so they read the environment again on every
 * call.
 */
#include "core/ConfigPaths.h"

#include "core/Text.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace twr {

namespace {

std::filesystem::path AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    std::filesystem::path path(value);
    // A relative value such as HOME=tmp gives an empty path, just like a missing or empty
    // variable, and callers take empty as "not set".
    return path.is_absolute() ? path : std::filesystem::path();
}

} // namespace

std::filesystem::path HomeDirectory()
{
    if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty())
        return home;
    // Both a null entry and an entry with an empty pw_dir fall through to "/".
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path ConfigDirectory()
{
    // The XDG base directory rules ignore relative values.
    if (auto config = AbsoluteFromEnvironment("XDG_CONFIG_HOME"); !config.empty())
        return config;
    return HomeDirectory() / ".config";
}

std::filesystem::path SettingsFilePath()
{
    return ConfigDirectory() / kSettingsFileName;
}

std::string MapDefaultDirectory(std::string_view windowsDefault)
{
    struct Mapping {
        std::string_view windowsName;
        std::string_view below; // under ~/Tonewright, or empty for the home directory itself
    };
    static constexpr std::array kMappings{
        Mapping{"c:\\windows", ""},
        Mapping{"c:\\hdp", "HDP"},
        Mapping{"c:\\rap", "RAP"},
        Mapping{"c:\\vip", "VIP"},
    };
    for (const Mapping& mapping : kMappings) {
        // Case is ignored, so "C:\HDP" maps as well. The four names differ, so the order of
        // kMappings does not change the result.
        if (!EqualsIgnoringCase(windowsDefault, mapping.windowsName))
            continue;
        if (mapping.below.empty())
            return HomeDirectory().string();
        return (HomeDirectory() / "Tonewright" / mapping.below).string();
    }
    return std::string(windowsDefault);
}

} // namespace twr
