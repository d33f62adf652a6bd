#pragma once

#include <QDialog>

class ParameterColumn;

// "Fade In/Out": the levels in per cent at the start and the end of the
// range (FadeStartFaktor, FadeEndFaktor, each 0 ... 400, presets 100, 50 and
// 0); "Fade In" sets 0 and 100, "Fade Out" 100 and 0. OK checks both ranges ("Please enter an integer between ..."
// keeps the dialog open) and stores the settings; accepted means the range is to be faded. GUI thread only.
class FadeDialog : public QDialog {
    Q_OBJECT
public:
    explicit FadeDialog(QWidget* parent = nullptr);
    void accept() override;

private:
    ParameterColumn* m_start;
    ParameterColumn* m_end;
};
