#pragma once

#include <string>
#include <vector>

// KEY=VALUE assignments of TWR4.INI keys given on the command line (--set),
// shared by the commands that take them.

// The check of one --set text: KEY=VALUE with a key before the equals sign.
// An empty text (the mark of a --set without any value) passes here and is
// refused by RefuseEmptyAssignments after the parse.
std::string CheckAssignment(std::string& text);
// Throws CLI::ValidationError when a --set came without any value.
void RefuseEmptyAssignments(const std::vector<std::string>& texts);

// Assigns every KEY=VALUE to the settings in memory (gSettings, gFont), keys
// ignoring case. Every bad key or value shows its message; false when any
// was refused. Nothing is written to TWR4.INI here.
bool AssignSettings(const std::vector<std::string>& texts);
