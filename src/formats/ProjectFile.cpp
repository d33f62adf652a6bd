#include "formats/ProjectFile.h"

#include "core/SampleInfo.h"
#include "formats/ByteOrder.h"
#include "formats/FileAccess.h"
#include "formats/HdProjectFile.h"
#include "formats/RamProjectFile.h"
#include "formats/SampleImport.h"
#include "formats/VirtualProjectFile.h"
#include "project/Project.h"

#include <array>
#include <cstdio>
#include <unistd.h>

namespace twr {

namespace {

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

bool SaveProjectFile(Project* project, const char* path)
{
    if (!project || !path)
        return false;
    bool saved = false;
    if (project->IsVirtual())
        saved = WriteVirtualProjectFile(project, path);
    else if (project->storage == kStorageHd)
        saved = WriteHdProjectFile(project, path);
    else
        saved = WriteRamProjectFile(project, path);
    if (saved)
        project->modified = 0;
    return saved;
}

Project* OpenProjectFile(const char* path)
{
    if (!path)
        return nullptr;
    switch (PeekNativeKind(path)) {
    case NativeKind::Ram: return LoadRamProjectFile(path, kLoadRam);
    case NativeKind::Hd: return LoadHdProjectFile(path);
    case NativeKind::Virtual: return LoadVirtualProjectFile(path);
    case NativeKind::None: break;
    }
    return ImportSample(path);
}

}  // namespace twr
