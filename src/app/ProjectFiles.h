#pragma once

#include <QString>
#include <QStringList>

class CTwr4Doc;
class QWidget;
namespace twr {
struct Project;
}

// The file side of the project commands: the file dialogs of opening,
// importing and exporting, and the hand-over of the chosen file to the
// loaders and writers of the file formats. GUI thread only.

enum class ProjectFileKind { Ram, Hd, Virtual };

ProjectFileKind KindOf(const twr::Project* project);
// "RAM-Projects (*.rap);;All Files (*)" and the like.
const char* ProjectFileFilter(ProjectFileKind kind);

// A non-native save dialog in the project's directory with its name preset
// and the filter of its kind; the chosen path, or an empty text on Cancel.
QString AskProjectFileName(QWidget* parent, const QString& title, const twr::Project* project);

// The path with ".rap", ".hdp" or ".vip" added when its file name has no
// extension.
QString WithProjectExtension(const QString& path, ProjectFileKind kind);

// A non-native open-file dialog; the chosen path, or an empty text on Cancel.
// filter uses the "Name (*.ext);;All Files (*)" form.
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter);

// "Load RAM-Project...", "Load HD-Project..." or "Load virtual Project ..."
// in the directory of that kind; the chosen file is opened as a new project.
void OpenProjectCommand(ProjectFileKind kind, QWidget* parent);
// Opens the file at path as a new project with a window; when a project of
// that file is open already, its window comes to the front instead.
void OpenProjectPath(const char* path);
// "Import sample..." in the import directory; the chosen file becomes a new
// project.
void ImportSampleCommand(QWidget* parent);
// Opens a file as "Import Sample..." or the matching project loader would
// (RAM, HD and virtual project files with their loaders, anything else
// through the sample import) in a window of its own, and puts it first in
// the recent files. False after the loader's message when nothing opened.
bool OpenFileAsProject(const QString& path);
// Opens each file in turn; a file that fails leaves the others to open.
// Returns how many opened.
int OpenFilesAsProjects(const QStringList& paths);
// "Export sample..." for the project: writes it in the format the dialog's
// file-type list chooses (the plain wave file by default).
void ExportSampleCommand(twr::Project* project, QWidget* parent);

// Source projects that a virtual project file loads get a minimised window
// of their own, so the user can see and close them. Installed at start-up,
// removed at exit.
void InstallSourceProjectWindows();
void RemoveSourceProjectWindows();

// After a confirmed file dialog: the chosen file's directory becomes the
// directory setting of that kind, so the next dialog opens there.
void RememberDialogDirectory(ProjectFileKind kind, const QString& path);

// "Save as": asks for a new name and directory, moves the project's block
// files there and saves it. False when cancelled or not written.
bool SaveProjectAs(CTwr4Doc& doc, QWidget* parent);
