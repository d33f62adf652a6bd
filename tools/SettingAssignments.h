#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

// The --set KEY=VALUE option that several twrtool commands take: declared on
// a command with its help text; an assignment without a key, or --set
// without a value, is a wrong argument.
void DeclareSettingAssignments(CLI::App& app, std::vector<std::string>& assignments,
                               const std::string& help = "use this setting for this run only (key names ignore "
                                                         "case); TWR4.INI is not changed");

// Throws CLI::ValidationError when a --set came without any value. A command
// that installs a parse-complete callback of its own (which replaces the one
// DeclareSettingAssignments installs) calls this from it.
void RefuseEmptyAssignments(const std::vector<std::string>& assignments);

// Assigns each KEY=VALUE to the settings of this run (after ReadSettings).
// Every assignment is checked; false after a message for each unknown key or
// refused value.
[[nodiscard]] bool AssignSettingsForRun(const std::vector<std::string>& assignments);
