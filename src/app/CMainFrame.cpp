/*
 * Builds the main window of the multi-document shell: a gray workspace of project child windows,
 * one QAction per command-table entry, two fixed toolbars, two alternative menu bars and a status
 * bar. Every trigger goes through RouteCommand, which offers the command in turn to the active
 * view, its document, the frame, the application object and the frame's framework target, and the
 * first taker wins. After a handled command and before any menu opens, UpdateCommandStates derives
 * enabled and checked state from the same chain. The constructor's order matters, because toolbars
 * and menus look actions up with at(), and the menu bar swaps layouts as child windows come and
 * go.
 */
#include "app/CMainFrame.h"

#include "app/CStatusProgress.h"
#include "app/CTwr4App.h"
#include "app/FileDrop.h"
#include "app/MenuLayout.h"
#include "app/PrintView.h"
#include "app/ProjectDocument.h"
#include "app/ProjectFiles.h"
#include "app/RecentFiles.h"
#include "app/WindowPlacement.h"
#include "commands/RecordCommand.h"
#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "core/Text.h"
#include "dialogs/HelpDialog.h"
#include "dialogs/MagicEyeDialog.h"
#include "dialogs/NewProjectDialog.h"
#include "dsp/Operations.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "view/CChildFrame.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/CommandTable.h"
#include "view/ProjectDrawing.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>

using namespace twr;

namespace {

using namespace CommandId;

// Sample rate given to every project created through NewDocument.
constexpr std::int32_t kNewProjectRate = 22050;

// Toolbar slots, 0 = gap.
constexpr std::array kTopToolBar = {kFileSave,
                                    0,
                                    kCut,
                                    kCopy,
                                    kInsert,
                                    0,
                                    kAbout,
                                    0,
                                    0,
                                    kNewVirtual,
                                    kRasterOn,
                                    kRasterOff,
                                    kGroupObjects,
                                    kUngroupObjects,
                                    0,
                                    kCursorToBeginning,
                                    kRangeAll,
                                    kCursorToEnd,
                                    0,
                                    kNormalize,
                                    kExtractRange,
                                    kBuildLoop,
                                    kCrossfade,
                                    0,
                                    0,
                                    kStop,
                                    kPlayOnce,
                                    kPlayLoop,
                                    kPlayInRange,
                                    0,
                                    kRecord};
// Each non-zero id here and in the top bar must have an action, because CreateToolBars looks it up
// with at(), which throws for an unknown id.
constexpr std::array kBottomToolBar = {kSectionToBeginning,
                                       kSectionLeft,
                                       kHalfSectionLeft,
                                       kOnePixelOneSample,
                                       kZoomIn,
                                       kRangeToSection,
                                       kZoomOut,
                                       kShowAll,
                                       kHalfSectionRight,
                                       kSectionRight,
                                       kSectionToEnd,
                                       0,
                                       0,
                                       kVerticalZoomIn,
                                       kVerticalRangeToSection,
                                       kVerticalZoomOut,
                                       kVerticalShowAll};

// Pairs a command with an icon file name under the :/icons resource prefix.
struct ToolIcon {
    int command;
    const char* file;
};

constexpr std::array kToolIcons = std::to_array<ToolIcon>({
    {kPlayOnce, "play-once"},
    {kSectionToBeginning, "section-begin"},
    {kSectionLeft, "section-left"},
    {kHalfSectionLeft, "half-section-left"},
    {kOnePixelOneSample, "pixel-per-sample"},
    {kZoomIn, "zoom-in"},
    {kRangeToSection, "range-to-section"},
    {kZoomOut, "zoom-out"},
    {kShowAll, "show-all"},
    {kHalfSectionRight, "half-section-right"},
    {kSectionRight, "section-right"},
    {kSectionToEnd, "section-end"},
    {kRangeAll, "range-all"},
    {kCursorToBeginning, "cursor-begin"},
    {kCursorToEnd, "cursor-end"},
    {kVerticalZoomIn, "vertical-zoom-in"},
    {kVerticalRangeToSection, "vertical-range-to-section"},
    {kVerticalZoomOut, "vertical-zoom-out"},
    {kVerticalShowAll, "vertical-show-all"},
    {kExtractRange, "extract"},
    {kGroupObjects, "group"},
    {kUngroupObjects, "ungroup"},
    {kNormalize, "normalize"},
    {kRecord, "record"},
    {kNewVirtual, "new-virtual"},
    {kCrossfade, "crossfade"},
    {kRasterOff, "raster-off"},
    {kRasterOn, "raster-on"},
    {kPlayLoop, "play-loop"},
    {kPlayInRange, "play-in-range"},
    {kStop, "stop"},
    {kBuildLoop, "build-loop"},
    {kFileSave, "save"},
    {kCopy, "copy"},
    {kCut, "cut"},
    {kInsert, "insert"},
    {kAbout, "about"},
});

QString IconPath(int command)
{
    // Linear search; a command with no entry gets an empty string and CreateActions then sets no
    // icon. kFileSave gives ":/icons/save.svg".
    for (const ToolIcon& icon : kToolIcons) {
        if (icon.command == command)
            return QString(":/icons/%1.svg").arg(icon.file);
    }
    return {};
}

QString FromUtf8(std::string_view text)
{
    // The explicit length means the view need not be null-terminated.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The menu text without its key hint and without the mnemonic marks.
QString PlainText(const CommandInfo& info)
{
    QString text = FromUtf8(info.menuText);
    // "&Save\tCtrl+S" keeps "&Save" and becomes "Save". With no tab, indexOf gives -1 and left(-1)
    // keeps the whole string, so "E&xit" becomes "Exit". An empty result falls back to the status
    // text.
    text = text.left(text.indexOf('\t')).remove('&').trimmed();
    return text.isEmpty() ? FromUtf8(info.statusText) : text;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), CommandTarget(HandlerClass::MainFrame)
{
    setObjectName("mainFrame");
    setWindowTitle("Tonewright");
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName("mdiArea");
    m_mdiArea->setBackground(QColor(0x80, 0x80, 0x80));
    // Windows moved or sized past the workspace stay reachable.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    // Actions are created before the toolbars and menus, which fetch them by id.
    CreateStatusBar();
    CreateActions();
    CreateToolBars();
    CreateMenus();
    InstallHandlers();
    SetProjectWindowHost(this);
    // The previous project host is kept so the destructor can put it back.
    m_previousProjectHost = SetProjectHost(&m_projectHost);
    InstallFrameworkHandlers();
    new FileDropFilter(this);
    // On each activation the menus are refreshed and the title follows the active project. When
    // the last window is gone the plain title returns. A null activation while windows remain
    // leaves the title as it was.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        UpdateMenuBar();
        if (auto* child = qobject_cast<CChildFrame*>(window); child && child->Document())
            setWindowTitle("Tonewright - " + child->windowTitle());
        else if (m_mdiArea->subWindowList().isEmpty())
            setWindowTitle("Tonewright");
    });
    UpdateMenuBar();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window takes 17/20 of the available area and is centered: 1920x1040 gives 1632x884.
        resize(area.width() * 17 / 20, area.height() * 17 / 20);
        move(area.center() - rect().center());
    }
    else {
        resize(1000, 700);
    }
}

CMainFrame::~CMainFrame()
{
    // Set first, so destroyed signals from children closing below do not call UpdateMenuBar on a
    // frame being torn down.
    m_closing = true;
    // Only registrations that still point at this frame are cleared, so a host set later by
    // another frame is left alone.
    if (CurrentProjectWindowHost() == this)
        SetProjectWindowHost(nullptr);
    if (&CurrentProjectHost() == &m_projectHost)
        SetProjectHost(m_previousProjectHost);
    // Project windows go before the frame's own parts, virtual projects
    // first: their objects refer to the tracks of physical projects.
    CloseAllProjectWindows();
}

std::optional<HandlerClass> CMainFrame::RouteCommand(int command)
{
    // A handler may delete this frame. The QPointer is then null and the state update and signal
    // are skipped.
    const QPointer<CMainFrame> guard(this);
    std::optional<HandlerClass> handledBy;
    CTwr4View* view = ActiveView();
    CTwr4Doc* doc = ActiveDocument();
    CTwr4App* app = CTwr4App::Instance();
    // The first Execute that returns true ends the search; later targets never see the command.
    if (view && view->Execute(command))
        handledBy = HandlerClass::View;
    else if (doc && doc->Execute(command))
        handledBy = HandlerClass::Document;
    else if (Execute(command))
        handledBy = HandlerClass::MainFrame;
    else if (app && app->Execute(command))
        handledBy = HandlerClass::Application;
    else if (m_framework.Execute(command))
        handledBy = HandlerClass::Framework;
    if (handledBy && guard) {
        UpdateCommandStates();
        emit CommandRouted(command, *handledBy);
    }
    return handledBy;
}

const CommandTarget* CMainFrame::CommandReceiver(int command) const
{
    // The first target whose HasHandler answers yes decides. Targets after it are not consulted,
    // even when its IsImplemented answers no, which leaves the command disabled.
    const CommandTarget* const targets[] = {ActiveView(), ActiveDocument(), this, CTwr4App::Instance(), &m_framework};
    for (const CommandTarget* target : targets) {
        if (target && target->HasHandler(command))
            return target;
    }
    return nullptr;
}

bool CMainFrame::CommandHasBehaviour(int command) const
{
    const CommandTarget* receiver = CommandReceiver(command);
    return receiver && receiver->IsImplemented(command);
}

std::optional<CommandCheck> CMainFrame::CommandCheckState(int command) const
{
    // Unlike CommandReceiver, a target that returns no check state is skipped, and the search goes
    // on to the next.
    const CommandTarget* const targets[] = {ActiveView(), ActiveDocument(), this, CTwr4App::Instance(), &m_framework};
    for (const CommandTarget* target : targets) {
        if (!target)
            continue;
        if (std::optional<CommandCheck> check = target->CheckState(command))
            return check;
    }
    return std::nullopt;
}

void CMainFrame::UpdateCommandStates()
{
    // Every action is re-enabled or disabled and given its check mark from the current queries.
    for (const auto& [id, action] : m_actions) {
        action->setEnabled(CommandHasBehaviour(id));
        UpdateCheckMark(action, CommandCheckState(id));
    }
    // Menu-2 duplicates copy their main action's state after it has been refreshed. They get a
    // group of their own once the main action has one, so they show the same radio mark.
    for (const auto& [id, item] : m_extraActions) {
        const QAction* action = m_actions.at(id);
        item->setEnabled(action->isEnabled());
        item->setCheckable(action->isCheckable());
        item->setChecked(action->isChecked());
        if (action->actionGroup() && !item->actionGroup()) {
            auto* group = new QActionGroup(item);
            group->addAction(item);
        }
    }
}

void CMainFrame::UpdateCheckMark(QAction* action, const std::optional<CommandCheck>& check)
{
    // An action without a check state loses its check box and any earlier mark.
    action->setCheckable(check.has_value());
    if (!check)
        return;
    // Menus draw a radio mark for an action of an exclusive group; each
    // choice gets a group of its own, as its state comes from its query.
    if (check->style == CheckStyle::Radio && !action->actionGroup()) {
        // The group is parented to the action and goes with it. Being alone in its group, the
        // action's checked state is set only by its query.
        auto* group = new QActionGroup(action);
        group->addAction(action);
    }
    action->setChecked(check->checked);
}

QAction* CMainFrame::CommandAction(int command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::ProjectMenu(int index) const
{
    // An out-of-range index yields nullptr.
    return index >= 0 && index < static_cast<int>(m_projectMenus.size()) ? m_projectMenus[index] : nullptr;
}

QMenu* CMainFrame::NoProjectMenu(int index) const
{
    return index >= 0 && index < static_cast<int>(m_noProjectMenus.size()) ? m_noProjectMenus[index] : nullptr;
}

CChildFrame* CMainFrame::ActiveChild() const
{
    QMdiSubWindow* window = m_mdiArea->currentSubWindow();
    // With no current window, the last window in creation order is treated as active.
    if (!window && !m_mdiArea->subWindowList().isEmpty())
        window = m_mdiArea->subWindowList().constLast();
    return qobject_cast<CChildFrame*>(window);
}

CTwr4View* CMainFrame::ActiveView() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->View() : nullptr;
}

CTwr4Doc* CMainFrame::ActiveDocument() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->Document() : nullptr;
}

std::vector<CChildFrame*> CMainFrame::ChildFrames() const
{
    std::vector<CChildFrame*> children;
    // Subwindows that are not CChildFrame are skipped.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (auto* child = qobject_cast<CChildFrame*>(window))
            children.push_back(child);
    }
    return children;
}

CChildFrame* CMainFrame::NewDocument()
{
    NewProjectDialog dialog(this);
    // Returns nullptr when the dialog is cancelled or the document fails to create its project.
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    ProjectParams params;
    params.length = dialog.Length();
    params.bits = dialog.Bits();
    // A new project always starts in RAM storage, named "NewVip", in the vip directory from the
    // settings.
    params.storage = kStorageRam;
    params.trackCount = dialog.Tracks();
    params.kind = dialog.Kind();
    CopyToField(params.name, "NewVip");
    CopyToField(params.directory, gSettings.vipDirectory);
    params.sampleRate = kNewProjectRate;
    auto doc = std::make_unique<CTwr4Doc>(params);
    if (!doc->GetProject())
        return nullptr;
    return AddProjectWindow(std::move(doc));
}

CChildFrame* CMainFrame::OpenProjectWindow(std::unique_ptr<CTwr4Doc> doc)
{
    return AddProjectWindow(std::move(doc));
}

CChildFrame* CMainFrame::AddProjectWindow(std::unique_ptr<CTwr4Doc> doc)
{
    // Returns nullptr for a null document or one without a project; otherwise the child frame
    // takes ownership.
    if (!doc || !doc->GetProject())
        return nullptr;
    CTwr4Doc* document = doc.get();
    // The clip and the undo copy have no file of their own: saving one asks
    // for its name first.
    document->SetHandler(kFileSave, [this, document] {
        if (document->IsScratch())
            SaveProjectAs(*document, this);
        else
            document->Save();
    });
    document->SetHandler(kFileSaveAs, [this, document] { SaveProjectAs(*document, this); });
    auto* child = new CChildFrame(std::move(doc));
    CTwr4View* view = child->View();
    // The handlers below check this QPointer, so one run after the view is gone does nothing.
    const QPointer<CTwr4View> viewRef(view);
    // The project commands of the window that the shell implements, unless
    // the view brings its own.
    const auto install = [view](int command, std::function<void()> handler) {
        if (!view->IsImplemented(command))
            view->SetHandler(command, std::move(handler));
    };
    install(kOpenRam, [this] { OpenProjectCommand(ProjectFileKind::Ram, this); });
    install(kOpenHd, [this] { OpenProjectCommand(ProjectFileKind::Hd, this); });
    install(kOpenVirtual, [this] { OpenProjectCommand(ProjectFileKind::Virtual, this); });
    install(kNewVirtual, [this] { NewVirtualProject(this); });
    // Help reaches the frame's own kHelp handler through Execute.
    install(kHelp, [this] { Execute(kHelp); });
    install(kExportSample, [this, viewRef] {
        if (viewRef && viewRef->GetProject())
            ExportSampleCommand(viewRef->GetProject(), this);
    });
    const QPointer<CChildFrame> childRef(child);
    install(kRenameProject, [this, viewRef, childRef] {
        // The title and caption are refreshed only when the rename dialog succeeds.
        if (!viewRef || !viewRef->GetProject() || !RenameProjectWithDialog(viewRef->GetProject(), this))
            return;
        UpdateProjectTitle(viewRef->GetProject());
        if (childRef)
            childRef->UpdateCaption();
    });
    install(kFilePrint, [this, viewRef] {
        if (viewRef)
            PrintView(viewRef, this);
    });
    install(kFilePrintPreview, [this, viewRef] {
        if (viewRef)
            PrintPreview(viewRef, this);
    });
    // Counted before the new window is added; this count and the title-bar step go to
    // NewWindowGeometry.
    const auto open = std::ranges::count_if(m_mdiArea->subWindowList(),
                                            [](const QMdiSubWindow* window) { return !window->isMinimized(); });
    m_mdiArea->addSubWindow(child);
    // Placed inside the visible workspace, so its close box and contents
    // can be reached.
    child->setGeometry(NewWindowGeometry(m_mdiArea->viewport()->size(), static_cast<int>(open), WindowStep()));
    child->show();
    m_mdiArea->setActiveSubWindow(child);
    // When the last child goes, UpdateMenuBar switches back to the no-project menus. This is
    // skipped while the frame itself is closing.
    connect(child, &QObject::destroyed, this, [this] {
        if (!m_closing)
            UpdateMenuBar();
    });
    // Renaming or Save As changes the caption; the main window's title follows.
    connect(child, &QWidget::windowTitleChanged, this, [this, child](const QString& caption) {
        // Only the active window's caption changes the title, so renaming a background window
        // leaves it alone.
        if (m_mdiArea->activeSubWindow() == child)
            setWindowTitle("Tonewright - " + caption);
    });
    UpdateMenuBar();
    return child;
}

void CMainFrame::ArrangeIcons()
{
    int x = 0;
    // Minimized windows are laid left to right along the bottom of the viewport. Two icons 160
    // pixels wide go to x=0 and x=160. Other windows are not moved.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, m_mdiArea->viewport()->height() - window->height());
        x += window->width();
    }
}

void CMainFrame::CascadeWindows()
{
    std::vector<QMdiSubWindow*> windows;
    // Stacking order runs bottom-most first, so raising each in turn keeps their relative order.
    // Hidden and minimized windows are left out of the count and the layout.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!window->isMinimized() && !window->isHidden())
            windows.push_back(window);
    }
    const std::vector<QRect> frames =
        CascadeGeometries(m_mdiArea->viewport()->size(), static_cast<int>(windows.size()), WindowStep());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // A maximized window is restored to normal before it gets its cascade frame.
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(frames[i]);
        windows[i]->raise();
    }
}

int CMainFrame::WindowStep() const
{
    constexpr int kMinimumStep = 20;
    // The style's title-bar height, at least 20: a style reporting 18 gives 20.
    return std::max(m_mdiArea->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_mdiArea), kMinimumStep);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A changed project asks first, its window brought to the front so the
    // user sees which one is meant; Cancel keeps the program running.
    for (CChildFrame* child : ChildFrames()) {
        // QuerySave runs for each child in turn, and the first refusal cancels the close. A
        // modified window that is minimized is asked without being brought forward.
        if (child->Document()->IsModified() && !child->isMinimized())
            m_mdiArea->setActiveSubWindow(child);
        if (!child->QuerySave()) {
            event->ignore();
            return;
        }
    }
    // Settings are written only after every save query has passed.
    if (CTwr4App* app = CTwr4App::Instance())
        app->WriteChangedSettings();
    m_closing = true;
    CloseAllProjectWindows();
    event->accept();
}

bool CMainFrame::CloseAllProjectWindows()
{
    std::vector<CChildFrame*> children = ChildFrames();
    // Virtual projects move to the front; the relative order of the rest is kept.
    std::stable_partition(children.begin(), children.end(), [](CChildFrame* child) {
        Project* project = child->Document()->GetProject();
        return project && project->IsVirtual();
    });
    for (CChildFrame* child : children) {
        // Each child is removed from the workspace and deleted by the unique_ptr at the end of its
        // iteration. The result is always true.
        m_mdiArea->removeSubWindow(child);
        std::unique_ptr<CChildFrame> owned(child);
    }
    return true;
}

void CMainFrame::CreateActions()
{
    // One action per table entry. The id is kept as object name and data. Application-wide
    // shortcuts fire whichever project window has focus.
    for (const CommandInfo& info : CommandTable()) {
        const QList<QKeySequence> keys = CommandKeys(info);
        auto* action =
            new QAction(info.menuText.empty() ? FromUtf8(info.statusText) : MenuItemText(info.menuText, keys), this);
        action->setObjectName(QString::number(info.id));
        action->setData(info.id);
        action->setStatusTip(FromUtf8(info.statusText));
        action->setToolTip(PlainText(info));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (const QString icon = IconPath(info.id); !icon.isEmpty())
            action->setIcon(QIcon(icon));
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        addAction(action);
        m_actions.emplace(info.id, action);
    }
}

QAction* CMainFrame::MenuAction(int command, const char* menuTwoText)
{
    // at() throws for a command without an action. Without menu-2 text, or with text equal to the
    // main label, the shared action is returned. Otherwise a second action is created without
    // shortcuts and recorded in m_extraActions, so UpdateCommandStates keeps it in step.
    QAction* action = m_actions.at(command);
    const QString text = menuTwoText ? MenuItemText(menuTwoText, action->shortcuts()) : QString();
    if (!menuTwoText || action->text() == text)
        return action;
    // The same command under the other text of menu 2; the keys stay with
    // the main action.
    auto* item = new QAction(text, this);
    item->setStatusTip(action->statusTip());
    item->setData(command);
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
    connect(item, &QAction::triggered, this, [this, command] { RouteCommand(command); });
    m_extraActions.emplace(command, item);
    return item;
}

void CMainFrame::AddOperationItems(QMenu* menu, OperationMenu which)
{
    bool first = true;
    for (const Operation& operation : Operations()) {
        // Operations appear in Operations() order, and entries marked modeOfPrevious are left out.
        // separatorBefore is ignored for the first item shown, so the menu never starts with a
        // separator.
        if (operation.menu != which || operation.modeOfPrevious)
            continue;
        if (operation.separatorBefore && !first)
            menu->addSeparator();
        menu->addAction(MenuAction(operation.command));
        first = false;
    }
}

std::vector<QMenu*> CMainFrame::BuildMenus(std::span<const MenuEntry> layout)
{
    std::vector<QMenu*> bar;
    // Menu starts a new top-level menu, Submenu nests, End closes the innermost, and the other
    // kinds add to the innermost. The layout must open with a Menu and close every Submenu it
    // opens.
    std::vector<QMenu*> open; // the menu being built and the menus around it
    for (const MenuEntry& entry : layout) {
        switch (entry.kind) {
        case MenuEntryKind::Menu:
            bar.push_back(new QMenu(QString::fromUtf8(entry.text), this));
            open.push_back(bar.back());
            break;
        case MenuEntryKind::Submenu:
            open.push_back(open.back()->addMenu(QString::fromUtf8(entry.text)));
            break;
        case MenuEntryKind::End:
            open.pop_back();
            break;
        case MenuEntryKind::Item:
            open.back()->addAction(MenuAction(entry.command, entry.text));
            break;
        case MenuEntryKind::Separator:
            open.back()->addSeparator();
            break;
        case MenuEntryKind::Operations:
            AddOperationItems(open.back(), entry.operations);
            break;
        }
    }
    return bar;
}

void CMainFrame::CreateMenus()
{
    // Menu 2 while no project window exists, menu 3 while one is active.
    m_noProjectMenus = BuildMenus(NoProjectMenuLayout());
    m_projectMenus = BuildMenus(ProjectMenuLayout());

    // The recent files stand above Exit in both Project menus.
    for (QMenu* menu : {m_noProjectMenus.front(), m_projectMenus.front()}) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            FillRecentFileItems(menu, m_actions.at(kExit), [](const QString& file) {
                if (!OpenFileAsProject(file))
                    RemoveRecentFile(file);
            });
        });
    }

    // The Window menu is found by its exact title "&Window" in the project layout. If no menu has
    // that title, the window list is never filled.
    const auto window = std::ranges::find(m_projectMenus, QString("&Window"), &QMenu::title);
    m_windowMenu = window == m_projectMenus.end() ? nullptr : *window;
    if (m_windowMenu)
        connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { FillWindowList(m_windowMenu); });

    // Enabled and checked states are refreshed just before any menu of either bar is shown.
    for (QMenu* menu : m_projectMenus)
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    for (QMenu* menu : m_noProjectMenus)
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::CreateToolBars()
{
    m_topToolBar = new QToolBar("Toolbar", this);
    m_topToolBar->setObjectName("topToolBar");
    m_topToolBar->setMovable(false);
    // Zero slots become separators.
    for (const int id : kTopToolBar) {
        if (id == 0)
            m_topToolBar->addSeparator();
        else
            m_topToolBar->addAction(m_actions.at(id));
    }
    addToolBar(Qt::TopToolBarArea, m_topToolBar);

    m_bottomToolBar = new QToolBar("Zoom", this);
    m_bottomToolBar->setObjectName("bottomToolBar");
    m_bottomToolBar->setMovable(false);
    m_bottomToolBar->setIconSize(QSize(32, 16));
    for (const int id : kBottomToolBar) {
        if (id == 0) {
            m_bottomToolBar->addSeparator();
            continue;
        }
        m_bottomToolBar->addAction(m_actions.at(id));
        // Zoom buttons get a fixed 38x24 size around their 32x16 icons.
        if (QWidget* button = m_bottomToolBar->widgetForAction(m_actions.at(id)))
            button->setFixedSize(38, 24);
    }
    addToolBar(Qt::BottomToolBarArea, m_bottomToolBar);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    bar->setSizeGripEnabled(true);
    m_progress = new CStatusProgress(bar);
    // Any new message hides the progress display. A cleared message is replaced by "Ready", so the
    // bar never stays blank.
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        m_progress->hide();
        if (message.isEmpty())
            statusBar()->showMessage("Ready");
    });
    bar->showMessage("Ready");
}

void CMainFrame::InstallHandlers()
{
    // Frame handlers; the copies that AddProjectWindow puts on a view take precedence while that
    // view is active.
    SetHandler(kDeleteHdProject, [this] { DeleteHdProject(this); });
    SetHandler(kRecord, [this] { RecordCommand(this); });
    SetHandler(kMagicEye, [this] {
        MagicEyeDialog dialog(this);
        dialog.exec();
    });
    SetHandler(kHelp, [this] {
        CTwr4App* app = CTwr4App::Instance();
        HelpDialog dialog(app ? app->HelpText() : QString(), this);
        dialog.exec();
    });
    SetHandler(kOpenRam, [this] { OpenProjectCommand(ProjectFileKind::Ram, this); });
    SetHandler(kOpenHd, [this] { OpenProjectCommand(ProjectFileKind::Hd, this); });
    SetHandler(kOpenVirtual, [this] { OpenProjectCommand(ProjectFileKind::Virtual, this); });
}

void CMainFrame::InstallFrameworkHandlers()
{
    // Exit goes through close(), so closeEvent's save queries still run.
    m_framework.SetHandler(kExit, [this] { close(); });
    m_framework.SetHandler(kCascade, [this] { CascadeWindows(); });
    m_framework.SetHandler(kTile, [this] { m_mdiArea->tileSubWindows(); });
    m_framework.SetHandler(kArrangeIcons, [this] { ArrangeIcons(); });
    m_framework.SetHandler(kToggleToolbar, [this] {
        // Both toolbars follow the top one's visibility.
        const bool show = m_topToolBar->isHidden();
        m_topToolBar->setVisible(show);
        m_bottomToolBar->setVisible(show);
    });
    m_framework.SetHandler(kToggleStatusbar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    InstallFrameworkChecks();
}

void CMainFrame::InstallFrameworkChecks()
{
    // Check marks report the actual visibility rather than a stored flag.
    m_framework.SetCheckState(kToggleToolbar, CheckStyle::Check, [this] { return !m_topToolBar->isHidden(); });
    m_framework.SetCheckState(kToggleStatusbar, CheckStyle::Check, [this] { return !statusBar()->isHidden(); });
}

void CMainFrame::UpdateMenuBar()
{
    // Command states are refreshed on every call. The bar is rebuilt only when the
    // project/no-project choice changes, or on the first call while it is still empty. clear()
    // only detaches the menus, which the frame keeps for reuse.
    UpdateCommandStates();
    const bool projectMenu = !m_mdiArea->subWindowList().isEmpty();
    if (projectMenu == m_showsProjectMenu && !menuBar()->actions().isEmpty())
        return;
    m_showsProjectMenu = projectMenu;
    menuBar()->clear();
    for (QMenu* menu : projectMenu ? m_projectMenus : m_noProjectMenus)
        menuBar()->addMenu(menu);
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    // The open project windows follow the last separator, as numbered items.
    const QList<QAction*> items = menu->actions();
    // Items from the last opening are recognised by the windowItem property, removed, and deleted
    // later.
    for (QAction* action : items) {
        if (action->property("windowItem").toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    int number = 1;
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    // The separator appears only when there are windows, and it is tagged too, so it is removed
    // the next time.
    if (!windows.isEmpty()) {
        QAction* separator = menu->addSeparator();
        separator->setProperty("windowItem", true);
    }
    for (QMdiSubWindow* window : windows) {
        // Windows are numbered from 1 in creation order with a mnemonic, as in "&1 Song". The
        // current window is checked.
        auto* action = menu->addAction(QString("&%1 %2").arg(number++).arg(window->windowTitle()));
        action->setProperty("windowItem", true);
        action->setCheckable(true);
        action->setChecked(window == m_mdiArea->currentSubWindow());
        // A stale item whose window has since closed does nothing.
        const QPointer<QMdiSubWindow> target(window);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdiArea->setActiveSubWindow(target);
        });
    }
}
