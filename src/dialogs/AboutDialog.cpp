/*
 * Builds a fixed-size About dialog with a logo button beside the title, version and description,
 * and an OK button that accepts it. Once the dialog paints, a timer sweeps across the logo. Every
 * 10 ms two more columns have a sparse set of rows inverted, and after each pass the rows shift
 * down by one.
 */
#include "dialogs/AboutDialog.h"

#include "dialogs/CLogoButton.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A pass inverts columns 0 to 71, two per tick, so it takes 36 ticks, about 360 ms.
constexpr int kTickMs = 10;
constexpr int kLastColumn = 70;
constexpr int kLastRowOffset = 5;
constexpr int kRowStep = 5;
// With step 5 and span 50, each column gets 11 rows inverted, from the offset to the offset plus
// 50.
constexpr int kRowSpan = 50;

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Tonewright for Windows...");
    setObjectName("dialog100");
    m_logo = new CLogoButton(this);

    auto* title = new QLabel("<b>Tonewright</b>", this);
    title->setObjectName("title");
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    auto* version = new QLabel("Version 4.0", this);
    version->setObjectName("version");
    auto* line = new QLabel("Multitrack sample editor\nand hard-disk recorder", this);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(version);
    text->addWidget(line);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(m_logo, 0, Qt::AlignTop);
    top->addSpacing(16);
    top->addLayout(text);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog is sized to the layout, at least 320 pixels wide, and cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    connect(&m_timer, &QTimer::timeout, this, &AboutDialog::AnimateStep);
}

void AboutDialog::paintEvent(QPaintEvent* event)
{
    // Each paint restarts the timer, which is also what starts the animation on first showing.
    m_timer.start(kTickMs);
    QDialog::paintEvent(event);
}

void AboutDialog::AnimateStep()
{
    InvertDashes();
    ++m_column;
    InvertDashes();
    ++m_column;
    // Column 72 ends a pass, and the row offset then cycles through 0 to 5.
    if (m_column > kLastColumn) {
        m_column = 0;
        if (++m_rowOffset > kLastRowOffset)
            m_rowOffset = 0;
    }
}

void AboutDialog::InvertDashes()
{
    for (int row = m_rowOffset; row <= m_rowOffset + kRowSpan; row += kRowStep)
        m_logo->InvertPixel(m_column, row);
}
