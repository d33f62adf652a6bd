#pragma once

#include "app/CommandTarget.h"

#include <span>
#include <string_view>

// One row of the command table: every command of the program with its menu
// text, the menus it appears in, its accelerator keys, the class that handles
// it and its status-bar text. Menus, toolbars and the accelerator table are
// all built from this one table.
struct CommandInfo {
    int id;
    std::string_view menuText;     // empty when in no menu
    int menus;                     // bit 0: menu 2 (no project window), bit 1: menu 3
    std::string_view keys;         // QKeySequence texts separated by ';', empty when none
    HandlerClass handler;          // handler while a project window is active
    std::string_view statusText;
};

inline constexpr int kMenuNoProject = 1;
inline constexpr int kMenuProject = 2;

std::span<const CommandInfo> CommandTable();
const CommandInfo* FindCommand(int id);
