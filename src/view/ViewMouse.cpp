/*
 * Routes a project window's mouse events to the range handling on the left button and the object
 * handling on the right button. Each point is converted to the device pixels the layout uses.
 * Presses and double-clicks go to the window the event came to. During a left drag, a move over a
 * virtual project shows a drop preview there; otherwise the range follows the pointer in the
 * drag's own window. Other moves go to the object handling of whichever project window is under
 * the pointer. Each release first completes any drop, then ends the button's handling, then
 * activates the window's MDI frame.
 */
#include "view/ViewMouse.h"

#include "project/Project.h"
#include "view/CTwr4View.h"
#include "view/DropPreview.h"
#include "view/ObjectMouse.h"
#include "view/RangeMouse.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

using namespace twr;

namespace {

ShiftKey ShiftOf(const QMouseEvent* event)
{
    return event->modifiers().testFlag(Qt::ShiftModifier) ? ShiftKey::Down : ShiftKey::Up;
}

ControlKey ControlOf(const QMouseEvent* event)
{
    return event->modifiers().testFlag(Qt::ControlModifier) ? ControlKey::Down : ControlKey::Up;
}

QPoint LocalPoint(const QMouseEvent* event)
{
    return event->position().toPoint();
}

// The event's point in the device pixels the view draws and lays out in.
QPoint DevicePoint(const CTwr4View* view, const QMouseEvent* event)
{
    return view->ToDevice(event->position());
}

// The project window under the pointer: the one the event came to while it
// covers the pointer, otherwise the one the window system finds there.
CTwr4View* ViewUnderPointer(CTwr4View* view, const QMouseEvent* event)
{
    // The event's own window is checked first, because the window a press began in keeps receiving
    // moves even once the pointer has left it.
    if (view->rect().contains(LocalPoint(event)))
        return view;
    const QPoint global = event->globalPosition().toPoint();
    QWidget* widget = QApplication::widgetAt(global);
    // The widget at the point may be a child of a project window, so the parents are walked up to
    // the nearest CTwr4View.
    while (widget && !qobject_cast<CTwr4View*>(widget))
        widget = widget->parentWidget();
    if (auto* found = qobject_cast<CTwr4View*>(widget))
        return found;
    // Platforms that cannot tell the window at a point: the project window
    // whose visible part covers it.
    for (QWidget* candidate : QApplication::allWidgets()) {
        auto* other = qobject_cast<CTwr4View*>(candidate);
        if (other && other->isVisible() && other->visibleRegion().contains(other->mapFromGlobal(global)))
            return other;
    }
    // With no project window under the pointer, plain moves are dropped; a left drag still reaches
    // the range handling.
    return nullptr;
}

// Gives the point in the target's device pixels: the event's own window uses its local position,
// another window maps the global position into itself first, so the coordinates fit that window's
// layout.
QPoint PointIn(const CTwr4View* target, const CTwr4View* view, const QMouseEvent* event)
{
    if (target == view)
        return DevicePoint(view, event);
    return target->ToDevice(target->mapFromGlobal(event->globalPosition()));
}

// The project window becomes the active one among the MDI children.
void ActivateFrame(CTwr4View* view)
{
    // Nothing happens when the parent is not a QMdiSubWindow or has no MDI area.
    auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    if (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame)
        frame->mdiArea()->setActiveSubWindow(frame);
}

} // namespace

void ViewMousePress(CTwr4View* view, QMouseEvent* event)
{
    Project* project = view->GetProject();
    const QPoint point = DevicePoint(view, event);
    if (event->button() == Qt::LeftButton) {
        PressRangeMouse(project, point.x(), point.y(), ShiftOf(event));
    }
    else if (event->button() == Qt::RightButton) {
        // A right press activates the frame before the object handling runs; a left press leaves
        // activation to its release.
        ActivateFrame(view);
        PressObjectMouse(project, point.x(), point.y(), ShiftOf(event), ControlOf(event));
    }
}

void ViewMouseMove(CTwr4View* view, QMouseEvent* event)
{
    CTwr4View* target = ViewUnderPointer(view, event);
    Project* targetProject = target ? target->GetProject() : nullptr;
    if (LeftDragActive()) {
        Project* source = DragSource();
        // A drop preview needs a drag source and a virtual project under the pointer, and it
        // replaces the range move for this event.
        if (source && targetProject && targetProject->IsVirtual()) {
            const QPoint point = PointIn(target, view, event);
            PreviewDrop(source, targetProject, point.x(), point.y());
            return;
        }
        // Otherwise the range keeps following the pointer in the window the drag began in, even
        // outside it.
        const QPoint point = DevicePoint(view, event);
        MoveRangeMouse(view->GetProject(), point.x(), point.y(), ShiftOf(event));
        return;
    }
    if (targetProject) {
        const QPoint point = PointIn(target, view, event);
        MoveObjectMouse(targetProject, point.x(), point.y());
    }
}

void ViewMouseRelease(CTwr4View* view, QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Both buttons complete any drop first, then end their own handling, then activate the
        // frame.
        CompleteDrop();
        ReleaseRangeMouse(view->GetProject());
        ActivateFrame(view);
    }
    else if (event->button() == Qt::RightButton) {
        CompleteDrop();
        ReleaseObjectMouse();
        ActivateFrame(view);
    }
}

void ViewMouseDoubleClick(CTwr4View* view, QMouseEvent* event)
{
    // A left double-click goes to the range handling; a right double-click shows the source of the
    // object at that point.
    const QPoint point = DevicePoint(view, event);
    if (event->button() == Qt::LeftButton)
        DoubleClickRangeMouse(view->GetProject(), point.x(), point.y());
    else if (event->button() == Qt::RightButton)
        ShowObjectSource(view->GetProject(), point.x(), point.y());
}
