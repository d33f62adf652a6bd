/*
 * Connects the engine's project lifecycle to MDI windows: GuiProjectHost forwards creating and
 * closing to the free functions below. On an exchange, it refreshes the titles and captions of
 * both projects, minimises the hidden one's frame and brings the shown one forward. Closing a
 * window frees its project, so callers must not use the project afterwards.
 */
#include "view/GuiProjectHost.h"

#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"

#include <QMdiArea>
#include <QPointer>

using namespace twr;

Project* NewMinimisedProject(const ProjectParams& params)
{
    ProjectWindowHost* host = CurrentProjectWindowHost();
    // Without a window host, the project is made with no window.
    if (!host)
        return CreateProject(params);
    QMdiArea* area = host->ProjectArea();
    // A QPointer becomes null if the subwindow is deleted, so restoring it later never uses a dead
    // window.
    QPointer<QMdiSubWindow> active = area ? area->activeSubWindow() : nullptr;
    Project* project = NewProjectDocument(params);
    if (!project)
        return nullptr;
    if (CChildFrame* frame = ProjectFrame(project))
        frame->showMinimized();
    // The window the command came from stays the active one.
    if (area && active)
        area->setActiveSubWindow(active);
    return project;
}

void CloseProjectWindow(Project* project)
{
    if (!project)
        return;
    if (QPointer<CChildFrame> frame = ProjectFrame(project)) {
        // The modified flag is cleared first, so the close proceeds without a save prompt and
        // frees the project.
        project->modified = 0;
        frame->close();
        return;
    }
    // A project without a frame is freed directly.
    FreeProject(project);
}

void BringProjectToFront(Project* project)
{
    CChildFrame* frame = project ? ProjectFrame(project) : nullptr;
    if (!frame)
        return;
    frame->showNormal();
    frame->raise();
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
}

bool ShowNewProject(Project* project)
{
    return project && AdoptProjectDocument(project);
}

Project* GuiProjectHost::CreateMinimised(const ProjectParams& params)
{
    return NewMinimisedProject(params);
}

void GuiProjectHost::Close(Project* project)
{
    CloseProjectWindow(project);
}

void GuiProjectHost::Exchanged(Project* shown, Project* hidden)
{
    // Either project may be null, and a null one is skipped.
    for (Project* project : {shown, hidden}) {
        if (!project)
            continue;
        UpdateProjectTitle(project);
        if (CChildFrame* frame = ProjectFrame(project))
            frame->UpdateCaption();
    }
    if (CChildFrame* frame = hidden ? ProjectFrame(hidden) : nullptr)
        frame->showMinimized();
    BringProjectToFront(shown);
}
