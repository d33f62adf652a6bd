#pragma once

#include <QDialog>

class ParameterColumn;

// "Normalize": the level in per cent that the peak of the range is scaled
// to (NormFaktor, 0 ... 400, presets 100 and 50). OK checks the range
// ("Please enter an integer between ..." keeps the dialog open) and stores
// the setting; accepted means the range is to be normalized. GUI thread only.
class NormalizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit NormalizeDialog(QWidget* parent = nullptr);
    void accept() override;

private:
    ParameterColumn* m_level;
};
