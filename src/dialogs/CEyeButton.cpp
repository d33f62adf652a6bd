/*
 * Paints an OK button whose face is a random-dot stereogram. Each row starts with random bluish
 * dots and then repeats itself at a period of 72 pixels. Inside a band that follows a decaying
 * sine, the period shortens to 58, and that shorter period makes the band stand out in depth. The
 * picture is built once in the constructor, and paintEvent draws it with a dotted focus frame.
 */
#include "dialogs/CEyeButton.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;
constexpr int kPatternWidth = 72;
// Period shortening inside the band: 72 - 14 = 58 pixels.
constexpr int kMaxShift = 14;

// Height of the hidden picture at (x, y), 0..1: a band following a decaying
// sine wave, like a plucked sample seen from the side.
double Depth(int x, int y, int width, int height)
{
    const double t = static_cast<double>(x) / width;
    const double envelope = std::exp(-2.2 * t);
    const double wave = 0.38 * envelope * std::sin(2.0 * std::numbers::pi * 5.0 * t);
    const double centre = 0.5 + wave;
    // Vertical distance from the wave's centre line, in fractions of the height. For example, at t
    // = 0.1 the sine term is sin(pi) = 0, so the centre is 0.5.
    const double distance = std::abs(static_cast<double>(y) / height - centre);
    // The first and last 6% of the width stay flat, so each row has an undisturbed stretch of the
    // pattern to repeat from.
    if (t < 0.06 || t > 0.94)
        return 0.0;
    return distance < 0.07 ? 1.0 : 0.0;
}

} // namespace

CEyeButton::CEyeButton(QWidget* parent) : QAbstractButton(parent), m_picture(Stereogram(kWidth, kHeight))
{
    setObjectName("1");
    setText("EYE");
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CEyeButton::sizeHint() const
{
    return {kWidth, kHeight};
}

QImage CEyeButton::Stereogram(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same dot sequence on every run, so every button shows the same
    // picture.
    std::minstd_rand random(1994);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<QRgb> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Depth is only ever 0 or 1, so the shift is 72 outside the band and 58 inside it.
            const int shift = kPatternWidth - static_cast<int>(std::lround(Depth(x, y, width, height) * kMaxShift));
            if (x < shift) {
                const int level = channel(random);
                row[static_cast<std::size_t>(x)] = qRgb(level / 3, level / 2 + 40, std::min(255, level + 30));
            }
            else {
                // Copies the dot one period to the left, which is what repeats the pattern. Since
                // shift never exceeds x here, the source pixel is always already set.
                row[static_cast<std::size_t>(x)] = row[static_cast<std::size_t>(x - shift)];
            }
        }
        std::copy(row.begin(), row.end(), reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    return image;
}

void CEyeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        // The inset keeps the dotted frame inside the picture's edge.
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}
