#pragma once

#include <QDialog>

#include <cstdint>

class QButtonGroup;

// "Change Bit Resolution to": sixteen choices "1" ... "16" bits, starting at
// the given bits. Accepted means Bits() is the new resolution. GUI thread
// only.
class ResolutionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResolutionDialog(std::int32_t bits, QWidget* parent = nullptr);
    std::int32_t Bits() const;

private:
    QButtonGroup* m_choices;
};
