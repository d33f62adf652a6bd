#pragma once

#include <QDialog>

class QLineEdit;
namespace twr {
struct Project;
}

// "Bar Definitions": the project's bar measure (numerator 102, denominator
// 161, tempo 103 in BPM, pulses per quarter 162). Starts from the
// project and writes the four values back on OK; values that would make the
// bar arithmetic meaningless are refused with a message and the dialog stays
// open. The project must outlive the dialog.
class BarDefinitionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit BarDefinitionsDialog(twr::Project* project, QWidget* parent = nullptr);

    void accept() override;

private:
    twr::Project* m_project;
    QLineEdit* m_numerator;
    QLineEdit* m_denominator;
    QLineEdit* m_tempo;
    QLineEdit* m_pulses;
};
