#include "project/ProjectRename.h"

#include "core/BlockFile.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "project/Project.h"

#include <cstdio>
#include <cstring>
#include <ranges>
#include <string>
#include <vector>

namespace twr {

namespace {

struct Renamed {
    BlockFile* file;
    std::string oldName;
};

bool RenameFile(BlockFile* file, const std::string& newName, std::vector<Renamed>& done)
{
    if (newName.size() >= sizeof file->name || std::rename(file->name, newName.c_str()) != 0) {
        ShowMessageF("Error while renaming %s in %s !", file->name, newName.c_str());
        return false;
    }
    // The descriptor stays open across the rename.
    done.push_back({file, file->name});
    std::memcpy(file->name, newName.c_str(), newName.size() + 1);
    return true;
}

void RenameBack(std::vector<Renamed>& done)
{
    for (std::size_t i = done.size(); i-- > 0;) {
        if (std::rename(done[i].file->name, done[i].oldName.c_str()) == 0)
            std::memcpy(done[i].file->name, done[i].oldName.c_str(), done[i].oldName.size() + 1);
    }
}

} // namespace

std::int32_t RenameProjectFiles(Project* project, const char* newName)
{
    if (!project || !newName)
        return 0;
    std::vector<Renamed> done;
    std::int32_t index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        const std::string names[2] = {SampleFileName(project->directory, newName, index),
                                      GraphicFileName(project->directory, newName, index)};
        ++index;
        SampleInfo* levels[2] = {track, track->graphic};
        for (int level = 0; level < 2; ++level) {
            if (!levels[level] || levels[level]->storage != kStorageHd || !levels[level]->blockFile)
                continue;
            if (!RenameFile(levels[level]->blockFile, names[level], done)) {
                RenameBack(done);
                return 0;
            }
        }
    }
    std::snprintf(project->name, sizeof project->name, "%s", newName);
    return 1;
}

} // namespace twr
