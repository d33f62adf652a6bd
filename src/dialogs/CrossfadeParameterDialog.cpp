/*
 * Edits the crossfade length, kept in frames, through four fields that each show it in a different
 * unit. Leaving a field whose text the user changed parses it in that field's unit, clamps it to
 * zero or more, and passes it to Store. Store saves it in the settings at once and rewrites all
 * four fields. Each field remembers the text last written into it, so leaving an unchanged field
 * does nothing. Get Range stores the length of the marked range.
 */
#include "dialogs/CrossfadeParameterDialog.h"

#include "core/AppSettings.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/Project.h"
#include "project/SampleRegion.h"
#include "project/TimeUnits.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace twr;

namespace {

// These four arrays are indexed by Unit, so their order must match Samples, Milliseconds, Smpte,
// Bars.
constexpr std::array<int, 4> kFieldIds{205, 206, 207, 211};
constexpr std::array<const char*, 4> kUnitLabels{"Samples:", "Millisec.:", "SMPTE:", "Bar:"};
constexpr std::array<std::int32_t, 4> kUnitCodes{kUnitSamples, kUnitMilliseconds, kUnitSmpte, kUnitBars};
constexpr int kGetRangeId = 212;

// Property of each field holding the text the dialog wrote into it last, so
// a field left unchanged keeps the exact frame count behind its rounded text.
constexpr const char* kWrittenText = "writtenText";

TimeFormat FormatIn(const Project* project, std::size_t unit)
{
    // The project's time format, with the SMPTE rate taken from the settings and the unit replaced
    // by the field's unit.
    TimeFormat format = TimeFormatOf(project, gSettings.smpteFrameRate);
    format.unit = kUnitCodes[unit];
    return format;
}

} // namespace

CrossfadeParameterDialog::CrossfadeParameterDialog(Project* project, QWidget* parent)
    : QDialog(parent), m_project(project), m_duration(std::max(0, gSettings.crossFadeLength))
{
    setWindowTitle(tr("Crossfade Parameter"));
    setObjectName(QStringLiteral("dialog137"));

    auto* form = new QFormLayout;
    for (std::size_t u = 0; u < m_fields.size(); ++u) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ControlName(kFieldIds[u]));
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 14);
        form->addRow(tr(kUnitLabels[u]), edit);
        m_fields[u] = edit;
        const Unit unit = static_cast<Unit>(u);
        // Each field's lambda carries its own unit, so one handler serves all four fields.
        connect(edit, &QLineEdit::editingFinished, this, [this, unit] { LeaveField(unit); });
    }
    auto* getRange = new QPushButton(tr("Get Range"), this);
    getRange->setObjectName(ControlName(kGetRangeId));
    // Without this, Enter in a field could press Get Range instead of closing the dialog.
    getRange->setAutoDefault(false);
    connect(getRange, &QPushButton::clicked, this, &CrossfadeParameterDialog::GetRange);
    form->addRow(QString(), getRange);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    WriteFields();
}

void CrossfadeParameterDialog::LeaveField(Unit unit)
{
    QLineEdit* edit = Field(unit);
    // An untouched field's text is a rounded form of the length (milliseconds, SMPTE, bars).
    // Parsing it back could change the frame count, so unchanged text is skipped.
    if (edit->text() == edit->property(kWrittenText).toString())
        return;
    const auto u = static_cast<std::size_t>(unit);
    const SampleIndex frames = ParsePosition(edit->text().toStdString(), kUnitCodes[u], FormatIn(m_project, u));
    Store(std::max<SampleIndex>(frames, 0));
}

void CrossfadeParameterDialog::GetRange()
{
    SampleRegion region;
    if (!RequireRange(m_project, region))
        return;
    Store(region.Count());
}

void CrossfadeParameterDialog::Store(SampleCount duration)
{
    m_duration = duration;
    // Written to the settings immediately, so Cancel does not undo it.
    gSettings.crossFadeLength = duration;
    WriteFields();
}

void CrossfadeParameterDialog::WriteFields()
{
    for (std::size_t u = 0; u < m_fields.size(); ++u) {
        const QString text = QString::fromStdString(FormatPosition(FormatIn(m_project, u), m_duration));
        m_fields[u]->setText(text);
        // The property records the text just written, so the next LeaveField can tell whether the
        // user changed it.
        m_fields[u]->setProperty(kWrittenText, text);
    }
}
