/*
 * Carries out the document-level project commands. A virtual project is created through the
 * track-count dialog, and renaming and deleting go through file dialogs. A chosen path is split
 * into the directory and name fields that MoveProject takes.
 */
#include "app/ProjectDocument.h"

#include "app/ProjectFiles.h"
#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "dialogs/TrackNumberDialog.h"
#include "formats/HdProjectFiles.h"
#include "project/Project.h"
#include "view/ProjectWindowHost.h"
#include "view/ViewGeometry.h"

#include <string>
#include <utility>

using namespace twr;

namespace {

constexpr std::int32_t kVirtualLength = 1000;
constexpr std::int32_t kVirtualBits = 16;
constexpr std::int32_t kVirtualRate = 22050;

} // namespace

Project* NewVirtualProject(QWidget* dialogParent)
{
    TrackNumberDialog dialog(gSettings.virtualTrackCount, dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The chosen count is stored as the next dialog's preset before creation, so it is kept even
    // when creation fails.
    gSettings.virtualTrackCount = dialog.TrackCount();

    ProjectParams params;
    params.length = kVirtualLength;
    params.bits = kVirtualBits;
    params.storage = kStorageRam;
    params.trackCount = dialog.TrackCount();
    CopyToField(params.name, "NewVip.vip");
    CopyToField(params.directory, gSettings.vipDirectory);
    params.kind = ProjectKind::Virtual;
    params.sampleRate = kVirtualRate;
    Project* project = NewProjectDocument(params);
    if (!project) {
        ShowMessage("Could not open new project");
        return nullptr;
    }
    // A new project shows a single section. It is made active before SetActiveFlags and
    // InitViewWindows, which then work from it.
    project->sectionCount = 1;
    project->activeSection = 0;
    SetActiveFlags(project);
    InitViewWindows(project);
    return project;
}

bool RenameProjectWithDialog(Project* project, QWidget* dialogParent)
{
    const QByteArray path = AskProjectFileName(dialogParent, "Rename project...", project).toUtf8();
    if (path.isEmpty())
        return false;
    char directory[kProjectDirectorySize];
    char name[kProjectNameSize];
    SplitProjectPath(path.constData(), directory, name);
    // A nonzero result from MoveProject counts as success.
    return MoveProject(project, directory, name) != 0;
}

void DeleteHdProject(QWidget* dialogParent)
{
    const QByteArray path =
        AskOpenFileName(dialogParent, "Delete which HD-project?", QString::fromUtf8(gSettings.hdDirectory),
                        ProjectFileFilter(ProjectFileKind::Hd))
            .toUtf8();
    if (path.isEmpty())
        return;
    DeleteHdProjectFiles(path.constData());
}

void SplitProjectPath(const char* path, std::span<char> directory, std::span<char> name)
{
    const std::string full = path;
    const auto slash = full.find_last_of('/');
    // "/a/b/x.vip" gives "/a/b" and "x.vip". "/x.vip" keeps "/" as its directory. A path without a
    // slash gives an empty directory and the whole path as the name.
    const std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash == 0 ? 1 : slash);
    const std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
    CopyToField(directory, dir);
    CopyToField(name, file);
}
