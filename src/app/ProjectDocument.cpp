#include "app/ProjectDocument.h"

#include "app/ProjectFiles.h"
#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TextCopy.h"
#include "dialogs/TrackNumberDialog.h"
#include "project/Project.h"
#include "view/ProjectWindowHost.h"
#include "view/ViewGeometry.h"


#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t kVirtualLength = 1000;
constexpr std::int32_t kVirtualBits = 16;
constexpr std::int32_t kVirtualRate = 22050;

// One block file moved to a new name, remembered so that a later failure can
// put it back.
struct MovedFile {
    BlockFile* file;
    std::string oldName;
};

bool ReopenBlockFile(BlockFile* file)
{
    const int fd = ::open(file->name, O_RDWR | O_CLOEXEC);
    file->handle = fd >= 0 ? fd + 1 : 0;
    file->position = 0;
    return fd >= 0;
}

void CloseDescriptor(BlockFile* file)
{
    if (file->handle > 0)
        ::close(file->handle - 1);
    file->handle = 0;
}

// Renames one block file: close, rename, reopen. On failure the file is
// reopened under its old name and false returned after the message.
bool MoveBlockFile(BlockFile* file, const std::string& newName, std::vector<MovedFile>& moved)
{
    if (newName.size() >= sizeof file->name) {
        ShowMessageF("Error while renaming %s in %s !", file->name, newName.c_str());
        return false;
    }
    const std::string oldName = file->name;
    CloseDescriptor(file);
    if (std::rename(oldName.c_str(), newName.c_str()) != 0) {
        ShowMessageF("Error while renaming %s in %s !", oldName.c_str(), newName.c_str());
        ReopenBlockFile(file);
        return false;
    }
    CopyText(file->name, newName.c_str());
    if (!ReopenBlockFile(file)) {
        ShowMessageF("Cannot open File\n %s\n", newName.c_str());
        std::rename(newName.c_str(), oldName.c_str());
        CopyText(file->name, oldName.c_str());
        ReopenBlockFile(file);
        return false;
    }
    moved.push_back({file, oldName});
    return true;
}

void UndoMoves(std::vector<MovedFile>& moved)
{
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        const std::string newName = it->file->name;
        CloseDescriptor(it->file);
        if (std::rename(newName.c_str(), it->oldName.c_str()) == 0)
            CopyText(it->file->name, it->oldName.c_str());
        ReopenBlockFile(it->file);
    }
    moved.clear();
}

bool IsHdProjectFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    char tags[8] = {};
    return in.read(tags, sizeof tags) && std::memcmp(tags, "VORNSAMH", 8) == 0;
}

} // namespace

std::int32_t MoveProject(Project* project, const char* directory, const char* name)
{
    std::vector<MovedFile> moved;
    std::int32_t index = -1;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        ++index;
        if (track->storage != kStorageHd || !track->blockFile)
            continue;
        if (!MoveBlockFile(track->blockFile, SampleFileName(directory, name, index), moved)) {
            UndoMoves(moved);
            return 0;
        }
        SampleInfo* graphic = track->graphic;
        if (graphic && graphic->blockFile
            && !MoveBlockFile(graphic->blockFile, GraphicFileName(directory, name, index), moved)) {
            UndoMoves(moved);
            return 0;
        }
    }
    CopyText(project->directory, directory);
    CopyText(project->name, name);
    return 1;
}

std::int32_t RenameProject(Project* project, const char* newName)
{
    const std::string directory = project->directory;
    return MoveProject(project, directory.c_str(), newName);
}

Project* NewVirtualProject(QWidget* dialogParent)
{
    TrackNumberDialog dialog(gSettings.virtualTrackCount, dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    gSettings.virtualTrackCount = dialog.TrackCount();

    ProjectParams params;
    params.length = kVirtualLength;
    params.bits = kVirtualBits;
    params.storage = kStorageRam;
    params.trackCount = dialog.TrackCount();
    CopyText(params.name, "NewVip.vip");
    CopyText(params.directory, gSettings.vipDirectory);
    params.kind = ProjectKind::Virtual;
    params.sampleRate = kVirtualRate;
    Project* project = NewProjectDocument(params);
    if (!project) {
        ShowMessage("Could not open new project");
        return nullptr;
    }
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
    return MoveProject(project, directory, name) != 0;
}

void DeleteHdProject(QWidget* dialogParent)
{
    const QByteArray path = AskOpenFileName(dialogParent, "Delete which HD-project?",
                                            QString::fromUtf8(gSettings.hdDirectory),
                                            ProjectFileFilter(ProjectFileKind::Hd))
                                .toUtf8();
    if (path.isEmpty())
        return;
    char directory[kProjectDirectorySize];
    char name[kProjectNameSize];
    SplitProjectPath(path.constData(), directory, name);
    const std::string withSlash = std::string(directory) + "/";
    if (FindProject(name, directory) || FindProject(name, withSlash.c_str())) {
        ShowMessage("Das Projekt ist noch geöffnet und kann nicht gelöscht werden!");
        return;
    }
    if (!IsHdProjectFile(path.constData())) {
        ShowMessage("This is not a HD-Projekt !");
        return;
    }
    if (std::remove(path.constData()) != 0) {
        ShowMessageF("DOS-Error: Cannot delete File \n%s\n", path.constData());
        return;
    }
    // The block files of every track a project can have; those that exist go.
    for (std::int32_t t = 0; t < kMaxTracks; ++t) {
        for (const std::string& file : {SampleFileName(directory, name, t), GraphicFileName(directory, name, t)}) {
            if (::access(file.c_str(), F_OK) == 0 && std::remove(file.c_str()) != 0)
                ShowMessageF("DOS-Error: Cannot delete File \n%s\n", file.c_str());
        }
    }
}

void SplitProjectPath(const char* path, std::span<char> directory, std::span<char> name)
{
    const std::string full = path;
    const auto slash = full.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash == 0 ? 1 : slash);
    const std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
    CopyText(directory, dir);
    CopyText(name, file);
}
