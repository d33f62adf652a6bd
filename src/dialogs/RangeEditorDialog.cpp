/*
 * Edits the project's current marked range as start, length and end, each shown in samples,
 * milliseconds, SMPTE and bars. Leaving a changed field parses it in that field's unit and clamps
 * it against the other end and the project length. It then stores the range in the project at once
 * through StoreRange and rewrites the groups that depend on it. m_start and m_end hold the range
 * in samples, and WriteGroup derives every field's text from them.
 */
#include "dialogs/RangeEditorDialog.h"

#include "core/AppSettings.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/TimeUnits.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace twr;

namespace {

// Object names of the fields, indexed by Unit in the order samples, milliseconds, SMPTE, bars;
// kUnitCodes maps the same index to the unit code that ParsePosition takes.
constexpr std::array<int, 4> kStartIds{205, 206, 207, 211};
constexpr std::array<int, 4> kLengthIds{213, 214, 215, 216};
constexpr std::array<int, 4> kEndIds{217, 218, 219, 220};
constexpr std::array<const char*, 4> kUnitLabels{"Samples:", "Millisec.:", "SMPTE:", "Bar:"};
constexpr std::array<std::int32_t, 4> kUnitCodes{kUnitSamples, kUnitMilliseconds, kUnitSmpte, kUnitBars};

// Property of each field holding the text the dialog wrote into it last.
constexpr const char* kWrittenText = "writtenText";

TimeFormat FormatOf(const Project* project)
{
    return TimeFormatOf(project, gSettings.smpteFrameRate);
}

std::string FormatIn(RangeEditorDialog::Unit unit, const TimeFormat& format, std::int32_t value)
{
    switch (unit) {
    case RangeEditorDialog::Unit::Samples:
        return FormatSamples(value);
    case RangeEditorDialog::Unit::Milliseconds:
        return FormatMilliseconds(format, value);
    case RangeEditorDialog::Unit::Smpte:
        return FormatSmpte(format, value);
    case RangeEditorDialog::Unit::Bars:
        return FormatBars(format, value);
    }
    // Reached only for a Unit value outside the four cases.
    return FormatSamples(value);
}

} // namespace

RangeEditorDialog::RangeEditorDialog(Project* project, QWidget* parent) : QDialog(parent), m_project(project)
{
    setWindowTitle(tr("Range Editor"));
    setObjectName(QStringLiteral("dialog113"));

    // Without a marked range the editor starts from a cursor at 0; the
    // project keeps its state until a field is left.
    const MarkedRange& range = project->currentRange;
    if (range.Exists()) {
        m_start = range.start;
        m_end = range.end;
    }

    auto* groups = new QHBoxLayout;
    const auto makeGroup = [&](const QString& title, const std::array<int, 4>& ids, Row& row, Group group) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        for (int u = 0; u < kUnits; ++u) {
            auto* edit = new QLineEdit(box);
            edit->setObjectName(ControlName(ids[static_cast<std::size_t>(u)]));
            edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 14);
            form->addRow(tr(kUnitLabels[static_cast<std::size_t>(u)]), edit);
            row[static_cast<std::size_t>(u)] = edit;
            const Unit unit = static_cast<Unit>(u);
            connect(edit, &QLineEdit::editingFinished, this, [this, group, unit] { LeaveField(group, unit); });
        }
        groups->addWidget(box);
    };
    makeGroup(tr("Range Start"), kStartIds, m_startFields, Group::Start);
    makeGroup(tr("Range Length"), kLengthIds, m_lengthFields, Group::Length);
    makeGroup(tr("Range End"), kEndIds, m_endFields, Group::End);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);

    // Fills every field and records its text, so fields left unchanged are skipped when the user
    // leaves them.
    WriteGroup(Group::Start);
    WriteGroup(Group::Length);
    WriteGroup(Group::End);
}

QLineEdit* RangeEditorDialog::Field(Group group, Unit unit) const
{
    const Row& row = group == Group::Start ? m_startFields : group == Group::Length ? m_lengthFields : m_endFields;
    return row[static_cast<std::size_t>(unit)];
}

RangeEditorDialog::Row& RangeEditorDialog::RowOf(Group group)
{
    return group == Group::Start ? m_startFields : group == Group::Length ? m_lengthFields : m_endFields;
}

void RangeEditorDialog::LeaveField(Group group, Unit unit)
{
    QLineEdit* edit = Field(group, unit);
    // A field left as it was written keeps the exact frame count behind it
    // (milliseconds, SMPTE and bars round when written).
    if (edit->text() == edit->property(kWrittenText).toString())
        return;
    const std::string text = edit->text().toStdString();
    // ParsePosition reads the text in the field's own unit, using the project's current time
    // format.
    const SampleIndex value = ParsePosition(text, kUnitCodes[static_cast<std::size_t>(unit)], FormatOf(m_project));
    switch (group) {
    case Group::Start:
        LeaveStart(value);
        break;
    case Group::Length:
        LeaveLength(value);
        break;
    case Group::End:
        LeaveEnd(value);
        break;
    }
}

void RangeEditorDialog::LeaveStart(SampleIndex value)
{
    // The start may not pass the end: with end 1000, typing 1500 gives start 1000 and length 0.
    // The end group is not rewritten, since m_end doesn't change.
    m_start = std::min(value, m_end);
    StoreRange();
    WriteGroup(Group::Start);
    WriteGroup(Group::Length);
}

void RangeEditorDialog::LeaveEnd(SampleIndex value)
{
    // The end lies between the start and the project length, or at the start when the start is
    // past the length: with start 100 and length 5000, typing 9000 gives 5000 and typing 50 gives
    // 100.
    m_end = std::min(std::max(value, m_start), std::max(m_project->length, m_start));
    StoreRange();
    WriteGroup(Group::End);
    WriteGroup(Group::Length);
}

void RangeEditorDialog::LeaveLength(SampleCount value)
{
    // Summed in 64 bits, so a large start plus length can't overflow before the clamp: start 1000
    // and length 2000 in a 2500-sample project give end 2500.
    const std::int64_t end = std::int64_t{m_start} + value;
    m_end = static_cast<SampleIndex>(std::min<std::int64_t>(end, std::max(m_project->length, m_start)));
    StoreRange();
    WriteGroup(Group::Length);
    WriteGroup(Group::End);
}

void RangeEditorDialog::WriteGroup(Group group)
{
    // The length is derived and never stored, so it always equals end minus start.
    const std::int32_t value = group == Group::Start ? m_start : group == Group::Length ? m_end - m_start : m_end;
    const TimeFormat format = FormatOf(m_project);
    Row& row = RowOf(group);
    for (int u = 0; u < kUnits; ++u) {
        QLineEdit* edit = row[static_cast<std::size_t>(u)];
        const QString text = QString::fromStdString(FormatIn(static_cast<Unit>(u), format, value));
        edit->setText(text);
        edit->setProperty(kWrittenText, text);
    }
}

void RangeEditorDialog::StoreRange()
{
    MarkedRange range = m_project->currentRange;
    // A new range has no amplitude limits yet, so it takes those of the first track.
    if (!range.Exists()) {
        const AmplitudeLimits limits = FirstTrackAmplitude(m_project);
        range.upper = limits.upper;
        range.lower = limits.lower;
    }
    range.start = m_start;
    range.end = m_end;
    // SetRange returns the state before the change, and that state is what MarkRangeChanged
    // receives.
    MarkRangeChanged(m_project, SetRange(m_project, range).before);
}
