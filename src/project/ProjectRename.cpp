#include "project/ProjectRename.h"

#include "core/Text.h"
#include "project/Project.h"

namespace twr {

std::int32_t RenameProjectFiles(Project* project, const char* newName)
{
    if (!project || !newName)
        return 0;
    // The block files keep their names: a track reads the project's saved
    // file or a working file of its own, and only a save writes files under
    // the project's name. So no file of the user's is ever renamed (or
    // replaced) here, whatever the names.
    CopyToField(project->name, newName);
    return 1;
}

} // namespace twr
