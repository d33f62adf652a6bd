#pragma once

#include <QAbstractButton>
#include <QImage>

// The owner-drawn OK button of the "Magic Eye..." box (control 1, text
// "EYE"): its face is a random-dot stereogram that hides a waveform in
// depth. The picture is the same every time.
class CEyeButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CEyeButton(QWidget* parent = nullptr);

    // The stereogram of the given size (deterministic).
    static QImage Stereogram(int width, int height);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
