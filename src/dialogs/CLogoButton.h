#pragma once

#include <QAbstractButton>
#include <QImage>

// The owner-drawn logo button of the About box (control 113, text "VORN"):
// one of four faces, up, down, focus and disabled. Pixels can be inverted on
// top of the face, as the About box's animation does; a change of face draws
// the face afresh without them. Size 72 x 56.
class CLogoButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CLogoButton(QWidget* parent = nullptr);

    enum class Face { Up, Down, Focus, Disabled };
    Face CurrentFace() const;

    // Inverts one pixel of the button as it is shown (inverting twice
    // restores it). Points outside the button are ignored.
    void InvertPixel(int x, int y);
    // The button as shown: the face with the inverted pixels.
    QImage Picture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FaceImage(Face face) const;

    QImage m_inverted; // 1 where a pixel is shown inverted
    Face m_drawnFace = Face::Up;
};
