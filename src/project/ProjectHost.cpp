#include "project/ProjectHost.h"

#include "project/Project.h"

namespace twr {

namespace {

ProjectHost g_headless;
ProjectHost* g_host = nullptr;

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
    return g_host ? *g_host : g_headless;
}

ProjectHost* SetProjectHost(ProjectHost* host)
{
    ProjectHost* previous = g_host;
    g_host = host;
    return previous;
}

} // namespace twr
