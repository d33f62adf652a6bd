/*
 * Dialog for the high-pass, band-pass and low-pass frequencies, the bandwidth and the per-filter
 * active marks, all read from and written back to gSettings. Each mark mirrors one bit of
 * filterSelection.
 */
#include "dialogs/FilterDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/ParameterColumn.h"
#include "dialogs/RangeDialogHelpers.h"
#include "dsp/Filters.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Top of the three frequency columns.
constexpr std::int32_t kFrequencyMax = 20000;

// Check box labelled "active" that carries a control-id object name and starts in the given state.
QCheckBox* ActiveMark(int id, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(QObject::tr("active"), parent);
    box->setObjectName(ControlName(id));
    box->setChecked(checked);
    return box;
}

} // namespace

FilterDialog::FilterDialog(Project* /*project*/, QWidget* parent)
    : QDialog(parent),
      m_highPass(new ParameterColumn(tr("Highpass"), 210, 207, kFrequencyMax, {}, this)),
      m_bandPass(new ParameterColumn(tr("Bandpass"), 211, 212, kFrequencyMax, {}, this)),
      m_lowPass(new ParameterColumn(tr("Lowpass"), 208, 209, kFrequencyMax, {}, this)),
      m_width(new QLineEdit(this))
{
    setWindowTitle(tr("Filter"));
    setObjectName(QStringLiteral("dialog118"));
    // Each mark starts from its own bit of the stored selection mask.
    const std::int32_t select = gSettings.filterSelection;
    m_bandActive = ActiveMark(215, select & kBandPassActive, this);
    m_highActive = ActiveMark(214, select & kHighPassActive, this);
    m_lowActive = ActiveMark(216, select & kLowPassActive, this);
    m_width->setObjectName(ControlName(213));

    auto* high = new QVBoxLayout;
    high->addWidget(m_highPass);
    high->addWidget(m_highActive);
    auto* band = new QVBoxLayout;
    band->addWidget(m_bandPass);
    auto* widthRow = new QFormLayout;
    widthRow->addRow(tr("Bandwidth"), m_width);
    band->addLayout(widthRow);
    band->addWidget(m_bandActive);
    auto* low = new QVBoxLayout;
    low->addWidget(m_lowPass);
    low->addWidget(m_lowActive);
    auto* columns = new QHBoxLayout;
    columns->addLayout(high);
    columns->addLayout(band);
    columns->addLayout(low);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(MakeOkCancelButtons(this));

    m_highPass->SetValue(gSettings.highPassFrequency);
    m_bandPass->SetValue(gSettings.bandPassFrequency);
    m_lowPass->SetValue(gSettings.lowPassFrequency);
    m_width->setText(QString::number(gSettings.bandPassWidth));
}

void FilterDialog::accept()
{
    // The fields are read after the base accept. The widgets still exist then, so their values are
    // still available.
    QDialog::accept();
    gSettings.highPassFrequency = m_highPass->Value();
    gSettings.bandPassFrequency = m_bandPass->Value();
    gSettings.lowPassFrequency = m_lowPass->Value();
    // The value read is clamped into the int32 range, so 5000000000 is stored as 2147483647.
    gSettings.bandPassWidth = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(ReadDialogInteger(m_width->text()), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    // The mask is rebuilt from zero, so bits other than the three filter bits are cleared from the
    // setting.
    std::int32_t select = 0;
    if (m_bandActive->isChecked())
        select |= kBandPassActive;
    if (m_lowActive->isChecked())
        select |= kLowPassActive;
    if (m_highActive->isChecked())
        select |= kHighPassActive;
    gSettings.filterSelection = select;
}
