#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace twr {

// Where the settings file lives and what the built-in default directories mean
// on this system. Reads the environment on every call, so tests can point
// XDG_CONFIG_HOME and HOME at scratch directories. Any thread.

inline constexpr std::string_view kSettingsFileName = "TWR4.INI";

// The user's home directory: $HOME, else the password database, else "/".
std::filesystem::path HomeDirectory();

// The configuration directory: $XDG_CONFIG_HOME when it is set to an absolute
// path, else ~/.config.
std::filesystem::path ConfigDirectory();

// Full path of TWR4.INI in the configuration directory. The file need not exist.
std::filesystem::path SettingsFilePath();

// Turns one of the program's built-in default directories into a directory of
// this system: "c:\windows" (any case) becomes the home directory, "c:\hdp",
// "c:\rap" and "c:\vip" become ~/Tonewright/HDP, RAP and VIP. Every other text
// (the relative "RAP" and "VIP", names, empty texts) is returned unchanged.
// Only defaults go through here; directories the user or the installer wrote
// into TWR4.INI are taken as written.
std::string MapDefaultDirectory(std::string_view windowsDefault);

} // namespace twr
