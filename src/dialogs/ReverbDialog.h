#pragma once

#include <QDialog>

class ParameterColumn;
namespace twr {
struct Project;
}

// "Reverb Effect": amount in per cent (HallAnteil, 0 ... 100), room in per
// cent (HallDecay, 0 ... 300) and early reflections in ms (HallRaum,
// 0 ... 300). OK stores the three settings, then checks their ranges
// ("Please enter an integer between ..." keeps the dialog open); accepted
// means the reverb is to run. The project may be null. GUI thread only.
class ReverbDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReverbDialog(twr::Project* project, QWidget* parent = nullptr);

    void accept() override;

private:
    ParameterColumn* m_amount;
    ParameterColumn* m_room;
    ParameterColumn* m_early;
};
