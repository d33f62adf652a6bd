/*
 * Connects the project commands to file dialogs and to the format loaders and writers. FactsOf and
 * ProjectFileFilter give each project kind its directory setting, dialog title, extension and
 * filter. The Ask functions run non-native dialogs and return an empty text on Cancel. Every open
 * goes through OpenFileAsProject, which either brings an already open project forward or loads the
 * file into a new window. Each success puts the file first in the recent files.
 */
#include "app/ProjectFiles.h"

#include "app/ProjectDocument.h"
#include "app/RecentFiles.h"
#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dialogs/ExportSampleDialog.h"
#include "formats/HdProjectFiles.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectFile.h"
#include "formats/SampleExport.h"
#include "formats/SampleImport.h"
#include "formats/VirtualProjectFile.h"
#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/CTwr4Doc.h"
#include "view/GuiProjectHost.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"

#include <QFileDialog>

using namespace twr;

namespace {

// What the file dialogs of each kind of project use: the directory setting,
// the title of the open dialog and the extension.
struct KindFacts {
    DirectoryKind directory;
    const char* title;
    const char* extension;
};

KindFacts FactsOf(ProjectFileKind kind)
{
    // The RAM case breaks out to the return below, so a value outside the three kinds also gets
    // the RAM facts.
    switch (kind) {
    case ProjectFileKind::Hd:
        return {DirectoryKind::Hd, "Load HD-Project...", "hdp"};
    case ProjectFileKind::Virtual:
        return {DirectoryKind::Vip, "Load virtual Project ...", "vip"};
    case ProjectFileKind::Ram:
        break;
    }
    return {DirectoryKind::Ram, "Load RAM-Project...", "rap"};
}

constexpr const char* kWaveFilter = "Wave files (*.wav);;All Files (*)";

// A loaded project gets its window; without one it is freed again.
bool ShowLoadedProject(Project* project)
{
    if (!project)
        return false;
    if (!AdoptProjectDocument(project)) {
        ShowMessage("Could not open new project");
        return false;
    }
    return true;
}

// The file went through the loaders into a window of its own: it heads the
// recent files.
bool OpenAndRemember(const QString& path, Project* (*load)(const char*))
{
    // A null project from the loader counts as failure; only a file that got its window reaches
    // AddRecentFile.
    if (path.isEmpty() || !ShowLoadedProject(load(path.toUtf8().constData())))
        return false;
    AddRecentFile(path);
    return true;
}

} // namespace

ProjectFileKind KindOf(const Project* project)
{
    // Virtual is checked first, so a virtual project counts as Virtual whatever its storage.
    // Otherwise only HD storage gives Hd, and any other storage value gives Ram.
    if (project->IsVirtual())
        return ProjectFileKind::Virtual;
    return project->storage == kStorageHd ? ProjectFileKind::Hd : ProjectFileKind::Ram;
}

const char* ProjectFileFilter(ProjectFileKind kind)
{
    switch (kind) {
    case ProjectFileKind::Ram:
        return "RAM-Projects (*.rap);;All Files (*)";
    case ProjectFileKind::Hd:
        return "HD-Projects (*.hdp);;All Files (*)";
    case ProjectFileKind::Virtual:
        return "Virtual Projects (*.vip);;All Files (*)";
    }
    // Reached only for a value outside the three kinds.
    return "";
}

QString AskProjectFileName(QWidget* parent, const QString& title, const Project* project)
{
    QFileDialog dialog(parent, title, QString::fromUtf8(project->directory), ProjectFileFilter(KindOf(project)));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without extension gets the one of the project's kind
    // (before the dialog checks whether the file exists), so that the open
    // dialogs show the file.
    dialog.setDefaultSuffix(FactsOf(KindOf(project)).extension);
    dialog.selectFile(QString::fromUtf8(project->name));
    // Accepted with no file selected is treated like Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return WithProjectExtension(dialog.selectedFiles().constFirst(), KindOf(project));
}

QString WithProjectExtension(const QString& path, ProjectFileKind kind)
{
    // Only the last path segment is checked. For Ram, "/takes.v2/take" becomes
    // "/takes.v2/take.rap" and "take.old" stays as it is. A path ending in '/' has an empty name
    // and comes back unchanged.
    const QString name = path.section('/', -1);
    if (name.isEmpty() || name.contains('.'))
        return path;
    return path + '.' + FactsOf(kind).extension;
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter)
{
    QFileDialog dialog(parent, title, directory, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void OpenProjectCommand(ProjectFileKind kind, QWidget* parent)
{
    const QString path =
        AskOpenFileName(parent, FactsOf(kind).title, QString::fromStdString(DirectoryFor(FactsOf(kind).directory)),
                        ProjectFileFilter(kind));
    if (path.isEmpty())
        return;
    // The directory is remembered before the load, so it is kept even when the file fails to open.
    RememberDialogDirectory(kind, path);
    (void)OpenFileAsProject(path);
}

void OpenProjectPath(const char* path)
{
    (void)OpenFileAsProject(QString::fromUtf8(path));
}

void ImportSampleCommand(QWidget* parent)
{
    const QString path =
        AskOpenFileName(parent, "Import sample...", QString::fromUtf8(gSettings.importDirectory), kWaveFilter);
    if (path.isEmpty())
        return;
    RememberDirectory(DirectoryKind::Import, path.toUtf8().constData());
    (void)OpenAndRemember(path, ImportSample);
}

bool OpenFileAsProject(const QString& path)
{
    // A second window on the same file would save over the first one's work.
    if (Project* open = FindOpenProjectFile(path.toUtf8().constData())) {
        BringProjectToFront(open);
        AddRecentFile(path);
        return true;
    }
    return OpenAndRemember(path, OpenProjectFile);
}

int OpenFilesAsProjects(const QStringList& paths)
{
    int opened = 0;
    // A file that is already open counts as opened too, since OpenFileAsProject returns true for
    // it.
    for (const QString& path : paths)
        opened += OpenFileAsProject(path) ? 1 : 0;
    return opened;
}

void ExportSampleCommand(Project* project, QWidget* parent)
{
    ExportSampleDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().isEmpty())
        return;
    const QByteArray path = dialog.ChosenPath().toUtf8();
    // The export dialog's directory goes into the Import setting, so the next import dialog opens
    // where the export went.
    RememberDirectory(DirectoryKind::Import, path.constData());
    (void)ExportSample(project, path.constData(), dialog.ChosenFormat());
}

void RememberDialogDirectory(ProjectFileKind kind, const QString& path)
{
    RememberDirectory(FactsOf(kind).directory, path.toUtf8().constData());
}

void InstallSourceProjectWindows()
{
    SetSourceProjectHook([](Project* source) {
        // A window that cannot be made frees the project; the loader then
        // no longer finds it and leaves its objects out with a message.
        if (!AdoptProjectDocument(source))
            return;
        // Minimising happens only when ProjectFrame finds a frame for the adopted project.
        if (CChildFrame* child = ProjectFrame(source))
            child->showMinimized();
    });
}

void RemoveSourceProjectWindows()
{
    // An empty hook stops source projects from getting windows.
    SetSourceProjectHook({});
}

bool SaveProjectAs(CTwr4Doc& doc, QWidget* parent)
{
    Project* project = doc.GetProject();
    if (!project)
        return false;
    const QByteArray path = AskProjectFileName(parent, "Project save as...", project).toUtf8();
    if (path.isEmpty())
        return false;
    // The directory is remembered as soon as a path is chosen, before the move that may still
    // fail.
    RememberDialogDirectory(KindOf(project), QString::fromUtf8(path));
    char directory[kProjectDirectorySize];
    char name[kProjectNameSize];
    SplitProjectPath(path.constData(), directory, name);
    // The block files are moved first. Marking the file as loaded, updating title and caption, and
    // saving all happen only after the move succeeds.
    if (!MoveProject(project, directory, name))
        return false;
    // The dialog asked before replacing an existing file.
    project->loadedFromFile = 1;
    UpdateProjectTitle(project);
    if (CChildFrame* child = ProjectFrame(project))
        child->UpdateCaption();
    return doc.Save();
}
