#pragma once

#include <span>
#include <string>
#include <string_view>

// Program groups and items as freedesktop menu entries. A group is a folder
// of the desktop's application menu: a directory entry
// $XDG_DATA_HOME/desktop-directories/tonewright-<group>.directory and a merge
// file $XDG_CONFIG_HOME/menus/applications-merged/tonewright-<group>.menu
// that lists the group's items. An item is a launcher
// $XDG_DATA_HOME/applications/tonewright-<group>-<title>.desktop. Names are
// written into file names with every byte outside [A-Za-z0-9.-] escaped, so
// any group or title gives a file of its own.

// Creates (or keeps) the group's directory entry and menu file.
[[nodiscard]] bool CreateMenuGroup(std::string_view group);

// Creates a launcher in the group (creating the group when needed) that runs
// `arguments` (the program and its arguments, quoted as the desktop entry
// format requires) in `workingDir` (may be empty), with `icon` (a path or an
// icon name, may be empty). An existing launcher of the same title is kept
// unless `replace` is Replace::Yes.
enum class Replace { No, Yes };
[[nodiscard]] bool CreateMenuItem(std::string_view group, std::string_view title,
                                  std::span<const std::string> arguments, std::string_view workingDir,
                                  std::string_view icon, Replace replace);

// Paths of the files behind a group and an item.
std::string MenuDirectoryFile(std::string_view group);
std::string MenuMergeFile(std::string_view group);
std::string MenuItemFile(std::string_view group, std::string_view title);

// One argument of a desktop entry's Exec key, quoted and escaped so that it
// reaches the program unchanged (before the key's own string escaping).
std::string QuoteExecArgument(std::string_view argument);
// A value of a desktop entry string key with "\\", "\n", "\t", "\r" escaped.
std::string EscapeDesktopValue(std::string_view value);
