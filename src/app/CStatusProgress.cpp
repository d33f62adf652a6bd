/*
 * Draws the progress bar into an off-screen image and paints only that image, so what is drawn
 * survives repaints. Each draw call places the widget at the left of its parent, centred
 * vertically, shows and repaints it at once, then arms a zero-interval single-shot timer that
 * hides it as soon as the event loop runs again. Construction registers the widget as the progress
 * sink.
 */
#include "app/CStatusProgress.h"

#include <QPainter>
#include <QTimer>

using namespace twr;

namespace {

constexpr int kWidth = 541;
constexpr int kHeight = 19;
constexpr QRgb kLightGrey = 0xFFC0C0C0;
constexpr QRgb kBlack = 0xFF000000;

} // namespace

CStatusProgress::CStatusProgress(QWidget* statusBar)
    : QWidget(statusBar), m_image(kWidth, kHeight, QImage::Format_RGB32)
{
    setObjectName("progressBar");
    setFixedSize(kWidth, kHeight);
    m_image.fill(palette().color(QPalette::Window));
    hide();
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(0);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    SetProgressSink(this);
}

CStatusProgress::~CStatusProgress()
{
    // Swapping in null reveals the current sink; when another sink was installed after this one,
    // it is put back, so only this widget's own registration is removed.
    ProgressSink* current = SetProgressSink(nullptr);
    if (current != this)
        SetProgressSink(current);
}

void CStatusProgress::DrawEmptyBar()
{
    // Refilling the whole image first erases the columns of any earlier run.
    m_image.fill(palette().color(QPalette::Window));
    // Rectangle(1, 1, 540, 18): filled and outlined, right and bottom edge excluded.
    for (int y = 1; y < 18; ++y)
        for (int x = 1; x < 540; ++x)
            m_image.setPixel(x, y, kLightGrey);
    ShowNow();
}

void CStatusProgress::DrawColumn(std::int32_t x)
{
    // Columns outside the image are dropped.
    if (x < 0 || x >= kWidth)
        return;
    for (int y = 3; y < 17; ++y)
        m_image.setPixel(x, y, kBlack);
    ShowNow();
}

void CStatusProgress::ShowNow()
{
    // A parent 25 high gives (25 - 19) / 2 = 3; a parent shorter than the bar gives a negative
    // value, clamped to 0.
    const int top = parentWidget() ? std::max(0, (parentWidget()->height() - kHeight) / 2) : 0;
    move(0, top);
    raise();
    show();
    // repaint paints synchronously because the running operation does not return to the event
    // loop, where a queued update would wait.
    repaint();
    // Operations run to completion without returning to the event loop, so
    // this fires once the operation is over.
    m_hideTimer.start();
}

void CStatusProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}
