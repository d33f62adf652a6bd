#pragma once

#include "core/Types.h"

#include <QDialog>

#include <array>

class QLineEdit;
namespace twr {
struct Project;
}

// "Range Editor": the current range of a project as start, length and end,
// each shown in samples, milliseconds, SMPTE and bars. Leaving a field reads
// it in its unit and changes the project's range at once (the start is kept
// at or before the end, the end between the start and the project length);
// OK and Cancel only close. Fields: start 205/206/207/211, length
// 213/214/215/216, end 217/218/219/220 (samples, ms, SMPTE, bars). The
// project must outlive the dialog.
class RangeEditorDialog : public QDialog {
    Q_OBJECT

public:
    explicit RangeEditorDialog(twr::Project* project, QWidget* parent = nullptr);

    twr::SampleIndex Start() const { return m_start; }
    twr::SampleIndex End() const { return m_end; }
    twr::SampleCount Length() const { return m_end - m_start; }

    enum class Group { Start, Length, End };
    enum class Unit { Samples, Milliseconds, Smpte, Bars };
    QLineEdit* Field(Group group, Unit unit) const;

private:
    static constexpr int kUnits = 4;
    using Row = std::array<QLineEdit*, kUnits>;

    void LeaveField(Group group, Unit unit);
    void LeaveStart(twr::SampleIndex value);
    void LeaveLength(twr::SampleCount value);
    void LeaveEnd(twr::SampleIndex value);
    void WriteGroup(Group group);
    void StoreRange();
    Row& RowOf(Group group);

    twr::Project* m_project;
    twr::SampleIndex m_start = 0;
    twr::SampleIndex m_end = 0;
    Row m_startFields{};
    Row m_lengthFields{};
    Row m_endFields{};
};
