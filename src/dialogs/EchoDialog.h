#pragma once

#include <QDialog>

class ParameterColumn;
namespace twr {
struct Project;
}

// "Echo Effect": delay in ms (EchoDelay, 0 ... 10000, bar up to 2000) and
// decay in per cent (EchoDecay, 0 ... 200). OK stores both settings, then
// checks their ranges ("Please enter an integer between ..." keeps the
// dialog open); accepted means the echo is to run. The project is not
// needed and may be null. GUI thread only.
class EchoDialog : public QDialog {
    Q_OBJECT

public:
    explicit EchoDialog(twr::Project* project, QWidget* parent = nullptr);

    void accept() override;

private:
    ParameterColumn* m_delay;
    ParameterColumn* m_decay;
};
