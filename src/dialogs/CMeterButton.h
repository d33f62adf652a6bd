#pragma once

#include <QAbstractButton>

#include <cstdint>

// One level meter of the Record Parameter dialog, drawn on an owner-drawn
// button labelled "dB" (100 x 100 pixels): a scale face, a needle from the
// pivot to the tip of the meter's position (0..127) along a half ellipse,
// and the overload lamp in the lower right corner. GUI thread only.
class CMeterButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CMeterButton(QWidget* parent = nullptr);

    // Shows a needle position (clamped to 0..127) and the lamp.
    void SetLevel(std::int32_t position, bool lamp);
    std::int32_t Position() const { return m_position; }
    bool LampLit() const { return m_lamp; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t m_position = 0;
    bool m_lamp = false;
};
