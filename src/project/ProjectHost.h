#pragma once

namespace twr {

struct Project;
struct ProjectParams;

// What the engine asks of whoever shows projects in windows. The engine
// never knows windows: projects it makes on its own (the clip, the undo copy)
// and projects it retires go through the installed host. Without a GUI the
// headless host below is in charge: it creates and frees projects directly
// and shows nothing. User-interface thread only.
class ProjectHost {
public:
    virtual ~ProjectHost() = default;
    // Creates a project from params that is shown minimised (the clip, the
    // undo copy); null when it cannot be made.
    virtual Project* CreateMinimised(const ProjectParams& params);
    // Retires a project: its window is closed, which frees it. The project
    // may be gone when this returns.
    virtual void Close(Project* project);
    // After an undo exchange: `shown` now holds the project's name and
    // state and comes to the front; `hidden` (the new undo copy) is minimised.
    virtual void Exchanged(Project* shown, Project* hidden);
};

// The installed host (the headless one until a GUI installs its own).
ProjectHost& CurrentProjectHost();
// Installs a host (null: the headless one again) and returns the previous one.
ProjectHost* SetProjectHost(ProjectHost* host);

} // namespace twr
