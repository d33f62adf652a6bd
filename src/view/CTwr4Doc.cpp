#include "view/CTwr4Doc.h"

#include "core/SystemLists.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <string>

using namespace twr;

namespace {

std::string ProjectPath(const Project* project)
{
    std::string path = project->directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + project->name;
}

} // namespace

CTwr4Doc::CTwr4Doc(const ProjectParams& params) : CommandTarget(HandlerClass::Document)
{
    AttachProject(CreateProject(params));
}

CTwr4Doc::CTwr4Doc(Project* project) : CommandTarget(HandlerClass::Document)
{
    AttachProject(project);
}

CTwr4Doc::~CTwr4Doc() = default;

void CTwr4Doc::AttachProject(Project* project)
{
    if (!project)
        return;
    m_project.reset(project);
    SetActiveFlags(project);
    InitViewWindows(project);
    UpdateProjectTitle(project);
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
