#pragma once

#include "project/ProjectChanges.h"
#include "view/CommandTarget.h"
#include "view/DeviceContext.h"
#include "view/ViewGeometry.h"

#include <QWidget>

#include <functional>
#include <span>

class CTwr4Doc;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
namespace twr {
struct Project;
}

// The window of one project: shows its sections with every track as a band,
// the position bars, the cursor strips, the marked range and the status line.
// Everything is drawn into an off-screen image through a DeviceContext;
// paintEvent only copies that image to the screen. The view handles the
// view-class commands of the section count and Split Range and installs the
// zoom and scroll commands on its document; the handlers of all its other
// commands are installed by the hooks the application registered
// (view/ViewCommandHooks.h). GUI thread only; the document outlives the view.
class CTwr4View : public QWidget, public CommandTarget {
    Q_OBJECT

public:
    explicit CTwr4View(CTwr4Doc* doc, QWidget* parent = nullptr);
    ~CTwr4View() override;

    CTwr4Doc* GetDocument() const { return m_doc; }
    // The document's project; null while it has none.
    twr::Project* GetProject() const;

    // The paint entry: registers the view and its device context as the
    // project's, lays the sections out and redraws the whole project into the
    // image, then schedules the copy to the screen.
    void RedrawWindow();
    // Lays the sections out for the current size (also registering the view
    // as the project's) without drawing.
    void Layout();

    // Device pixels per screen pixel of the window: the screen's ratio, or
    // the one fixed by SetDevicePixelRatio (0 follows the screen again). The
    // image, the layout and all drawing are in device pixels.
    double PixelRatio() const;
    void SetDevicePixelRatio(double ratio);
    // A point of the window (as mouse events give it) in device pixels.
    QPoint ToDevice(QPointF point) const;

    DeviceContext& Dc() { return m_dc; }
    const QImage& Image() const { return m_dc.Image(); }
    const SectionRects& Rects() const { return m_rects; }

    // Shows the project title in the window caption.
    void SetTitleText(const char* title);

    // Draws what a delivery of project changes says about this view's
    // project, or a full redraw when a physical project whose samples its
    // objects play changed; at most one drawing per delivery.
    void OnProjectChanges(std::span<const twr::ProjectChange> changes);
    // Deliveries this view has drawn something for.
    int ChangesDrawn() const { return m_changesDrawn; }

    // The status bar text for the mouse at a view pixel: "Position: "
    // and the sample in the project's unit, "   Amplitude: " and the
    // value; empty off the tracks' bands.
    QString PointerStatusText(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The wheel scrolls the sections in time (Shift: in amplitude) and with
    // Ctrl zooms around the mouse, through the zoom and scroll commands.
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InstallHandlers();
    void SetSections(int count);
    void SplitRange();
    // Shows the position (in the project's unit) and the amplitude under the
    // mouse in the main window's status bar, or clears it off the bands.
    void ShowPointerStatus(QPoint point);
    QSize DeviceSize() const;
    // The window pixels that show a rectangle of the image.
    QRect ToWindow(QRect device) const;

    // Range and cursor marking with the mouse is handled here; the position
    // bars have been consulted before (a press on a bar does not come here).
    void OnRangeMousePress(QMouseEvent* event);
    void OnRangeMouseMove(QMouseEvent* event);
    void OnRangeMouseRelease(QMouseEvent* event);
    void OnRangeMouseDoubleClick(QMouseEvent* event);

    CTwr4Doc* m_doc;
    DeviceContext m_dc;
    SectionRects m_rects{};
    int m_changesDrawn = 0;
    int m_wheelAngle = 0;
    double m_fixedRatio = 0; // 0: the screen's ratio  // wheel turn not yet run as a step, in eighths of a degree
    twr::ProjectChangeSubscription m_changes; // last: unsubscribes first
};
