#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Undo Options": undo on or off for RAM, virtual and HD projects
// (UndoFlags) and the undo depth of virtual projects (UndoLevels, 1 ... 100).
// OK checks the depth ("Please enter an integer between ..." keeps the
// dialog open) and writes both settings; Cancel writes nothing. GUI thread
// only.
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
};
