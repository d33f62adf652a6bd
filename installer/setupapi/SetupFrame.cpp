/*
 * Paints the background window of setup: a vertical gradient, a damped sine wave and the caption
 * in large bold type. Each paint recomputes the wave from the current size, so it scales with the
 * window. Requests to close the window are refused.
 */
#include "SetupFrame.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

SetupFrame::SetupFrame(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    setObjectName(QStringLiteral("SetupFrame"));
    setWindowTitle(caption);
}

void SetupFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0.0, QColor(0x10, 0x2a, 0x43));
    background.setColorAt(1.0, QColor(0x02, 0x08, 0x12));
    painter.fillRect(rect(), background);

    // A decaying wave across the lower half, the motif of the program's icon.
    QPainterPath wave;
    // The wave is centred at 70% of the height with an amplitude of 12%; on a window 1000 pixels
    // high its centre line is at y 700 and its swing is at most 120 pixels.
    const double mid = height() * 0.7;
    const double amplitude = height() * 0.12;
    for (int x = 0; x <= width(); x += 2) {
        // t runs from 0 to 1 across the width, and max avoids division by zero when the width is
        // 0; sin(40t) gives about 6.4 periods, and exp(-2.5t) shrinks the swing to about 8% at the
        // right edge.
        const double t = static_cast<double>(x) / std::max(1, width());
        const double y = mid - amplitude * std::exp(-2.5 * t) * std::sin(t * 40.0);
        if (x == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    painter.setPen(QPen(QColor(0x4f, 0xd1, 0xc5), 3));
    painter.drawPath(wave);

    QFont font = painter.font();
    font.setPointSize(36);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(40, 30, width() - 80, 80), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

void SetupFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; it goes away only when its owner deletes it.
    event->ignore();
}
