/*
 * Draws a level meter on a 100 by 100 button. DrawFace paints the face: a background, an arc
 * traced through the needle tips of every position, nine scale marks and the lamp outline.
 * SetLevel clamps the position and requests a repaint only when the position or the lamp changed.
 * paintEvent draws the face, then the needle from the pivot to the current tip, then fills the
 * lamp when it is lit.
 */
#include "dialogs/CMeterButton.h"

#include "devices/LevelMeter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace twr;

namespace {

constexpr int kFaceSize = 100;
constexpr int kScaleMarks = 8;
constexpr std::int32_t kLevels = 127;
// The lamp sits in the lower right corner, spanning x 80..99 and y 90..99.
const QRect kLampRect(80, 90, 20, 10);

void DrawFace(QPainter& painter)
{
    painter.fillRect(0, 0, kFaceSize, kFaceSize, QColor(0xF4, 0xEE, 0xD8));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(0, 0, kFaceSize - 1, kFaceSize - 1);
    // The scale: the arc the needle tips sweep, with marks; the last quarter,
    // where the lamp lights, in red.
    for (std::int32_t i = 0; i < kLevels; ++i) {
        const LevelMeter::Point a = LevelMeter::NeedleTip(i);
        const LevelMeter::Point b = LevelMeter::NeedleTip(i + 1);
        // Segments from the lamp limit onward are red, marking the range where the lamp lights.
        painter.setPen(QPen(i >= LevelMeter::kLampLimit ? Qt::red : Qt::black, 2));
        painter.drawLine(a.x, a.y, b.x, b.y);
    }
    painter.setPen(QPen(Qt::black, 1));
    for (int m = 0; m <= kScaleMarks; ++m) {
        // Integer division spreads the marks over 0..127, at positions 0, 15, 31, 47, 63, 79, 95,
        // 111 and 127.
        const LevelMeter::Point tip = LevelMeter::NeedleTip(m * kLevels / kScaleMarks);
        const double dx = tip.x - LevelMeter::kPivotX;
        const double dy = tip.y - LevelMeter::kPivotY;
        // Each mark runs 8% of the way from the tip toward the pivot.
        painter.drawLine(tip.x, tip.y, static_cast<int>(tip.x - dx * 0.08), static_cast<int>(tip.y - dy * 0.08));
    }
    painter.drawText(QRect(0, 55, kFaceSize, 20), Qt::AlignHCenter, "dB");
    // Shrunk by one pixel so the outline stays inside the 20 by 10 lamp area; the fill in
    // paintEvent covers only its interior.
    painter.drawRect(kLampRect.adjusted(0, 0, -1, -1));
}

} // namespace

CMeterButton::CMeterButton(QWidget* parent) : QAbstractButton(parent)
{
    setText("dB");
    setFixedSize(kFaceSize, kFaceSize);
    setFocusPolicy(Qt::NoFocus);
}

QSize CMeterButton::sizeHint() const
{
    return {kFaceSize, kFaceSize};
}

void CMeterButton::SetLevel(std::int32_t position, bool lamp)
{
    position = std::clamp(position, 0, kLevels);
    // Skips the repaint when nothing visible would change.
    if (position == m_position && lamp == m_lamp)
        return;
    m_position = position;
    m_lamp = lamp;
    update();
}

void CMeterButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawFace(painter);
    const LevelMeter::Point tip = LevelMeter::NeedleTip(m_position);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(LevelMeter::kPivotX, LevelMeter::kPivotY, tip.x, tip.y);
    if (m_lamp)
        painter.fillRect(kLampRect.adjusted(1, 1, -1, -1), Qt::red);
}
