#include "formats/HdProjectFiles.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "project/Project.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace twr {

namespace {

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
    CopyToField(file->name, newName);
    if (!ReopenBlockFile(file)) {
        ShowMessageF("Cannot open File\n %s\n", newName.c_str());
        std::rename(newName.c_str(), oldName.c_str());
        CopyToField(file->name, oldName);
        ReopenBlockFile(file);
        return false;
    }
    moved.push_back({file, oldName});
    return true;
}

void UndoMoves(std::vector<MovedFile>& moved)
{
    for (std::size_t i = moved.size(); i-- > 0;) {
        const std::string newName = moved[i].file->name;
        CloseDescriptor(moved[i].file);
        if (std::rename(newName.c_str(), moved[i].oldName.c_str()) == 0)
            CopyToField(moved[i].file->name, moved[i].oldName);
        ReopenBlockFile(moved[i].file);
    }
    moved.clear();
}

// True when the file at path is an HD project; a file that cannot be read
// gets the reader's message.
bool IsHdProjectFile(const char* path)
{
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return false;
    DetectedHeaders headers;
    return DetectFileKind(*file, path, headers, WaveMessages::Hold) == FileKind::HdProject;
}

// The directory and the name of a path ("/" stays the directory of "/x").
void SplitPath(const std::string& path, std::string& directory, std::string& name)
{
    const auto slash = path.find_last_of('/');
    directory = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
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
        if (graphic && graphic->blockFile &&
            !MoveBlockFile(graphic->blockFile, GraphicFileName(directory, name, index), moved)) {
            UndoMoves(moved);
            return 0;
        }
    }
    // The next save writes a file that the project was not loaded from.
    if (std::string_view(project->directory) != directory || std::string_view(project->name) != name)
        project->loadedFromFile = 0;
    CopyToField(project->directory, directory);
    CopyToField(project->name, name);
    return 1;
}

std::int32_t RenameProject(Project* project, const char* newName)
{
    const std::string directory = project->directory;
    return MoveProject(project, directory.c_str(), newName);
}

bool DeleteHdProjectFiles(const char* path)
{
    std::string directory;
    std::string name;
    SplitPath(path, directory, name);
    const std::string withSlash = directory + "/";
    if (FindProject(name.c_str(), directory.c_str()) || FindProject(name.c_str(), withSlash.c_str())) {
        ShowMessage("Das Projekt ist noch geöffnet und kann nicht gelöscht werden!");
        return false;
    }
    if (!IsHdProjectFile(path)) {
        ShowMessage("This is not a HD-Projekt !");
        return false;
    }
    if (std::remove(path) != 0) {
        ShowMessageF("DOS-Error: Cannot delete File \n%s\n", path);
        return false;
    }
    // The block files of every track a project can have; those that exist go.
    for (std::int32_t t = 0; t < kMaxTracks; ++t) {
        for (const std::string& file : {SampleFileName(directory.c_str(), name.c_str(), t),
                                        GraphicFileName(directory.c_str(), name.c_str(), t)}) {
            if (::access(file.c_str(), F_OK) == 0 && std::remove(file.c_str()) != 0)
                ShowMessageF("DOS-Error: Cannot delete File \n%s\n", file.c_str());
        }
    }
    return true;
}

} // namespace twr
