#pragma once

#include <QDialog>

class ParameterColumn;
class QCheckBox;
class QLineEdit;
namespace twr {
struct Project;
}

// "Filter": the frequencies of the high-pass (HighPassCenter), band-pass
// (BandPassCenter) and low-pass (LowPassCenter) in Hz with scroll bars up to
// 20000, the bandwidth (BandPassWidth) and an "active" mark per filter
// (PassSelect). OK stores the four numbers and rebuilds PassSelect from the
// marks; accepted means the filters are to run. The project may be null.
// GUI thread only.
class FilterDialog : public QDialog {
    Q_OBJECT

public:
    explicit FilterDialog(twr::Project* project, QWidget* parent = nullptr);

    void accept() override;

private:
    ParameterColumn* m_highPass;
    ParameterColumn* m_bandPass;
    ParameterColumn* m_lowPass;
    QLineEdit* m_width;
    QCheckBox* m_bandActive;
    QCheckBox* m_highActive;
    QCheckBox* m_lowActive;
};
