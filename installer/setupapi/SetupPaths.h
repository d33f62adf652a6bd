#pragma once

#include <string>
#include <string_view>

// Path rules of the installer. A directory the user may choose is an absolute
// Linux path without NUL bytes whose components are each at most 255 bytes
// long. Names read from the INF file are plain file names that stay inside
// their directory. All functions are pure and may be called from any thread.

// True for an absolute path without NUL bytes whose components are 1..255 bytes.
bool IsValidDirectory(std::string_view path);

// True when the path is a valid directory in the sense above and does not end
// in "/" (so that it names a file).
bool IsValidFilePath(std::string_view path);

// True for a section name of the INF file: not empty, without "]".
bool IsValidSectionName(std::string_view section);

// True for a bare file name: 1..255 bytes, no "/", no NUL, not "." or "..".
bool IsPlainFileName(std::string_view name);

// Joins a directory and a name with "/" unless the directory already ends in
// one. An empty name gives the directory, an empty directory gives the name.
std::string MakePath(std::string_view directory, std::string_view name);

// The user's home directory ($HOME, else the password database).
std::string HomeDirectory();

// The configuration directory: $XDG_CONFIG_HOME when it is absolute, else
// ~/.config. TWR4.INI lives here.
std::string ConfigDirectory();

// The data directory: $XDG_DATA_HOME when it is absolute, else ~/.local/share.
std::string DataDirectory();
