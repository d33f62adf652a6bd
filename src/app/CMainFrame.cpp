#include "app/CMainFrame.h"

#include "app/AppCommands.h"
#include "app/CStatusProgress.h"
#include "app/CTwr4App.h"
#include "app/ProjectDocument.h"
#include "app/ProjectFiles.h"
#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/TextCopy.h"
#include "dialogs/HelpDialog.h"
#include "dialogs/MagicEyeDialog.h"
#include "dialogs/NewProjectDialog.h"
#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/CommandTable.h"
#include "view/ProjectDrawing.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

using namespace AppCommand;

constexpr std::int32_t kNewProjectRate = 22050;

// Toolbar slots, 0 = gap.
constexpr std::array kTopToolBar = {57603, 0, 57635, 57634, 57637, 0, 57664, 0, 0, 32907, 32945,
                                    32944, 32812, 32813, 0, 32782, 32781, 32783, 0, 32873, 32806,
                                    32967, 32921, 0, 0, 32958, 102, 32956, 32957, 0, 32903};
constexpr std::array kBottomToolBar = {32768, 32769, 32770, 32771, 32772, 32773, 32774, 32775, 32776,
                                       32777, 32778, 0, 0, 32794, 32795, 32796, 32797};

struct ToolIcon {
    int command;
    const char* file;
};

constexpr std::array kToolIcons = std::to_array<ToolIcon>({
    {102, "play-once"}, {32768, "section-begin"}, {32769, "section-left"}, {32770, "half-section-left"},
    {32771, "pixel-per-sample"}, {32772, "zoom-in"}, {32773, "range-to-section"}, {32774, "zoom-out"},
    {32775, "show-all"}, {32776, "half-section-right"}, {32777, "section-right"}, {32778, "section-end"},
    {32781, "range-all"}, {32782, "cursor-begin"}, {32783, "cursor-end"}, {32794, "vertical-zoom-in"},
    {32795, "vertical-range-to-section"}, {32796, "vertical-zoom-out"}, {32797, "vertical-show-all"},
    {32806, "extract"}, {32812, "group"}, {32813, "ungroup"}, {32873, "normalize"}, {32903, "record"},
    {32907, "new-virtual"}, {32921, "crossfade"}, {32944, "raster-off"}, {32945, "raster-on"},
    {32956, "play-loop"}, {32957, "play-in-range"}, {32958, "stop"}, {32967, "build-loop"},
    {57603, "save"}, {57634, "copy"}, {57635, "cut"}, {57637, "insert"}, {57664, "about"},
});

QString IconPath(int command)
{
    for (const ToolIcon& icon : kToolIcons) {
        if (icon.command == command)
            return QString(":/icons/%1.svg").arg(icon.file);
    }
    return {};
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The menu text without its key hint and without the mnemonic marks.
QString PlainText(const CommandInfo& info)
{
    QString text = FromUtf8(info.menuText);
    text = text.left(text.indexOf('\t')).remove('&').trimmed();
    return text.isEmpty() ? FromUtf8(info.statusText) : text;
}

QList<QKeySequence> KeysOf(const CommandInfo& info)
{
    QList<QKeySequence> keys;
    for (const QString& key : FromUtf8(info.keys).split(';', Qt::SkipEmptyParts))
        keys.append(QKeySequence::fromString(key, QKeySequence::PortableText));
    return keys;
}

void PrintView(CTwr4View* view, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The page shows the window as it is on the screen, as large as fits.
    const QImage image = view->Image();
    if (image.isNull())
        return;
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), CommandTarget(HandlerClass::MainFrame)
{
    setObjectName("mainFrame");
    setWindowTitle("Tonewright");
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName("mdiArea");
    m_mdiArea->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(m_mdiArea);
    CreateStatusBar();
    CreateActions();
    CreateToolBars();
    CreateMenus();
    InstallHandlers();
    SetProjectWindowHost(this);
    InstallFrameworkHandlers();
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
        resize(area.width() * 17 / 20, area.height() * 17 / 20);
        move(area.center() - rect().center());
    } else {
        resize(1000, 700);
    }
}

CMainFrame::~CMainFrame()
{
    m_closing = true;
    if (CurrentProjectWindowHost() == this)
        SetProjectWindowHost(nullptr);
    // Project windows go before the frame's own parts, virtual projects
    // first: their objects refer to the tracks of physical projects.
    CloseAllProjectWindows();
}

std::optional<HandlerClass> CMainFrame::RouteCommand(int command)
{
    const QPointer<CMainFrame> guard(this);
    std::optional<HandlerClass> handledBy;
    CTwr4View* view = ActiveView();
    CTwr4Doc* doc = ActiveDocument();
    CTwr4App* app = CTwr4App::Instance();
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
    if (handledBy && guard)
        emit CommandRouted(command, *handledBy);
    return handledBy;
}

QAction* CMainFrame::CommandAction(int command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::ProjectMenu(int index) const
{
    return index >= 0 && index < static_cast<int>(m_projectMenus.size()) ? m_projectMenus[index] : nullptr;
}

QMenu* CMainFrame::NoProjectMenu(int index) const
{
    return index >= 0 && index < static_cast<int>(m_noProjectMenus.size()) ? m_noProjectMenus[index] : nullptr;
}

CChildFrame* CMainFrame::ActiveChild() const
{
    QMdiSubWindow* window = m_mdiArea->currentSubWindow();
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
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (auto* child = qobject_cast<CChildFrame*>(window))
            children.push_back(child);
    }
    return children;
}

CChildFrame* CMainFrame::NewDocument()
{
    NewProjectDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    ProjectParams params;
    params.length = dialog.Length();
    params.bits = dialog.Bits();
    params.storage = kStorageRam;
    params.trackCount = dialog.Tracks();
    params.kind = dialog.Kind();
    CopyText(params.name, "NewVip");
    CopyText(params.directory, gSettings.vipDirectory);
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
    if (!doc || !doc->GetProject())
        return nullptr;
    CTwr4Doc* document = doc.get();
    document->SetHandler(kFileSave, [document] { document->Save(); });
    document->SetHandler(kFileSaveAs, [this, document] { SaveProjectAs(*document, this); });
    auto* child = new CChildFrame(std::move(doc));
    CTwr4View* view = child->View();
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
    install(kHelp, [this] { Execute(kHelp); });
    install(kExportSample, [this, viewRef] {
        if (viewRef && viewRef->GetProject())
            ExportSampleCommand(viewRef->GetProject(), this);
    });
    const QPointer<CChildFrame> childRef(child);
    install(kRenameProject, [this, viewRef, childRef] {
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
    m_mdiArea->addSubWindow(child);
    child->resize(m_mdiArea->width() * 3 / 4, m_mdiArea->height() * 2 / 3);
    child->show();
    m_mdiArea->setActiveSubWindow(child);
    connect(child, &QObject::destroyed, this, [this] {
        if (!m_closing)
            UpdateMenuBar();
    });
    UpdateMenuBar();
    return child;
}

void CMainFrame::RedrawActiveChild()
{
    if (CTwr4View* view = ActiveView()) {
        view->RedrawWindow();
        view->repaint();
    }
}

void CMainFrame::MinimizeActiveChild()
{
    if (CChildFrame* child = ActiveChild())
        child->showMinimized();
}

void CMainFrame::ArrangeIcons()
{
    int x = 0;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, m_mdiArea->viewport()->height() - window->height());
        x += window->width();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A changed project asks first; Cancel keeps the program running.
    for (CChildFrame* child : ChildFrames()) {
        if (!child->QuerySave()) {
            event->ignore();
            return;
        }
    }
    if (CTwr4App* app = CTwr4App::Instance())
        app->WriteChangedSettings();
    m_closing = true;
    CloseAllProjectWindows();
    event->accept();
}

bool CMainFrame::CloseAllProjectWindows()
{
    std::vector<CChildFrame*> children = ChildFrames();
    std::stable_partition(children.begin(), children.end(), [](CChildFrame* child) {
        Project* project = child->Document()->GetProject();
        return project && project->IsVirtual();
    });
    for (CChildFrame* child : children) {
        m_mdiArea->removeSubWindow(child);
        std::unique_ptr<CChildFrame> owned(child);
    }
    return true;
}

void CMainFrame::CreateActions()
{
    for (const CommandInfo& info : CommandTable()) {
        auto* action = new QAction(FromUtf8(info.menuText.empty() ? info.statusText : info.menuText), this);
        action->setObjectName(QString::number(info.id));
        action->setData(info.id);
        action->setStatusTip(FromUtf8(info.statusText));
        action->setToolTip(PlainText(info));
        action->setShortcuts(KeysOf(info));
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (const QString icon = IconPath(info.id); !icon.isEmpty())
            action->setIcon(QIcon(icon));
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        addAction(action);
        m_actions.emplace(info.id, action);
    }
    for (const int id : {kToggleToolbar, kToggleStatusbar}) {
        m_actions[id]->setCheckable(true);
        m_actions[id]->setChecked(true);
    }
}

QAction* CMainFrame::MenuAction(int command, const char* menuTwoText)
{
    QAction* action = m_actions.at(command);
    if (!menuTwoText || action->text() == QString::fromUtf8(menuTwoText))
        return action;
    // The same command under the other text of menu 2; the keys stay with
    // the main action.
    auto* item = new QAction(QString::fromUtf8(menuTwoText), this);
    item->setStatusTip(action->statusTip());
    item->setData(command);
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
    connect(item, &QAction::triggered, this, [this, command] { RouteCommand(command); });
    m_extraActions.emplace(command, item);
    return item;
}

void CMainFrame::AddItems(QMenu* menu, std::initializer_list<int> commands)
{
    for (const int id : commands) {
        if (id == 0)
            menu->addSeparator();
        else
            menu->addAction(MenuAction(id));
    }
}

QMenu* CMainFrame::AddPopup(QMenu* parent, const char* title, std::initializer_list<int> commands)
{
    QMenu* menu = parent ? parent->addMenu(QString::fromUtf8(title)) : new QMenu(QString::fromUtf8(title), this);
    AddItems(menu, commands);
    return menu;
}

void CMainFrame::CreateMenus()
{
    // Menu 2: while no project window exists.
    auto* project2 = new QMenu("Project", this);
    QMenu* open2 = project2->addMenu("Open Project...");
    open2->addAction(MenuAction(kOpenRam, "Ram\tl"));
    open2->addAction(MenuAction(kOpenHd, "HD\tL"));
    open2->addAction(MenuAction(kOpenVirtual, "Virtual\to"));
    project2->addAction(MenuAction(kImportSampleNoProject));
    project2->addAction(MenuAction(kRecord));
    project2->addAction(MenuAction(kDeleteHdProject));
    project2->addSeparator();
    project2->addAction(MenuAction(kExit));
    auto* view2 = new QMenu("View", this);
    view2->addAction(MenuAction(kToggleToolbar, "&Toolbar"));
    view2->addAction(MenuAction(kToggleStatusbar, "&Statusbar"));
    auto* setup2 = new QMenu("Setup", this);
    setup2->addAction(MenuAction(kSystem, "System...\ty"));
    auto* help2 = new QMenu("&Help", this);
    help2->addAction(MenuAction(kHelp, "Help"));
    help2->addAction(MenuAction(kAbout, "&About Tonewright..."));
    help2->addAction(MenuAction(kMagicEye));
    m_noProjectMenus = {project2, view2, setup2, help2};

    // Menu 3: while a project window is active.
    auto* project = new QMenu("&Project", this);
    AddPopup(project, "Open Project...", {kOpenRam, kOpenHd, kOpenVirtual});
    AddItems(project, {kNewVirtual, 0, kFileSave, kFileSaveAs, 32960, kRenameProject, 0, kImportSample,
                         kExportSample, 0, kRecord, kDeleteHdProject, 0, kExit});

    auto* object = new QMenu("&Object", this);
    AddItems(object, {32809, 0, 32810, 32811, 32814, 32939, 32819, 32864, 0, 32940, 32941, 32942, 32818, 0,
                         32812, 32813, 32815, 32817, 0, 32911, 32933, 32910});
    object->addSeparator();
    AddPopup(object, "Drawmode", {32946, 32947, 0, 32948, 32949});

    auto* cut = AddPopup(nullptr, "&Cut", {57635, 57634, 57637, 32804, 0, 32806, 32807, 32929, 32922, 32921});
    auto* edit = AddPopup(nullptr, "&Edit", {32968, 32969, 0, 32867, 32870, 32871, 32868, 32869, 0, 32873, 32872,
                                             32967, 0, 32919, 32920, 32936, 0, 32918, 32951, 32952, 32914});

    auto* range = AddPopup(nullptr, "&Range", {32781, 32876, 32874, 32875, 32779, 32780, 0, 32782, 32783, 0,
                                               32877, 32878, 32879, 32880, 0, 32881, 32890});
    range->addSeparator();
    AddPopup(range, "Store Range", {32820, 32821, 32822, 32823, 32824, 32825, 32826, 32827, 32828, 32829, 0, 32830});
    AddPopup(range, "Get Range", {32831, 32832, 32833, 32834, 32835, 32836, 32837, 32838, 32839, 32840});
    AddPopup(range, "Store Cursor", {32843, 32844, 32845, 32846, 32847, 32848, 32849, 32850, 32851, 32852, 0, 32842});
    AddPopup(range, "Get Cursor", {32853, 32854, 32855, 32856, 32857, 32858, 32859, 32860, 32861, 32862});
    range->addSeparator();
    AddItems(range, {32924, 32923, 32937, 0, 32945, 32944, 32966});

    auto* setup = AddPopup(nullptr, "Se&tup", {kSystem, 32954, 32970, 0});
    AddPopup(setup, "Units", {32884, 32885, 32886, 32887, 32888, 32889});
    setup->addAction(MenuAction(32882));
    AddPopup(setup, "Grid View", {32892, 32893, 32894, 32895, 32896});
    AddItems(setup, {0, 32930, 32931, 32965, 32950, 0, kToggleToolbar, kToggleStatusbar});

    auto* special = AddPopup(nullptr, "S&pecial", {kPlayOnce, 32956, 32957, 32958, 0, 32912, 32913, 32915, 32916,
                                                   0, 32934, 0, 32971, 32972});

    m_windowMenu = AddPopup(nullptr, "&Window", {kCascade, kTile, kArrangeIcons, 0});
    AddPopup(m_windowMenu, "Sections", {32787, 32788, 32789});
    AddPopup(m_windowMenu, "Horizontal", {32768, 32769, 32770, 32771, 32772, 32773, 32774, 32775, 32776, 32777,
                                          32778});
    AddPopup(m_windowMenu, "Vertical", {32790, 32791, 32792, 32793, 32794, 32795, 32796, 32797, 32798, 32799,
                                        32800});
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { FillWindowList(m_windowMenu); });

    auto* help = AddPopup(nullptr, "&Help", {kHelp, kAbout, kMagicEye});
    m_projectMenus = {project, object, cut, edit, range, setup, special, m_windowMenu, help};
}

void CMainFrame::CreateToolBars()
{
    m_topToolBar = new QToolBar("Toolbar", this);
    m_topToolBar->setObjectName("topToolBar");
    m_topToolBar->setMovable(false);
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
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        m_progress->hide();
        if (message.isEmpty())
            statusBar()->showMessage("Ready");
    });
    bar->showMessage("Ready");
}

void CMainFrame::InstallHandlers()
{
    SetHandler(kDeleteHdProject, [this] { DeleteHdProject(this); });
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
    m_framework.SetHandler(kExit, [this] { close(); });
    m_framework.SetHandler(kCascade, [this] { m_mdiArea->cascadeSubWindows(); });
    m_framework.SetHandler(kTile, [this] { m_mdiArea->tileSubWindows(); });
    m_framework.SetHandler(kArrangeIcons, [this] { ArrangeIcons(); });
    m_framework.SetHandler(kToggleToolbar, [this] {
        const bool show = !m_topToolBar->isVisible();
        m_topToolBar->setVisible(show);
        m_bottomToolBar->setVisible(show);
        UpdateToggleChecks();
    });
    m_framework.SetHandler(kToggleStatusbar, [this] {
        statusBar()->setVisible(!statusBar()->isVisible());
        UpdateToggleChecks();
    });
}

void CMainFrame::UpdateToggleChecks()
{
    const auto setChecked = [this](int id, bool checked) {
        m_actions.at(id)->setChecked(checked);
        const auto [first, last] = m_extraActions.equal_range(id);
        for (auto it = first; it != last; ++it)
            it->second->setChecked(checked);
    };
    setChecked(kToggleToolbar, !m_topToolBar->isHidden());
    setChecked(kToggleStatusbar, !statusBar()->isHidden());
}

void CMainFrame::UpdateMenuBar()
{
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
    for (QAction* action : items) {
        if (action->property("windowItem").toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    int number = 1;
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (!windows.isEmpty()) {
        QAction* separator = menu->addSeparator();
        separator->setProperty("windowItem", true);
    }
    for (QMdiSubWindow* window : windows) {
        auto* action = menu->addAction(QString("&%1 %2").arg(number++).arg(window->windowTitle()));
        action->setProperty("windowItem", true);
        action->setCheckable(true);
        action->setChecked(window == m_mdiArea->currentSubWindow());
        const QPointer<QMdiSubWindow> target(window);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdiArea->setActiveSubWindow(target);
        });
    }
}
