#pragma once

#include "app/MenuLayout.h"
#include "view/CommandTarget.h"
#include "view/GuiProjectHost.h"
#include "view/ProjectWindowHost.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CChildFrame;
class CStatusProgress;
class CTwr4Doc;
class CTwr4View;
class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
namespace twr {
struct Project;
}

// The main window: an MDI area holding one CChildFrame per project, the top
// and bottom toolbars, the status bar (message pane and progress bar) and
// the menu, which is menu 2 while no project window exists and menu 3 while
// one does. Every menu item, toolbar button and accelerator is a numbered
// command from the command table, routed by RouteCommand. It is the project
// windows' host from its construction to its destruction. GUI thread only.
class CMainFrame : public QMainWindow, public CommandTarget, public ProjectWindowHost {
    Q_OBJECT

public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Sends a command along view -> document -> main frame -> application ->
    // framework; the first target with a handler runs it. Returns the class
    // that handled it, nothing when no target has a handler.
    std::optional<HandlerClass> RouteCommand(int command);
    // The target RouteCommand would give the command to; null when none has
    // a handler for it.
    const CommandTarget* CommandReceiver(int command) const;

    // True when the target that RouteCommand would give the command to has
    // a handler of its own for it, not the do-nothing one every target
    // starts with.
    bool CommandHasBehaviour(int command) const;
    // The mark of a command that shows one, from the first target along the
    // routing with a state query for it; nothing for other commands.
    std::optional<CommandCheck> CommandCheckState(int command) const;
    // Enables the menu items, toolbar buttons and keys of the commands with
    // behaviour and disables the others (a disabled action's keys do not
    // fire), and sets the check and radio marks. Runs whenever the active
    // project window changes, after every command and before a menu opens.
    void UpdateCommandStates();

    // The action that carries a command's shortcuts and menu-3 text; null for
    // numbers that are not commands.
    QAction* CommandAction(int command) const;
    QMenu* ProjectMenu(int index) const;   // top-level popups of menu 3
    QMenu* NoProjectMenu(int index) const; // top-level popups of menu 2
    // True while the menu bar shows menu 3.
    bool ShowsProjectMenu() const { return m_showsProjectMenu; }
    QToolBar* TopToolBar() const { return m_topToolBar; }
    QToolBar* BottomToolBar() const { return m_bottomToolBar; }
    CStatusProgress* Progress() const { return m_progress; }
    // The handlers of the framework's own commands (last in the routing).
    CommandTarget& FrameworkTarget() { return m_framework; }

    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The project window shown as active (also while the program itself is
    // not the active application), its view and document; null when none.
    CChildFrame* ActiveChild() const;
    CTwr4View* ActiveView() const;
    CTwr4Doc* ActiveDocument() const;
    std::vector<CChildFrame*> ChildFrames() const;

    // Creates the new document's window with its view, installs the file
    // commands of the window and activates it.
    CChildFrame* AddProjectWindow(std::unique_ptr<CTwr4Doc> doc);
    CChildFrame* OpenProjectWindow(std::unique_ptr<CTwr4Doc> doc) override;
    QMdiArea* ProjectArea() const override { return m_mdiArea; }
    // The framework's new-document step: asks for the new project with the
    // New Project dialog and gives it a window. Null when cancelled or the
    // project could not be built.
    CChildFrame* NewDocument();

    // Places the minimized project windows side by side at the bottom.
    void ArrangeIcons();
    // Window > Cascade: the open, unminimized project windows overlap one
    // title bar apart, each large enough to show its tracks; the active
    // one stays on top.
    void CascadeWindows();

signals:
    // Emitted after a command ran, with the class whose handler took it.
    void CommandRouted(int command, HandlerClass handledBy);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void InstallHandlers();
    void InstallFrameworkHandlers();
    void UpdateMenuBar();
    void InstallFrameworkChecks();
    void UpdateCheckMark(QAction* action, const std::optional<CommandCheck>& check);
    void FillWindowList(QMenu* menu);
    QAction* MenuAction(int command, const char* menuTwoText = nullptr);
    // The menus of a menu bar from its layout, in the bar's order.
    std::vector<QMenu*> BuildMenus(std::span<const MenuEntry> layout);
    void AddOperationItems(QMenu* menu, twr::OperationMenu which);
    bool CloseAllProjectWindows();
    // The offset between stacked project windows: one title bar.
    int WindowStep() const;

    CommandTarget m_framework{HandlerClass::Framework};
    QMdiArea* m_mdiArea = nullptr;
    CStatusProgress* m_progress = nullptr;
    QToolBar* m_topToolBar = nullptr;
    QToolBar* m_bottomToolBar = nullptr;
    std::map<int, QAction*> m_actions;
    std::multimap<int, QAction*> m_extraActions; // menu-2 items with their own text
    std::vector<QMenu*> m_projectMenus;
    std::vector<QMenu*> m_noProjectMenus;
    QMenu* m_windowMenu = nullptr;
    bool m_showsProjectMenu = false;
    GuiProjectHost m_projectHost;
    twr::ProjectHost* m_previousProjectHost = nullptr;
    bool m_closing = false;
};
