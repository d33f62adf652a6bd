/*
 * Draws the About box logo from one of four SVG faces over a grey background, with a per-pixel
 * mask of inverted points on top. InvertPixel toggles points in the mask and repaints just that
 * pixel. Picture() renders the current face and inverts the masked pixels. paintEvent picks the
 * face from the button's state, and when the face changes it clears the mask so the new face
 * appears without the old inversions.
 */
#include "dialogs/CLogoButton.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int kWidth = 72;
constexpr int kHeight = 56;

const char* FaceFile(CLogoButton::Face face)
{
    switch (face) {
    case CLogoButton::Face::Up:
        return ":/images/vornu.svg";
    case CLogoButton::Face::Down:
        return ":/images/vornd.svg";
    case CLogoButton::Face::Focus:
        return ":/images/vornf.svg";
    case CLogoButton::Face::Disabled:
        return ":/images/vornx.svg";
    }
    // Reached only for a value outside the four enumerators; it falls back to the up face.
    return ":/images/vornu.svg";
}

} // namespace

CLogoButton::CLogoButton(QWidget* parent)
    : QAbstractButton(parent), m_inverted(kWidth, kHeight, QImage::Format_Grayscale8)
{
    setObjectName("113");
    setText("VORN");
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_inverted.fill(0);
}

QSize CLogoButton::sizeHint() const
{
    return {kWidth, kHeight};
}

CLogoButton::Face CLogoButton::CurrentFace() const
{
    if (!isEnabled())
        return Face::Disabled;
    if (isDown())
        return Face::Down;
    return hasFocus() ? Face::Focus : Face::Up;
}

void CLogoButton::InvertPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return;
    uchar& bit = m_inverted.scanLine(y)[x];
    // Toggles the mask between 0 and 1, so a second call on the same point undoes the first.
    bit = bit ? 0 : 1;
    // Repaints only the one changed pixel rather than the whole button.
    update(x, y, 1, 1);
}

QImage CLogoButton::FaceImage(Face face) const
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&image);
    QSvgRenderer(QString(FaceFile(face))).render(&painter, QRectF(0, 0, kWidth, kHeight));
    return image;
}

QImage CLogoButton::Picture() const
{
    QImage image = FaceImage(m_drawnFace);
    for (int y = 0; y < kHeight; ++y) {
        const uchar* bits = m_inverted.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            if (bits[x])
                line[x] = (~line[x] & 0x00FFFFFF) | 0xFF000000;
        }
    }
    return image;
}

void CLogoButton::paintEvent(QPaintEvent*)
{
    const Face face = CurrentFace();
    if (face != m_drawnFace) {
        m_drawnFace = face;
        // A new face drops all inversions, so the animation restarts on a fresh face.
        m_inverted.fill(0);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}
