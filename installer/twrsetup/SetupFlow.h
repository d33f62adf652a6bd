#pragma once

#include "InstallerState.h"

// The installer's main flow on the current SetupSession: frame, INF file,
// welcome, destinations, install and the closing dialog. The session's
// symbols "STF_SRCDIR", "STF_CWDDIR" and "STF_SRCINFPATH" must be set.
// Returns how the run ended.
SetupOutcome RunSetup(InstallerState& state);

// The quit confirmation: returns when the user goes on, unwinds with
// kUnwindUserQuit when the user confirms.
void ConfirmQuit();
