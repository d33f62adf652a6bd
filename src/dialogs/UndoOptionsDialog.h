#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Undo Options": undo on or off for RAM, virtual and HD projects
// (UndoFlags), the undo depth of virtual projects (UndoLevels, 1 ... 100),
// the steps RAM and HD projects keep (UndoSteps) and the memory their
// history may hold for RAM projects (UndoMemory, MB). OK checks the numbers
// ("Please enter an integer between ..." keeps the dialog open) and writes
// the settings; Cancel writes nothing. GUI thread only.
class UndoOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit UndoOptionsDialog(QWidget* parent = nullptr);
    void accept() override;

private:
    QCheckBox* m_ram;
    QCheckBox* m_virtual;
    QCheckBox* m_hd;
    QLineEdit* m_depth;
    QLineEdit* m_steps;
    QLineEdit* m_memory;
};
