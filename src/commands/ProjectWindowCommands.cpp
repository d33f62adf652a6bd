/*
 * Collects the per-view command installers into the hook the view calls for each new project
 * window, and registers that hook together with the focus hook that completes a link.
 */
#include "commands/ProjectWindowCommands.h"

#include "commands/EditViewCommands.h"
#include "commands/PlayCommands.h"
#include "commands/ViewCommandChecks.h"
#include "commands/ViewCommandWiring.h"
#include "commands/ViewOptionCommands.h"
#include "view/ViewCommandHooks.h"

namespace {

void InstallProjectWindowCommands(CTwr4View* view)
{
    InstallRangeAndObjectCommands(view);
    InstallEditCommands(view);
    InstallViewOptionCommands(view);
    InstallPlayCommands(view);
    InstallCommandChecks(view);
}

} // namespace

void RegisterProjectWindowCommands()
{
    SetViewCommandHooks({.install = InstallProjectWindowCommands, .focused = CompleteLinkOnFocus});
}
