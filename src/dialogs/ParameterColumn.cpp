/*
 * Builds a column's edit field, its inverted vertical scroll bar and its preset buttons, then
 * keeps m_value and the bar in step. Text changes go through TextChanged, bar actions through
 * BarAction and presets through the edit's text. Every path ends with the thumb at maximum minus
 * value, clamped to the bar's range.
 */
#include "dialogs/ParameterColumn.h"

#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// Used both as the bar's page step and as the amount BarAction adds or subtracts on a page action.
constexpr std::int32_t kPageStep = 10;

} // namespace

ParameterColumn::ParameterColumn(const QString& caption, int editId, int scrollId, std::int32_t maximum,
                                 std::initializer_list<const char*> presets, QWidget* parent)
    : QGroupBox(caption, parent), m_maximum(maximum)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(ControlName(editId));
    // About eight average characters wide.
    m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * 8);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(ControlName(scrollId));
    m_bar->setRange(0, maximum);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(kPageStep);
    m_bar->setMinimumHeight(100);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_edit, 0, 0);
    // The bar spans four rows: the edit row plus up to three presets.
    layout->addWidget(m_bar, 0, 1, 4, 1);
    int row = 1;
    for (const char* preset : presets) {
        auto* button = new QPushButton(QString::fromLatin1(preset), this);
        button->setObjectName(ControlName(editId) + QLatin1Char('-') + QString::fromLatin1(preset));
        button->setAutoDefault(false);
        const QString text = button->text();
        // Setting the text fires textChanged, so TextChanged updates the value and the bar.
        connect(button, &QPushButton::clicked, this, [this, text] { m_edit->setText(text); });
        layout->addWidget(button, row++, 0);
    }
    connect(m_edit, &QLineEdit::textChanged, this, &ParameterColumn::TextChanged);
    connect(m_bar, &QScrollBar::actionTriggered, this, &ParameterColumn::BarAction);
    // With m_value still 0, the thumb starts at position maximum, which is the bottom.
    SyncBar();
}

void ParameterColumn::SetValue(std::int32_t value)
{
    m_edit->setText(QString::number(value));
    m_value = value; // also when the text did not change
    SyncBar();
}

void ParameterColumn::TextChanged()
{
    // Saturates to the 32-bit range, so "99999999999" gives 2147483647 and the thumb is pinned at
    // the top.
    const std::int64_t value = ReadDialogInteger(m_edit->text());
    m_value = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                                 std::numeric_limits<std::int32_t>::max()));
    SyncBar();
}

void ParameterColumn::SyncBar()
{
    // Example: maximum 100 and value 30 give position 70; value 150 gives -50, clamped to 0, the
    // top.
    const std::int64_t position = std::int64_t{m_maximum} - m_value;
    m_bar->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, m_maximum)));
}

// Qt has already moved the slider position by the action; the rules of the
// column decide instead, and the position is set from the resulting value.
void ParameterColumn::BarAction(int action)
{
    // Starts from m_value, not from the slider. A page up happens only when a full page fits, so
    // 95 with maximum 100 stays 95; a value typed above the maximum is not raised further but
    // steps down by 1 or 10.
    std::int32_t value = m_value;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: // line up
        if (value < m_maximum)
            ++value;
        break;
    case QAbstractSlider::SliderSingleStepAdd: // line down
        if (value > 0)
            --value;
        break;
    case QAbstractSlider::SliderPageStepSub: // page up
        if (value <= m_maximum - kPageStep)
            value += kPageStep;
        break;
    case QAbstractSlider::SliderPageStepAdd: // page down
        if (value >= kPageStep)
            value -= kPageStep;
        break;
    case QAbstractSlider::SliderMove:
        value = m_maximum - m_bar->sliderPosition();
        break;
    case QAbstractSlider::SliderToMinimum: // top
        value = m_maximum;
        break;
    case QAbstractSlider::SliderToMaximum: // bottom
        value = 0;
        break;
    default:
        return;
    }
    m_edit->setText(QString::number(value));
    m_value = value;
    const std::int64_t position = std::int64_t{m_maximum} - m_value;
    // The position derived from the new value replaces the move Qt made on its own.
    m_bar->setSliderPosition(static_cast<int>(std::clamp<std::int64_t>(position, 0, m_maximum)));
}
