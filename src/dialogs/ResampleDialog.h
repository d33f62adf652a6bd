#pragma once

#include "core/Types.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QLineEdit;
class QRadioButton;
namespace twr {
struct Project;
}

// "Resampling/Time-Stretching": the factor (ResaFaktor, 0.125 ... 8.0), its
// equivalent in halftones, the algorithm (ResaAlgorithmus, stored as soon as
// a button is chosen) and the range length (ResaDelta, "Get Length" takes
// the marked range). The old length, rate and duration of the project are
// shown read-only beside the new ones, which follow every change of the
// factor or algorithm; leaving a new figure sets the factor to new / old.
// OK stores the three settings, then checks factor and halftones; accepted
// means the resampling is to run. Without a project the old figures are 0.
// The project must outlive the dialog. GUI thread only.
class ResampleDialog : public QDialog {
    Q_OBJECT

public:
    explicit ResampleDialog(twr::Project* project, QWidget* parent = nullptr);

    double Factor() const { return m_factor; }
    void accept() override;

private:
    void FactorChanged();
    void HalftonesLeft();
    void NewFigureLeft(QLineEdit* field, std::int64_t oldValue);
    void RangeLengthLeft();
    void GetLength();
    void ChooseAlgorithm(std::int32_t algorithm);
    void ShowFactor(double factor);
    void ShowRangeLength();

    twr::Project* m_project;
    std::int64_t m_lengthOld = 0;
    std::int64_t m_rateOld = 0;
    std::int64_t m_durationOld = 0;
    double m_factor = 1.0;
    std::int32_t m_algorithm = 0;
    twr::SampleCount m_rangeLength = 0;

    QLineEdit* m_factorField;
    QLineEdit* m_halftones;
    QLineEdit* m_lengthOldField;
    QLineEdit* m_lengthNew;
    QLineEdit* m_rateOldField;
    QLineEdit* m_rateNew;
    QLineEdit* m_durationOldField;
    QLineEdit* m_durationNew;
    QLineEdit* m_rangeLengthField;
    std::array<QRadioButton*, 4> m_algorithms{};
};
