/*
 * Creates project documents and hands them to the registered main window, which gives each a
 * window.
 */
#include "view/ProjectWindowHost.h"

#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/CTwr4Doc.h"

using namespace twr;

namespace {

ProjectWindowHost* gHost = nullptr;

} // namespace

void SetProjectWindowHost(ProjectWindowHost* host)
{
    gHost = host;
}

ProjectWindowHost* CurrentProjectWindowHost()
{
    return gHost;
}

Project* NewProjectDocument(const ProjectParams& params)
{
    if (!gHost)
        return nullptr;
    auto doc = std::make_unique<CTwr4Doc>(params);
    // The project pointer is taken before the document moves into the host and is returned only
    // when a window opened.
    Project* project = doc->GetProject();
    if (!project)
        return nullptr;
    return gHost->OpenProjectWindow(std::move(doc)) ? project : nullptr;
}

bool AdoptProjectDocument(Project* project)
{
    if (!project)
        return false;
    if (!gHost) {
        // With no main window the adopted project is freed, so the caller must not use it after
        // false.
        FreeProject(project);
        return false;
    }
    return gHost->OpenProjectWindow(std::make_unique<CTwr4Doc>(project)) != nullptr;
}
