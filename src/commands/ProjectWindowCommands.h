#pragma once

// Registers the command handlers of the project windows with the view
// (view/ViewCommandHooks.h): every view made afterwards gets the range,
// cursor, object, edit, effect, view option and play commands and the
// state queries of its toggles, and a window receiving the focus completes
// an armed "Link Projects". Called once at start-up, before the first
// project window is made. GUI thread only.
void RegisterProjectWindowCommands();
