/*
 * Each document owns at most one project. OnNewDocument takes it from a pending project, from
 * pending parameters, or from the New Project dialog, and hands it to AttachProject, which takes
 * ownership, publishes it in gLastCreatedProject and sets up its flags, view windows and title.
 * Save writes to directory plus name; SaveAs asks for a path, moves the project there, retitles it
 * and then saves.
 */
#include "app/CTwr4Doc.h"

#include "app/AppCommands.h"
#include "app/CMainFrame.h"
#include "app/CTwr4App.h"
#include "app/ProjectDocument.h"
#include "app/ProjectFiles.h"
#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "dialogs/NewProjectDialog.h"
#include "formats/HdProjectFiles.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <QWidget>

#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr std::int32_t kNewProjectRate = 22050;

// Joins with exactly one slash: "/a/b" and "x" give "/a/b/x", "/a/b/" keeps its slash, and an
// empty directory yields just the name.
std::string ProjectPath(const Project* project)
{
    std::string path = project->directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + project->name;
}

} // namespace

CTwr4Doc::CTwr4Doc() : CommandTarget(HandlerClass::Document)
{
    SetHandler(AppCommand::kFileSave, [this] { Save(); });
    SetHandler(AppCommand::kFileSaveAs, [this] {
        CTwr4App* app = CTwr4App::Instance();
        SaveAs(app ? app->MainFrame() : nullptr);
    });
}

CTwr4Doc::~CTwr4Doc() = default;

bool CTwr4Doc::OnNewDocument(QWidget* dialogParent)
{
    // Cleared first, so a refused or failed creation leaves no pointer to an earlier document's
    // project.
    gLastCreatedProject = nullptr;
    if (m_project)
        return false;
    // std::exchange clears the pending project as it is taken, so it cannot be attached to a
    // second document.
    if (gPendingProject)
        return AttachProject(std::exchange(gPendingProject, nullptr));
    if (gPendingProjectParams)
        return AttachProject(CreateProject(*gPendingProjectParams));

    NewProjectDialog dialog(dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ProjectParams params;
    params.length = dialog.Length();
    params.bits = dialog.Bits();
    // Dialog-made projects always get storage kind kStorageRam, rate kNewProjectRate, the name
    // "NewVip" and the configured vip directory.
    params.storage = kStorageRam;
    params.trackCount = dialog.Tracks();
    params.kind = dialog.Kind();
    CopyToField(params.name, "NewVip");
    CopyToField(params.directory, gSettings.vipDirectory);
    params.sampleRate = kNewProjectRate;
    return AttachProject(CreateProject(params));
}

bool CTwr4Doc::AttachProject(Project* project)
{
    // A null project means creation failed; the document stays empty and the caller discards it.
    if (!project)
        return false;
    m_project.reset(project);
    gLastCreatedProject = project;
    SetActiveFlags(project);
    InitViewWindows(project);
    UpdateProjectTitle(project);
    return true;
}

bool CTwr4Doc::IsModified() const
{
    return m_project && m_project->modified != 0;
}

bool CTwr4Doc::Save()
{
    Project* project = m_project.get();
    if (!project)
        return false;
    // The writer reports its own failures and clears the modified flag.
    return SaveProjectFile(project, ProjectPath(project).c_str());
}

bool CTwr4Doc::SaveAs(QWidget* dialogParent)
{
    Project* project = m_project.get();
    if (!project)
        return false;
    // An empty path means the dialog was cancelled.
    const QByteArray path = AskProjectFileName(dialogParent, "Project save as...", project).toUtf8();
    if (path.isEmpty())
        return false;
    RememberDialogDirectory(KindOf(project), QString::fromUtf8(path));
    char directory[kProjectDirectorySize];
    char name[kProjectNameSize];
    SplitProjectPath(path.constData(), directory, name);
    // When the move fails, the title and the file on disk stay as they were.
    if (!MoveProject(project, directory, name))
        return false;
    // Retitled before saving; Save then writes to the new location, since ProjectPath reads the
    // moved directory and name.
    UpdateProjectTitle(project);
    return Save();
}
