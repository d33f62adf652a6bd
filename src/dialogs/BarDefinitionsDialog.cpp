/*
 * Shows the project's bar measure (beats per bar, beat unit, tempo and pulses per quarter) in four
 * edit fields and writes them back on OK. The constructor fills each field from the project.
 * accept() checks the fields in screen order and stops at the first bad one, which leaves the
 * dialog open with the focus on that field. Only when all four pass does it store them into the
 * project together, so a refused OK never changes the project.
 */
#include "dialogs/BarDefinitionsDialog.h"

#include "core/ShowMessage.h"
#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/Project.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

using namespace twr;

namespace {

constexpr int kNumeratorId = 102;
constexpr int kDenominatorId = 161;
constexpr int kTempoId = 103;
constexpr int kPulsesId = 162;
// The largest 16-bit signed value, so any accepted integer survives the 16-bit cast the
// constructor shows it through.
constexpr std::int32_t kMaxField = 32767;

QLineEdit* MakeEdit(QWidget* parent, int id, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(ControlName(id));
    return edit;
}

} // namespace

BarDefinitionsDialog::BarDefinitionsDialog(Project* project, QWidget* parent) : QDialog(parent), m_project(project)
{
    setWindowTitle(tr("Bar Definitions"));
    setObjectName(QStringLiteral("dialog130"));

    // The dialog keeps the integers as 16-bit values.
    m_numerator = MakeEdit(this, kNumeratorId, QString::number(static_cast<std::int16_t>(project->beatsPerBar)));
    m_denominator = MakeEdit(this, kDenominatorId, QString::number(static_cast<std::int16_t>(project->beatUnit)));
    // Seven significant digits is about what the float tempo holds, so the text shows the stored
    // value without a long tail of digits.
    m_tempo = MakeEdit(this, kTempoId, QString::number(static_cast<double>(project->tempo), 'g', 7));
    m_pulses = MakeEdit(this, kPulsesId, QString::number(static_cast<std::int16_t>(project->pulsesPerQuarter)));

    auto* form = new QFormLayout;
    form->addRow(tr("Numerator"), m_numerator);
    form->addRow(tr("Denominator"), m_denominator);
    form->addRow(tr("BPM"), m_tempo);
    form->addRow(tr("PPQ"), m_pulses);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Control id 1 is the dialog's OK; being the default button, Enter in any field runs accept().
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(1));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void BarDefinitionsDialog::accept()
{
    // The bar arithmetic divides by each of these; the dialog keeps them as
    // 16-bit numbers.
    const std::optional<std::int32_t> numerator = CheckedInteger(m_numerator, 1, kMaxField);
    // CheckedInteger has already shown the message and focused the field, so returning is all that
    // is needed to keep the dialog open.
    if (!numerator)
        return;
    const std::optional<std::int32_t> denominator = CheckedInteger(m_denominator, 1, kMaxField);
    if (!denominator)
        return;
    const double tempo = ReadDialogReal(m_tempo->text());
    // The tempo has no CheckedInteger, because it is a real number, so this branch shows its own
    // message and sets the focus itself.
    if (!IsUsableTempo(tempo)) {
        ShowMessage("The tempo must be greater than 0 and at most 10000 BPM.");
        m_tempo->setFocus();
        return;
    }
    const std::optional<std::int32_t> pulses = CheckedInteger(m_pulses, 1, kMaxField);
    if (!pulses)
        return;

    // Reached only after all four checks pass; assigning here and not earlier keeps the project
    // unchanged when any field is refused.
    m_project->beatsPerBar = *numerator;
    m_project->beatUnit = *denominator;
    m_project->tempo = static_cast<float>(tempo);
    m_project->pulsesPerQuarter = *pulses;
    QDialog::accept();
}
