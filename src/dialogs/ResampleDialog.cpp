/*
 * Builds the resampling dialog and keeps its factor, halftone and new-figure fields consistent
 * with one another. Every path that sets a factor goes through ShowFactor: the constructor with
 * the stored factor, leaving the halftones or a new figure, and choosing an algorithm.
 * ShowFactor's text change, or its direct call, runs FactorChanged, which stores m_factor and
 * recomputes the new length, rate and duration. The old figures are read once in the constructor,
 * so every new figure is derived from them and never from another new figure. The range length is
 * kept separately in m_rangeLength and reaches the settings only on OK.
 */
#include "dialogs/ResampleDialog.h"

#include "core/AppSettings.h"
#include "core/ShowMessage.h"
#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"
#include "dsp/Resample.h"
#include "project/Project.h"
#include "project/SampleRegion.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace twr;

namespace {

// Multiplied in once per halftone up; twelve steps give about 2.0 (1.0594631^12 ≈ 2.0000).
constexpr double kHalftoneUp = 1.0594631;
// Multiplied in once per halftone down; twelve steps give about 0.5.
constexpr double kHalftoneDown = 0.9438743076563968;
// Largest magnitude OK accepts in the halftone field, while HalftonesLeft itself allows up to
// 1000.
constexpr std::int32_t kMaxHalftones = 36;
constexpr std::array<const char*, 4> kAlgorithmNames{"Resampling 1", "Resampling 2", "Time-Stretching 1",
                                                     "Time-Stretching 2"};

QLineEdit* NumberField(int id, bool readOnly, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(ControlName(id));
    field->setReadOnly(readOnly);
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 12);
    return field;
}

// Plain integer text with no grouping or decimals, so 44100 shows as "44100".
QString Whole(std::int64_t value)
{
    return QString::asprintf("%lld", static_cast<long long>(value));
}

// Converts a computed figure to an integer toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and
// infinities give 0, and the clamp to ±9e18 keeps the cast inside the int64 range.
std::int64_t Truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, -9.0e18, 9.0e18)));
}

} // namespace

ResampleDialog::ResampleDialog(Project* project, QWidget* parent)
    : QDialog(parent),
      m_project(project),
      m_factorField(NumberField(163, false, this)),
      m_halftones(NumberField(164, false, this)),
      m_lengthOldField(NumberField(165, true, this)),
      m_lengthNew(NumberField(166, false, this)),
      m_rateOldField(NumberField(167, true, this)),
      m_rateNew(NumberField(168, false, this)),
      m_durationOldField(NumberField(169, true, this)),
      m_durationNew(NumberField(170, false, this)),
      m_rangeLengthField(NumberField(176, false, this))
{
    setWindowTitle(tr("Resampling/Time-Stretching"));
    setObjectName(QStringLiteral("dialog110"));

    auto* factors = new QFormLayout;
    factors->addRow(tr("Factor:"), m_factorField);
    factors->addRow(tr("Halftones:"), m_halftones);
    auto* figures = new QGridLayout;
    const std::array<std::pair<const char*, QLineEdit*>, 6> rows{{{"Length old:", m_lengthOldField},
                                                                  {"Length new:", m_lengthNew},
                                                                  {"Samplerate old:", m_rateOldField},
                                                                  {"Samplerate new:", m_rateNew},
                                                                  {"Duration old:", m_durationOldField},
                                                                  {"Duration new:", m_durationNew}}};
    // Lays the six figures out as three rows of old/new pairs. Entry i goes to row i / 2 and label
    // column 0 or 2, so "Samplerate new:" (i = 3) sits at row 1, columns 2 and 3.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i / 2);
        const int column = static_cast<int>(i % 2) * 2;
        figures->addWidget(new QLabel(tr(rows[i].first), this), row, column);
        figures->addWidget(rows[i].second, row, column + 1);
    }
    auto* algorithms = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    for (std::size_t a = 0; a < m_algorithms.size(); ++a) {
        m_algorithms[a] = new QRadioButton(tr(kAlgorithmNames[a]), this);
        m_algorithms[a]->setObjectName(QStringLiteral("algorithm%1").arg(a));
        group->addButton(m_algorithms[a], static_cast<int>(a));
        algorithms->addWidget(m_algorithms[a]);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(tr("Range Length:"), this));
    range->addWidget(m_rangeLengthField);
    auto* getLength = new QPushButton(tr("Get Length"), this);
    getLength->setObjectName(ControlName(175));
    getLength->setAutoDefault(false);
    range->addWidget(getLength);

    auto* top = new QHBoxLayout;
    top->addLayout(factors);
    top->addLayout(algorithms);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(figures);
    layout->addLayout(range);
    layout->addWidget(MakeOkCancelButtons(this));

    // Duration in milliseconds, truncated: 88200 frames at 44100 Hz give 2000. A zero rate leaves
    // it 0 instead of dividing by zero.
    if (project) {
        m_lengthOld = project->length;
        m_rateOld = project->sampleRate;
        m_durationOld = m_rateOld != 0 ? m_lengthOld * 1000 / m_rateOld : 0;
    }
    m_lengthOldField->setText(Whole(m_lengthOld));
    m_rateOldField->setText(Whole(m_rateOld));
    m_durationOldField->setText(Whole(m_durationOld));
    m_halftones->setText(QStringLiteral("0"));
    m_rangeLength = gSettings.resampleDelta;
    ShowRangeLength();
    // Clamped so that a stored value outside 0..3 still indexes one of the four buttons.
    m_algorithm = std::clamp(gSettings.resampleAlgorithm, 0, 3);
    m_algorithms[static_cast<std::size_t>(m_algorithm)]->setChecked(true);

    // The factor field reacts to every text change, while the other fields act only when editing
    // finishes, so partial input in them is not turned into a factor.
    connect(m_factorField, &QLineEdit::textChanged, this, &ResampleDialog::FactorChanged);
    connect(m_halftones, &QLineEdit::editingFinished, this, &ResampleDialog::HalftonesLeft);
    connect(m_lengthNew, &QLineEdit::editingFinished, this, [this] { NewFigureLeft(m_lengthNew, m_lengthOld); });
    connect(m_rateNew, &QLineEdit::editingFinished, this, [this] { NewFigureLeft(m_rateNew, m_rateOld); });
    connect(m_durationNew, &QLineEdit::editingFinished, this, [this] { NewFigureLeft(m_durationNew, m_durationOld); });
    connect(m_rangeLengthField, &QLineEdit::editingFinished, this, &ResampleDialog::RangeLengthLeft);
    connect(getLength, &QPushButton::clicked, this, &ResampleDialog::GetLength);
    connect(group, &QButtonGroup::idClicked, this, &ResampleDialog::ChooseAlgorithm);

    // Runs after the connections exist, so FactorChanged fills the new figures from the stored
    // factor.
    ShowFactor(gSettings.resampleFactor);
}

void ResampleDialog::ShowFactor(double factor)
{
    // %f gives six decimals, so a factor of 0.5 is shown as "0.500000".
    const QString text = QString::asprintf("%f", factor);
    if (m_factorField->text() == text)
        FactorChanged(); // the rule runs also when the text stays the same
    else
        m_factorField->setText(text);
}

void ResampleDialog::FactorChanged()
{
    const double factor = ReadDialogReal(m_factorField->text());
    // A factor of 0 is ignored, leaving m_factor and the new figures as they were.
    if (factor == 0.0)
        return;
    m_factor = factor;
    // Resampling 1 and Time-Stretching 1 scale the rate and keep the duration; the other two keep
    // the rate and scale the duration. With 44100 Hz, 2000 ms and factor 2, the first pair shows
    // 88200 Hz and 2000 ms, the second 44100 Hz and 4000 ms.
    const bool keepsDuration = m_algorithm == static_cast<std::int32_t>(ResampleAlgorithm::Resampling1) ||
                               m_algorithm == static_cast<std::int32_t>(ResampleAlgorithm::TimeStretching1);
    const std::int64_t rateNew = keepsDuration ? Truncated(static_cast<double>(m_rateOld) * factor) : m_rateOld;
    const std::int64_t durationNew =
        keepsDuration ? m_durationOld : Truncated(static_cast<double>(m_durationOld) * factor);
    m_rateNew->setText(Whole(rateNew));
    m_durationNew->setText(Whole(durationNew));
    // The new length scales with the factor under every algorithm: 88200 frames at factor 0.5 give
    // 44100.
    m_lengthNew->setText(Whole(Truncated(static_cast<double>(m_lengthOld) * factor)));
}

void ResampleDialog::HalftonesLeft()
{
    // The clamp bounds the loop, and the tighter ±36 is checked on OK. Repeated multiplication
    // gives the factor: 12 gives about 2.0, -12 about 0.5, and 0 leaves 1.0.
    const std::int64_t n = std::clamp<std::int64_t>(ReadDialogInteger(m_halftones->text()), -1000, 1000);
    double factor = 1.0;
    for (std::int64_t i = 0; i < std::abs(n); ++i)
        factor *= n > 0 ? kHalftoneUp : kHalftoneDown;
    ShowFactor(factor);
}

void ResampleDialog::NewFigureLeft(QLineEdit* field, std::int64_t oldValue)
{
    if (oldValue == 0)
        return; // no factor leads from nothing to a new figure
    // The factor is new / old, so 22050 typed against an old rate of 44100 gives 0.5. ShowFactor
    // then recomputes all new figures, including the one just typed.
    ShowFactor(static_cast<double>(ReadDialogInteger(field->text())) / static_cast<double>(oldValue));
}

void ResampleDialog::RangeLengthLeft()
{
    // Clamped to the 32-bit range before the cast to SampleCount.
    m_rangeLength = static_cast<SampleCount>(
        std::clamp<std::int64_t>(ReadDialogInteger(m_rangeLengthField->text()), INT32_MIN, INT32_MAX));
}

void ResampleDialog::GetLength()
{
    SampleRegion region;
    // Without a range the stored length and the field stay unchanged.
    if (!RequireRange(m_project, region))
        return;
    m_rangeLength = region.Count();
    ShowRangeLength();
}

void ResampleDialog::ShowRangeLength()
{
    m_rangeLengthField->setText(Whole(m_rangeLength));
}

void ResampleDialog::ChooseAlgorithm(std::int32_t algorithm)
{
    m_algorithm = algorithm;
    // Stored in the settings at once, so the choice survives Cancel. Showing the current factor
    // again recomputes the new figures under the new algorithm's rule.
    gSettings.resampleAlgorithm = algorithm;
    ShowFactor(m_factor);
}

void ResampleDialog::accept()
{
    gSettings.resampleFactor = m_factor;
    gSettings.resampleDelta = m_rangeLength;
    gSettings.resampleAlgorithm = m_algorithm;
    // Written as a negated range test so that a NaN factor is refused as well.
    if (!(m_factor >= kMinResampleFactor && m_factor <= kMaxResampleFactor)) {
        ShowMessage("Please enter a number between 0.125 and 8.");
        m_factorField->setFocus();
        m_factorField->selectAll();
        return;
    }
    // Halftones are checked only after the factor passes, so a bad factor is reported first.
    if (!CheckedInteger(m_halftones, -kMaxHalftones, kMaxHalftones))
        return;
    QDialog::accept();
}
