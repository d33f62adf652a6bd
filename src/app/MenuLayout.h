#pragma once

#include "dsp/Operations.h"

#include <span>

// The menus of the main window as data: each menu bar is a list of entries,
// a menu or submenu running from its title to its End. The items of the
// operation table are not listed here; an Operations entry stands for the
// table's rows of one menu, in their order and with their separators.

enum class MenuEntryKind {
    Menu,    // a menu of the bar, titled
    Submenu, // a submenu of the menu being built, titled
    End,     // ends the innermost menu or submenu
    Item,    // a command, under its command table text or the text given
    Separator,
    Operations, // the operation table's items of one menu
};

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Separator;
    int command = 0;
    const char* text = nullptr;
    twr::OperationMenu operations = twr::OperationMenu::Edit;
};

// The menu bar while no project window exists (its own texts for some
// commands) and the menu bar while a project window is active.
std::span<const MenuEntry> NoProjectMenuLayout();
std::span<const MenuEntry> ProjectMenuLayout();
