/*
 * Checks that the operation table matches the rest of the program. Each row needs a unique name
 * that FindOperation finds, a command with a command-table row, exactly one item in the
 * project-window menus under the expected top-level menu, a handler that implements it, and
 * setting keys that exist. A row marked modeOfPrevious is instead checked against the row before
 * it.
 */
#include "FrameTestSupport.h"

#include "commands/PluginCommand.h"
#include "core/CommandIds.h"
#include "core/SettingKeys.h"
#include "dsp/Operations.h"
#include "view/CChildFrame.h"
#include "view/CTwr4View.h"
#include "view/CommandTable.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace twrtest {
namespace {

class OperationTableTest : public FrameTest {
protected:
    // How often each command stands in a project-window menu, submenus
    // included, and the title of the menu of the bar it stands in.
    void CollectMenuItems()
    {
        // Menus are read until ProjectMenu returns null. Submenus go on a stack and are walked
        // depth first, and each counted item is credited to the title of the top-level menu, not
        // the submenu.
        for (int i = 0; QMenu* menu = m_frame->ProjectMenu(i); ++i) {
            std::vector<QMenu*> pending{menu};
            while (!pending.empty()) {
                QMenu* current = pending.back();
                pending.pop_back();
                for (QAction* action : current->actions()) {
                    if (action->menu())
                        pending.push_back(action->menu());
                    else if (!action->isSeparator() && action->data().toInt() != 0) {
                        ++m_count[action->data().toInt()];
                        m_menuOf[action->data().toInt()] = menu->title().toStdString();
                    }
                }
            }
        }
    }

    std::map<int, int> m_count;
    std::map<int, std::string> m_menuOf;
};

TEST_F(OperationTableTest, EveryRowHasItsCommandMenuItemHandlerAndSettings)
{
    CChildFrame* child = NewProjectWindow();
    ASSERT_NE(child, nullptr);
    CTwr4View* view = child->View();
    CollectMenuItems();
    const std::map<OperationMenu, std::string> titles = {{OperationMenu::Cut, "&Cut"},
                                                         {OperationMenu::Edit, "&Edit"},
                                                         {OperationMenu::Range, "&Range"},
                                                         {OperationMenu::Special, "S&pecial"}};
    std::set<std::string_view> names;
    std::set<int> commands;
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(std::string(operation.name));
        EXPECT_TRUE(names.insert(operation.name).second) << "name twice";
        EXPECT_EQ(FindOperation(operation.name), &operation);
        // Such a row shares the previous row's command, and looking up that command finds the
        // previous row, so it gets no menu item or handler check of its own.
        if (operation.modeOfPrevious) {
            // Reached through the dialog of the row before it.
            ASSERT_NE(&operation, Operations().data());
            EXPECT_EQ((&operation - 1)->command, operation.command);
            EXPECT_EQ(FindOperationByCommand(operation.command), &operation - 1);
            continue;
        }
        EXPECT_TRUE(commands.insert(operation.command).second) << "command twice";
        const CommandInfo* info = FindCommand(operation.command);
        ASSERT_NE(info, nullptr) << "no command table row";
        EXPECT_EQ(m_count[operation.command], 1) << "not once in the menus";
        EXPECT_EQ(m_menuOf[operation.command], titles.at(operation.menu));
        // The plugin effects command must be implemented only when plugin effects are installed;
        // every other command must always be implemented.
        const bool installable = operation.command != CommandId::kPluginEffects || PluginEffectsInstalled();
        const CommandTarget* target =
            info->handler == HandlerClass::Document ? static_cast<const CommandTarget*>(child->Document()) : view;
        EXPECT_EQ(target->IsImplemented(operation.command), installable) << "handler";
        for (const std::string_view key : operation.settings)
            EXPECT_NE(FindSettingKey(key), nullptr) << key;
        EXPECT_EQ(FindOperationByCommand(operation.command), &operation);
    }
}

} // namespace
} // namespace twrtest
