/*
 * Routes the opening and saving of project files by kind. A save picks the writer from whether the
 * project is virtual and then from its storage. An open reads the first eight bytes to choose the
 * RAM, HD or virtual loader and hands any other file to the sample import. Identity between files
 * is decided by filesystem equivalence, which SaveProjectFile, SaveQuestionFor and
 * FindOpenProjectFile all use to compare a path with the file built from a project's directory and
 * name.
 */
#include "formats/ProjectFile.h"

#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "formats/ByteOrder.h"
#include "formats/FileAccess.h"
#include "formats/HdProjectFile.h"
#include "formats/MissingSources.h"
#include "formats/ProjectDirectories.h"
#include "formats/RamProjectFile.h"
#include "formats/SampleImport.h"
#include "formats/VirtualProjectFile.h"
#include "project/Project.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace twr {

namespace {

// None covers unreadable files as well as any file that is not a native project.
enum class NativeKind { None, Ram, Hd, Virtual };

// A quiet look at the first two tags; the loaders detect again with their
// messages.
NativeKind PeekNativeKind(const char* path)
{
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return NativeKind::None;
    std::array<std::uint8_t, 8> tags{};
    const ssize_t got = ::read(fd, tags.data(), tags.size());
    ::close(fd);
    // Fewer than eight bytes, or a first tag other than VORN, means the file is not native; the
    // second tag names the kind.
    if (got != static_cast<ssize_t>(tags.size()) || !TagIs(tags, "VORN"))
        return NativeKind::None;
    if (TagIs(tags, "SAMR", 4))
        return NativeKind::Ram;
    if (TagIs(tags, "SAMH", 4))
        return NativeKind::Hd;
    if (TagIs(tags, "PLAY", 4))
        return NativeKind::Virtual;
    return NativeKind::None;
}

} // namespace

bool SaveProjectFile(Project* project, const char* path, OtherSpelling other)
{
    if (!project || !path)
        return false;
    bool saved = false;
    // Virtual is tested before storage, so a virtual project is written as VIP whatever its
    // storage value.
    if (project->IsVirtual())
        saved = WriteVirtualProjectFile(project, path);
    else if (project->storage == kStorageHd)
        saved = WriteHdProjectFile(project, path, other);
    else
        saved = WriteRamProjectFile(project, path);
    if (!saved)
        return false;
    project->modified = 0;
    // Only a save onto the project's own file marks it as loaded from there; a save to another
    // path clears modified but leaves the load state as it was.
    if (SameFile(path, ProjectFilePath(project).c_str())) {
        project->loadedFromFile = 1;
        project->loadErrors = 0;
    }
    return true;
}

std::string ProjectFilePath(const Project* project)
{
    return JoinPath(project->directory, project->name);
}

bool SameFile(const char* a, const char* b)
{
    std::error_code error;
    // equivalent needs both files to exist, so any error, such as a missing file, counts as
    // different.
    return std::filesystem::equivalent(a, b, error) && !error;
}

SaveQuestion SaveQuestionFor(const Project* project, const char* path)
{
    if (!project || !path)
        return SaveQuestion::None;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return SaveQuestion::None;
    // A project not loaded from a file has no own file, so any existing path asks ReplaceOther.
    const bool own = project->loadedFromFile && SameFile(path, ProjectFilePath(project).c_str());
    if (!own)
        return SaveQuestion::ReplaceOther;
    return project->loadErrors ? SaveQuestion::OverDamaged : SaveQuestion::None;
}

Project* FindOpenProjectFile(const char* path)
{
    if (!path || !gSystemLists)
        return nullptr;
    // Physical projects are searched before virtual ones, and the first match wins.
    for (MinList* list : {&gSystemLists->physicalProjects, &gSystemLists->virtualProjects})
        for (Project* project : Nodes<Project>(*list))
            if (SameFile(path, ProjectFilePath(project).c_str()))
                return project;
    return nullptr;
}

Project* OpenProjectFile(const char* path)
{
    if (!path)
        return nullptr;
    Project* project = nullptr;
    switch (PeekNativeKind(path)) {
    case NativeKind::Ram:
        project = LoadRamProjectFile(path, kLoadRam);
        break;
    case NativeKind::Hd:
        project = LoadHdProjectFile(path);
        break;
    case NativeKind::Virtual:
        // Virtual loads and imports return here directly and skip AttachMissingSources.
        return LoadVirtualProjectFile(path);
    case NativeKind::None:
        return ImportSample(path);
    }
    // Objects that were loaded without this project play it from now on.
    AttachMissingSources(project);
    return project;
}

} // namespace twr
