#pragma once

#include "project/ProjectHost.h"

namespace twr {
struct Project;
struct ProjectParams;
} // namespace twr

// The project host of the program: projects the engine makes on its own get
// a document and a window, shown minimised for the clip and the undo copy;
// retiring a project closes its window, which frees it. The main frame
// installs it while it exists. GUI thread only.
class GuiProjectHost : public twr::ProjectHost {
public:
    twr::Project* CreateMinimised(const twr::ProjectParams& params) override;
    void Close(twr::Project* project) override;
    void Exchanged(twr::Project* shown, twr::Project* hidden) override;
};

// A project with a window shown minimised; the window that was active stays
// active. Without a main window the project is made without one. Null when
// it cannot be made.
twr::Project* NewMinimisedProject(const twr::ProjectParams& params);

// Closes the project's window without asking to save (which frees the
// project), or frees the project when it has no window.
void CloseProjectWindow(twr::Project* project);

// Restores the project's window, raises it and makes it the active one.
void BringProjectToFront(twr::Project* project);

// Gives a project the engine made (a split, mono, stereo or resolution
// result) a normal window. False when it could not (the project is freed).
bool ShowNewProject(twr::Project* project);
