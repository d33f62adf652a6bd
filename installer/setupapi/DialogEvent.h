#pragma once

#include <string_view>

// The outcome of a toolkit dialog, as the dialog leaves it in the symbol
// "DLGEVENT". The numeric values are those the installer's flow works with.
enum class DialogEvent { Continue = 0, Exit = 1, Reactivate = 2, Back = 3 };

// "EXIT" → Exit, "REACTIVATE" → Reactivate, "BACK" → Back; "CONTINUE" and any
// other text → Continue.
DialogEvent ParseDialogEvent(std::string_view text);

// The symbol text of an event ("CONTINUE", "EXIT", "REACTIVATE", "BACK").
std::string_view DialogEventName(DialogEvent event);

// Numbers of the dialogs of the toolkit's dialog library.
namespace dialog {
inline constexpr int kWelcome = 100;
inline constexpr int kQuit = 200;
inline constexpr int kDestination = 300;
inline constexpr int kFailed = 400;
inline constexpr int kCancelled = 600;
inline constexpr int kComplete = 700;
inline constexpr int kHelp = 900;
inline constexpr int kBadPath = 6400;
} // namespace dialog
