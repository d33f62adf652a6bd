/*
 * Keeps the installed host in gHost and falls back to a static headless instance, whose base
 * methods create and free projects directly and ignore undo exchanges.
 */
#include "project/ProjectHost.h"

#include "project/Project.h"

namespace twr {

namespace {

ProjectHost gHeadless;
ProjectHost* gHost = nullptr;

} // namespace

Project* ProjectHost::CreateMinimised(const ProjectParams& params)
{
    return CreateProject(params);
}

void ProjectHost::Close(Project* project)
{
    FreeProject(project);
}

void ProjectHost::Exchanged(Project* /*shown*/, Project* /*hidden*/)
{}

ProjectHost& CurrentProjectHost()
{
    return gHost ? *gHost : gHeadless;
}

ProjectHost* SetProjectHost(ProjectHost* host)
{
    ProjectHost* previous = gHost;
    gHost = host;
    return previous;
}

} // namespace twr
