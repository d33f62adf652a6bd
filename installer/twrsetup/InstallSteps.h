#pragma once

#include "InstallerState.h"

// The size of the field that holds the RAM-project directory in the example
// virtual projects (their media link file name, 120 bytes).
inline constexpr std::size_t kExampleLinkField = 120;

// The placeholder the example virtual projects carry for the RAM-project directory.
inline constexpr const char* kExampleRapPlaceholder = "C:\\RAP";

// Installs: creates the directories, copies the INF sections, patches the
// example virtual projects, writes TWR4.INI and the menu folder with its three
// launchers, logging to LOGFILE.TXT in the program directory. Afterwards
// `state.dest` is the program directory. Failures unwind (kUnwindError).
void Install(InstallerState& state);
