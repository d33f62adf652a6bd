/*
 * Fills an InstallerState with the default directories, each ending in "/".
 */
#include "InstallerState.h"

#include "SetupPaths.h"

InstallerState DefaultInstallerState()
{
    InstallerState state;
    state.dest = MakePath(HomeDirectory(), "Tonewright/");
    state.proDir = state.dest;
    // An empty name gives the directory as it is; the check below turns "/home/u/.config" into
    // "/home/u/.config/".
    state.winDir = MakePath(ConfigDirectory(), "");
    if (state.winDir.empty() || state.winDir.back() != '/')
        state.winDir += '/';
    return state;
}
