#pragma once

#include "view/CommandTarget.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <span>
#include <string_view>

// One row of the command table: every command of the program with its menu
// text, the menus it appears in, its accelerator keys, the class that handles
// it and its status-bar text. Menus, toolbars and the accelerator table are
// all built from this one table. Texts are UTF-8.
struct CommandInfo {
    int id;
    std::string_view menuText;   // menu 3 text ("\t" starts the key hint); empty when in no menu
    int menus;                   // kMenuNoProject | kMenuProject
    std::string_view keys;       // QKeySequence portable texts separated by ';', empty when none
    HandlerClass handler;        // handler while a project window is active
    std::string_view statusText; // empty when the command has none
    // The main frame handles the command while no project window exists.
    bool frameWithoutProject = false;
};

inline constexpr int kMenuNoProject = 1; // menu 2: no project window
inline constexpr int kMenuProject = 2;   // menu 3: a project window is active

std::span<const CommandInfo> CommandTable();
// The row of a command; null for numbers that are not commands.
const CommandInfo* FindCommand(int id);

// The accelerator keys of a command, in the table's order.
QList<QKeySequence> CommandKeys(const CommandInfo& info);
// A menu item text as shown: the text before its "\t" key hint, followed by
// "\t" and the command's first accelerator in the desktop's own key names,
// or without a hint when the command has no key. The hint of the table's
// text is not used, so an item never shows a key that does not run it.
QString MenuItemText(std::string_view text, const QList<QKeySequence>& keys);
