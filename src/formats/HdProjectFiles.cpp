#include "formats/HdProjectFiles.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/ProjectDirectories.h"
#include "project/Project.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace twr {

namespace {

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
    if (!project || !directory || !name)
        return 0;
    // The block files stay where they are: the tracks read them (or working
    // files of their own) by descriptor, and the next save writes the files
    // of the new name. Nothing on disk changes before the user saves.
    // The next save writes a file that the project was not loaded from.
    if (std::string_view(project->directory) != directory || std::string_view(project->name) != name) {
        project->loadedFromFile = 0;
        if (!project->IsVirtual() && project->storage == kStorageHd)
            project->modified = 1;
    }
    CopyToField(project->directory, directory);
    CopyToField(project->name, name);
    return 1;
}

std::int32_t RenameProject(Project* project, const char* newName)
{
    const std::string directory = project->directory;
    return MoveProject(project, directory.c_str(), newName);
}

std::string OtherSpellingOf(const std::string& path)
{
    std::string directory;
    std::string name;
    SplitPath(path, directory, name);
    if (name.empty())
        return {};
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string other = it->path().filename().string();
        if (other != name && EqualsIgnoringCase(other, name))
            return directory.empty() ? other : JoinPath(directory, other);
    }
    return {};
}

bool RefuseOtherSpelling(const std::string& path, const std::string& other)
{
    ShowMessageF("%s is not written: %s exists, and both would keep their samples in the same block files",
                 path.c_str(), other.c_str());
    return false;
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
