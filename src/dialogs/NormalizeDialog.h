#pragma once

#include <QDialog>

class ParameterColumn;
class QDoubleSpinBox;
class QRadioButton;
namespace twr {
struct Project;
}

// "Normalize": two modes. "Peak" scales the peak of the range to a level
// in per cent (NormFaktor, 0 ... 400, presets 100 and 50); OK checks it
// ("Please enter an integer between ..." keeps the dialog open). "Loudness"
// brings the range's integrated loudness (EBU R128) to a target in LUFS
// (LoudnessTarget, -70 ... 0, default -23) under a true-peak ceiling in
// dBTP (TruePeakCeiling, default -1). OK stores the mode (NormMode) and
// the fields; accepted means the range is to be normalized. GUI thread only.
class NormalizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit NormalizeDialog(QWidget* parent = nullptr);
    void accept() override;

private:
    void ModeChanged();

    QRadioButton* m_peakMode;
    QRadioButton* m_loudnessMode;
    ParameterColumn* m_level;
    QDoubleSpinBox* m_target;
    QDoubleSpinBox* m_ceiling;
};

// Runs "Normalize..." on the current range in the mode the dialog stored:
// the peak normalize, or one gain for the loudness target. Where that gain
// would pass the ceiling, a question says so and offers the gain that keeps
// the ceiling instead ("loudnessCeilingQuestion"). True when samples changed.
bool NormalizeAsChosen(twr::Project* project);
