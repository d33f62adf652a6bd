#include "view/CTwr4View.h"

#include "core/CommandIds.h"
#include "project/Project.h"
#include "project/SectionMath.h"
#include "project/TimeUnits.h"
#include "view/CTwr4Doc.h"
#include "view/PlaybackFocus.h"
#include "view/PositionBars.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindows.h"
#include "view/SectionZoom.h"
#include "view/SoundControl.h"
#include "view/ViewCommandHooks.h"
#include "view/ViewMouse.h"
#include "view/ViewWheel.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStatusTipEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace twr;

CTwr4View::CTwr4View(CTwr4Doc* doc, QWidget* parent) : QWidget(parent), CommandTarget(HandlerClass::View), m_doc(doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_dc.SetReleaseHandler([this](QRect touched) { update(ToWindow(touched)); });
    InstallHandlers();
    if (const auto& install = CurrentViewCommandHooks().install)
        install(this);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button update the status bar.
    setMouseTracking(true);
    m_changes = SubscribeProjectChanges([this](std::span<const ProjectChange> changes) { OnProjectChanges(changes); });
}

CTwr4View::~CTwr4View()
{
    if (SoundControl* sound = SoundControl::Current())
        sound->ProjectClosing(GetProject());
    UnregisterProjectView(GetProject(), this);
}

Project* CTwr4View::GetProject() const
{
    return m_doc ? m_doc->GetProject() : nullptr;
}

void CTwr4View::InstallHandlers()
{
    if (m_doc) {
        // The document outlives its view: the zoom handlers reach the
        // project through the document only.
        CTwr4Doc* doc = m_doc;
        for (const int command : ZoomCommandIds())
            doc->SetHandler(command, [doc, command] { RunZoomCommand(doc->GetProject(), command); });
    }
    SetHandler(CommandId::kOneSection, [this] { SetSections(1); });
    SetHandler(CommandId::kTwoSections, [this] { SetSections(2); });
    SetHandler(CommandId::kThreeSections, [this] { SetSections(3); });
    SetHandler(CommandId::kSplitRange, [this] { SplitRange(); });
    // Escape as a command does nothing by itself: playback and recording
    // poll the key. The key stays claimed so it reaches no other handler.
    SetHandler(CommandId::kPause, [] {});
}

void CTwr4View::Layout()
{
    Project* project = GetProject();
    if (!project)
        return;
    RegisterProjectView(project, this, &m_dc);
    // Laid out for the window's size, then carried over to device pixels so
    // the waveform gets a column per device pixel.
    m_rects = LayoutSections(project, width(), height());
    ScaleLayout(project, m_rects, PixelRatio());
}

double CTwr4View::PixelRatio() const
{
    return m_fixedRatio > 0 ? m_fixedRatio : devicePixelRatioF();
}

void CTwr4View::SetDevicePixelRatio(double ratio)
{
    m_fixedRatio = std::max(ratio, 0.0);
    RedrawWindow();
}

QPoint CTwr4View::ToDevice(QPointF point) const
{
    const double ratio = PixelRatio();
    return QPoint(static_cast<int>(std::floor(point.x() * ratio)), static_cast<int>(std::floor(point.y() * ratio)));
}

QRect CTwr4View::ToWindow(QRect device) const
{
    // Whole window pixels that hold any of the device pixels.
    const double ratio = PixelRatio();
    const int left = static_cast<int>(std::floor(device.left() / ratio));
    const int top = static_cast<int>(std::floor(device.top() / ratio));
    const int right = static_cast<int>(std::ceil((device.left() + device.width()) / ratio));
    const int bottom = static_cast<int>(std::ceil((device.top() + device.height()) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

QSize CTwr4View::DeviceSize() const
{
    const double ratio = PixelRatio();
    return QSize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
}

void CTwr4View::RedrawWindow()
{
    Project* project = GetProject();
    m_dc.SetDevicePixelRatio(PixelRatio());
    if (const QSize size = DeviceSize(); m_dc.Width() != size.width() || m_dc.Height() != size.height())
        m_dc.Resize(size.width(), size.height());
    if (!project) {
        m_dc.Clear(kColourWhite);
        update();
        return;
    }
    Layout();
    m_dc.Clear(kColourWhite);
    m_dc.SelectDefaults();
    RedrawProject(project);
    update();
}

void CTwr4View::SetTitleText(const char* title)
{
    const QString text = QString::fromUtf8(title);
    setWindowTitle(text);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->setWindowTitle(text);
}

void CTwr4View::SetSections(int count)
{
    Project* project = GetProject();
    if (!SetSectionCount(project, count))
        return;
    RedrawWindow();
    repaint();
}

void CTwr4View::SplitRange()
{
    Project* project = GetProject();
    if (!project || project->tracks.IsEmpty())
        return;
    const bool countChanged = project->sectionCount < kMaxSections;
    if (countChanged) {
        project->sectionCount = kMaxSections;
        Layout();
    }
    SetSplitRangeWindows(project);
    if (countChanged) {
        RedrawWindow();
        repaint();
    }
    else {
        RedrawChangedSections(project, WithBars::Yes);
    }
}

void CTwr4View::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_dc.IsValid()) {
        // The image holds device pixels: each goes to one pixel of the screen.
        const double ratio = static_cast<double>(m_dc.Width()) / std::max(width(), 1);
        const QRectF target(event->rect());
        const QRectF source(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio);
        painter.drawImage(target, m_dc.Image(), source);
    }
    else
        painter.fillRect(event->rect(), Qt::white);
}

void CTwr4View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_dc.SetDevicePixelRatio(PixelRatio());
    m_dc.Resize(DeviceSize().width(), DeviceSize().height());
    RedrawWindow();
}

void CTwr4View::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        if (SoundControl* sound = SoundControl::Current())
            sound->TogglePlayback(GetProject());
        return;
    }
    const QPoint point = ToDevice(event->position());
    if (event->button() == Qt::LeftButton && PressBar(GetProject(), point.x(), point.y()))
        return;
    OnRangeMousePress(event);
}

void CTwr4View::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = ToDevice(event->position());
    // Dragging needs a button; plain moves only tell where the mouse is.
    if (event->buttons() != Qt::NoButton) {
        const QPointer<CTwr4View> guard(this);
        DragBar(GetProject(), point.x(), point.y());
        OnRangeMouseMove(event);
        if (!guard)
            return;
    }
    ShowPointerStatus(point);
}

void CTwr4View::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    ShowPointerStatus(QPoint(-1, -1));
}

QString CTwr4View::PointerStatusText(QPoint point) const
{
    Project* project = GetProject();
    const Section* band = project ? FindSectionAt(project, point.x(), point.y()) : nullptr;
    if (!band)
        return {};
    const std::string position = FormatPosition(project, XToSample(*band, point.x()));
    return QString("Position: %1   Amplitude: %2")
        .arg(QString::fromStdString(position))
        .arg(YToAmplitude(*band, point.y()));
}

void CTwr4View::ShowPointerStatus(QPoint point)
{
    // A status tip travels up to the main window, which shows it in its
    // status bar; an empty one brings back its idle text.
    QStatusTipEvent tip(PointerStatusText(point));
    QCoreApplication::sendEvent(this, &tip);
}

void CTwr4View::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ReleaseBar();
    OnRangeMouseRelease(event);
}

void CTwr4View::mouseDoubleClickEvent(QMouseEvent* event)
{
    OnRangeMouseDoubleClick(event);
}

void CTwr4View::wheelEvent(QWheelEvent* event)
{
    // One step per notch (120); finer wheels add up until a notch is full.
    constexpr int kNotch = 120;
    const QPoint angle = event->angleDelta();
    m_wheelAngle += angle.y() != 0 ? angle.y() : angle.x();
    const int steps = m_wheelAngle / kNotch;
    m_wheelAngle -= steps * kNotch;
    event->accept();
    Project* project = GetProject();
    if (steps == 0 || !m_doc || !project)
        return;
    const QPoint point = ToDevice(event->position());
    RunWheelSteps(*m_doc, project, m_rects, point.x(), point.y(), steps, GestureFor(event->modifiers()));
}

// Range, cursor and object marking with the mouse is handled in these four
// (ViewMouse.h); the position bars have been consulted before.
void CTwr4View::OnRangeMousePress(QMouseEvent* event)
{
    ViewMousePress(this, event);
}

void CTwr4View::OnRangeMouseMove(QMouseEvent* event)
{
    ViewMouseMove(this, event);
}

void CTwr4View::OnRangeMouseRelease(QMouseEvent* event)
{
    ViewMouseRelease(this, event);
}

void CTwr4View::OnRangeMouseDoubleClick(QMouseEvent* event)
{
    ViewMouseDoubleClick(this, event);
}

void CTwr4View::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A menu closing gives the focus back to the window it came from; only
    // a window the user turns to counts as focused.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    Project* project = GetProject();
    TakeFocusForPlayback(project);
    if (const auto& focused = CurrentViewCommandHooks().focused)
        focused(project);
    // Linking may have closed windows; the focused one becomes the active
    // project window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
        frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame)
        frame->mdiArea()->setActiveSubWindow(frame);
}

void CTwr4View::keyPressEvent(QKeyEvent* event)
{
    // Space starts and stops playback; the repeats of a held key do not.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            if (SoundControl* sound = SoundControl::Current())
                sound->TogglePlayback(GetProject());
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
