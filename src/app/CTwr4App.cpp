#include "app/CTwr4App.h"

#include "app/CMainFrame.h"
#include "app/EditRecoveryOffer.h"
#include "app/ProjectDocument.h"
#include "app/ProjectFiles.h"
#include "app/RecentFiles.h"
#include "commands/ProjectWindowCommands.h"
#include "core/CommandIds.h"
#include "core/FileHandles.h"
#include "core/Settings.h"
#include "core/ShowMessage.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DialogSizing.h"
#include "dialogs/SystemDialog.h"
#include "view/SoundControl.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPalette>

using namespace twr;

// The images live in this library; a static library needs its resources
// registered by name.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

constexpr const char* kHelpFileName = "twrhelp.txt";

// A key typed into a dialog of its own window belongs to that dialog, as
// the accelerators of the main window do not reach dialogs.
// (Alt keys stay shortcuts: they are the dialog's own mnemonics.)
bool IsDialogKey(QObject* receiver, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !qobject_cast<QDialog*>(widget->window()))
        return false;
    return !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier);
}

} // namespace

CTwr4App::CTwr4App(int& argc, char** argv) : QApplication(argc, argv), CommandTarget(HandlerClass::Application)
{
    setApplicationName("Tonewright");
    setApplicationDisplayName("Tonewright");
    setOrganizationName("VORN");
    InitResources();
    setWindowIcon(QIcon(":/icons/tonewright.svg"));
    RegisterProjectWindowCommands();
}

CTwr4App::~CTwr4App()
{
    ExitInstance();
}

void CTwr4App::ExitInstance()
{
    const bool ownsSink = m_ownsMessageSink;
    RemoveSourceProjectWindows();
    m_mainFrame.reset();
    // After the project windows: closing a played project stops its playback.
    m_sound.reset();
    if (ownsSink)
        SetMessageSink({});
    m_ownsMessageSink = false;
    if (m_globalsReady)
        ReleaseGlobals();
    m_globalsReady = false;
}

CTwr4App* CTwr4App::Instance()
{
    return qobject_cast<CTwr4App*>(QCoreApplication::instance());
}

bool CTwr4App::InitInstance(StartOptions options)
{
    InstallHandlers();
    SetDialogColours();
    if (!m_dialogSizing) {
        m_dialogSizing = std::make_unique<DialogSizing>();
        installEventFilter(m_dialogSizing.get());
    }
    m_mainFrame = std::make_unique<CMainFrame>();
    CMainFrame* frame = m_mainFrame.get();
    if (options.messageBoxes) {
        m_ownsMessageSink = true;
        SetMessageSink([this](std::string_view text) {
            QMessageBox box(QMessageBox::NoIcon, "Tonewright",
                            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok,
                            m_mainFrame.get());
            box.exec();
        });
    }
    frame->show();
    frame->repaint();

    if (!InitGlobals())
        return false;
    m_globalsReady = true;
    ReadSettings();
    ReadRecentFiles();
    // The playback buffers come from the buffer settings; without them the
    // program does not start.
    m_sound = std::make_unique<SoundControl>();
    if (!m_sound->AllocateBuffers())
        return false;
    LoadHelpText();
    InstallSourceProjectWindows();
    // The program font is made from gFont where text is drawn.
    if (options.startScreen)
        ShowAbout();
    ReportFileHandles(RequestFileHandles());
    if (options.recovery)
        (void)OfferEditRecovery(frame, RecoveryDirectories());
    return true;
}

void CTwr4App::LoadHelpText()
{
    m_helpText.clear();
    for (const QString& directory : {applicationDirPath(), QDir::currentPath()}) {
        QFile file(QDir(directory).filePath(kHelpFileName));
        if (file.open(QIODevice::ReadOnly)) {
            m_helpText = QString::fromUtf8(file.readAll());
            return;
        }
    }
    ShowMessage("Cannot open Helpfile (twrhelp.txt)");
}

void CTwr4App::WriteChangedSettings() const
{
    if (!m_globalsReady)
        return;
    (void)WriteSettings();
    (void)WriteRecentFiles();
}

int CTwr4App::OpenCommandLineFiles(const QStringList& arguments)
{
    QStringList files = arguments.mid(1);
    // "--" only separates the files from the toolkit's own options.
    files.removeAll(QStringLiteral("--"));
    return OpenFilesAsProjects(files);
}

bool CTwr4App::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && IsDialogKey(receiver, event)) {
        event->accept();
        return true;
    }
    return QApplication::notify(receiver, event);
}

void CTwr4App::SetDialogColours()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette, "QDialog");
}

void CTwr4App::InstallHandlers()
{
    using namespace CommandId;
    SetHandler(kAbout, [this] { ShowAbout(); });
    SetHandler(kSystem, [this] { ShowSystemDialog(); });
    SetHandler(kImportSample, [this] { ImportSampleCommand(m_mainFrame.get()); });
    SetHandler(kImportSampleNoProject, [this] { ImportSampleCommand(m_mainFrame.get()); });
    SetHandler(kFileOpen, [this] { OpenProjectCommand(ProjectFileKind::Hd, m_mainFrame.get()); });
    SetHandler(kFileNew, [this] {
        if (m_mainFrame)
            m_mainFrame->NewDocument();
    });
}

void CTwr4App::ShowAbout()
{
    AboutDialog dialog(m_mainFrame.get());
    dialog.exec();
}

void CTwr4App::ShowSystemDialog()
{
    // The buffers may be made anew while the dialog is open.
    if (m_sound)
        m_sound->Stop();
    SystemDialog dialog(m_mainFrame.get(), [this] {
        if (m_sound)
            m_sound->ReallocateBuffers();
    });
    dialog.exec();
}
