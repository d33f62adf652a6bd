#pragma once

#include "core/Types.h"

#include <QDialog>

#include <array>

class QLineEdit;
namespace twr {
struct Project;
}

// "Crossfade Parameter": the crossfade length in frames, shown in samples
// (205), milliseconds (206), SMPTE (207) and bars (211) with the project's
// rate and bar definition. Leaving a field reads it in its unit, stores the
// length in the settings at once (Cancel keeps it) and rewrites all four
// fields; "Get Range" takes the length of the marked range. The project must
// outlive the dialog. GUI thread only.
class CrossfadeParameterDialog : public QDialog {
    Q_OBJECT

public:
    explicit CrossfadeParameterDialog(twr::Project* project, QWidget* parent = nullptr);

    twr::SampleCount Duration() const { return m_duration; }

    enum class Unit { Samples, Milliseconds, Smpte, Bars };
    QLineEdit* Field(Unit unit) const { return m_fields[static_cast<std::size_t>(unit)]; }

private:
    void LeaveField(Unit unit);
    void GetRange();
    void Store(twr::SampleCount duration);
    void WriteFields();

    twr::Project* m_project;
    twr::SampleCount m_duration = 0;
    std::array<QLineEdit*, 4> m_fields{};
};
