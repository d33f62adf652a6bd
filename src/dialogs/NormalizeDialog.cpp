/*
 * Lets the user choose peak or loudness normalization and, on OK, stores the choice and its
 * parameters in gSettings; NormalizeAsChosen later reads those settings and applies the gain. The
 * dialog itself changes no samples. Only the fields of the chosen mode are enabled, and only they
 * are stored, so the other mode's settings keep their last values.
 */
#include "dialogs/NormalizeDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/ParameterColumn.h"
#include "dialogs/RangeDialogHelpers.h"
#include "dsp/Fade.h"
#include "dsp/Loudness.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

using namespace twr;

namespace {

// The loudness settings are kept in tenths.
double FromTenths(std::int32_t tenths)
{
    return tenths / 10.0;
}

// Rounds to the nearest tenth; e.g. a field showing -23.0 stores -230, and -0.96 stores -10.
std::int32_t ToTenths(double value)
{
    return static_cast<std::int32_t>(std::lround(value * 10.0));
}

// The spin box itself confines input to -70..0 with one decimal, so accept needs no range check
// for these fields.
QDoubleSpinBox* MakeDecibelField(const char* name, double value, QWidget* parent)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setRange(-70.0, 0.0);
    field->setDecimals(1);
    field->setSingleStep(0.5);
    field->setValue(value);
    return field;
}

} // namespace

NormalizeDialog::NormalizeDialog(QWidget* parent)
    : QDialog(parent),
      m_peakMode(new QRadioButton(tr("Peak"), this)),
      m_loudnessMode(new QRadioButton(tr("Loudness"), this)),
      m_level(new ParameterColumn(tr("Normalize in %"), 127, 123, 400, {"100", "50"}, this)),
      m_target(MakeDecibelField("loudnessTarget", FromTenths(gSettings.loudnessTarget), this)),
      m_ceiling(MakeDecibelField("truePeakCeiling", FromTenths(gSettings.truePeakCeiling), this))
{
    setWindowTitle(tr("Normalize"));
    setObjectName(QStringLiteral("dialog105"));
    m_peakMode->setObjectName(QStringLiteral("peakMode"));
    m_loudnessMode->setObjectName(QStringLiteral("loudnessMode"));
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_peakMode);
    modes->addWidget(m_loudnessMode);

    auto* loudness = new QGroupBox(tr("Loudness (EBU R128)"), this);
    auto* form = new QFormLayout(loudness);
    form->addRow(tr("Target in LUFS:"), m_target);
    form->addRow(tr("True peak ceiling in dBTP:"), m_ceiling);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addWidget(m_level);
    layout->addWidget(loudness);
    layout->addWidget(MakeOkCancelButtons(this));
    // The level starts from the stored factor; any stored mode other than loudness checks Peak.
    m_level->SetValue(gSettings.normalizeFactor);
    (gSettings.normalizeMode == kNormalizeLoudness ? m_loudnessMode : m_peakMode)->setChecked(true);
    // Only Peak's toggled signal is connected: the two radios share a parent and are exclusive, so
    // every mode switch toggles it.
    connect(m_peakMode, &QRadioButton::toggled, this, [this] { ModeChanged(); });
    // Called once so that the enabled states match the starting mode.
    ModeChanged();
}

void NormalizeDialog::ModeChanged()
{
    const bool peak = m_peakMode->isChecked();
    m_level->setEnabled(peak);
    m_target->setEnabled(!peak);
    m_ceiling->setEnabled(!peak);
}

void NormalizeDialog::accept()
{
    if (m_peakMode->isChecked()) {
        // Only the peak branch validates; a level outside 0..400 keeps the dialog open and stores
        // nothing.
        const auto level = CheckedInteger(m_level->Edit(), 0, 400);
        if (!level)
            return;
        gSettings.normalizeFactor = *level;
        gSettings.normalizeMode = kNormalizePeak;
    }
    else {
        gSettings.normalizeMode = kNormalizeLoudness;
        gSettings.loudnessTarget = ToTenths(m_target->value());
        gSettings.truePeakCeiling = ToTenths(m_ceiling->value());
    }
    QDialog::accept();
}

// Any mode other than loudness takes the peak path. When no plan can be made, false is returned
// with nothing changed. A gain that stays within the ceiling is applied directly; otherwise the
// user chooses between the ceiling-keeping gain (Yes, the default) and no change (No).
bool NormalizeAsChosen(Project* project)
{
    if (gSettings.normalizeMode != kNormalizeLoudness)
        return NormalizeRange(project);
    const double target = FromTenths(gSettings.loudnessTarget);
    const double ceiling = FromTenths(gSettings.truePeakCeiling);
    const auto plan = PlanLoudness(project, target, ceiling);
    if (!plan)
        return false;
    if (!plan->PassesCeiling())
        return ApplyRangeGain(project, plan->gain);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Tonewright"),
                         QString::fromStdString(CeilingText(*plan, target, ceiling)) +
                             QObject::tr("\n\nApply the gain that keeps the ceiling?"),
                         QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    question.setObjectName(QStringLiteral("loudnessCeilingQuestion"));
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() != QMessageBox::Yes)
        return false;
    return ApplyRangeGain(project, plan->ceilingGain);
}
