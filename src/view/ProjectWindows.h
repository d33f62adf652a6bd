#pragma once

class CChildFrame;
class CTwr4View;
class DeviceContext;
class QWidget;
namespace twr {
struct Project;
}

// Which windows show a project: its MDI child frame, its view and the
// device context the view draws into. The project record knows nothing of
// windows; the windows register here and the drawing and window code looks
// them up. Entries are keyed by the project's serial and hold guarded
// pointers, so a closed window, or a window of a freed project whose address
// a new project took, is never reached. GUI thread only.

// The frame showing the project (replacing an earlier one).
void RegisterProjectFrame(const twr::Project* project, CChildFrame* frame);
// Forgets the frame when it is the one registered for the project.
void UnregisterProjectFrame(const twr::Project* project, const CChildFrame* frame);

// The widget showing the project and the device context it draws into
// (replacing earlier ones). The device context is owned by the view (or
// lives at least as long) and is only handed out while the view exists.
void RegisterProjectView(const twr::Project* project, QWidget* view, DeviceContext* dc);
// Forgets view and device context when the view is the registered one.
void UnregisterProjectView(const twr::Project* project, const QWidget* view);

// Null when none is registered or it has been destroyed.
CChildFrame* ProjectFrame(const twr::Project* project);
QWidget* ProjectViewWidget(const twr::Project* project);
// The registered view when it is a project view.
CTwr4View* ProjectView(const twr::Project* project);
DeviceContext* ProjectDrawingContext(const twr::Project* project);
