#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QRadioButton;

// "Object Drawmode in VIP": the flag bits of the two object draw modes (the
// settings ObjectDef1 and ObjectDef2) as two columns of check boxes, and which
// mode the project shows. Pure data exchange: construct with the two bit sets
// and the project's mode (0 = mode 1, 1 = mode 2), exec, and read the results
// after Accepted. Check boxes: 125..128, 136, 148 (mode 1) and 129..132,
// 135, 149 (mode 2); "active" choices 134 (mode 1) and 133 (mode 2).
class ObjectDrawmodeDialog : public QDialog {
    Q_OBJECT

public:
    ObjectDrawmodeDialog(std::int32_t def1, std::int32_t def2, std::int32_t activeMode, QWidget* parent = nullptr);

    // The bit sets with every bit of the dialog set or cleared; bits the
    // dialog does not show keep their value.
    std::int32_t Def1() const;
    std::int32_t Def2() const;
    std::int32_t ActiveMode() const;

private:
    static constexpr int kBitCount = 6;
    using Column = std::array<QCheckBox*, kBitCount>;

    std::int32_t ReadColumn(const Column& column, std::int32_t original) const;

    std::int32_t m_def1;
    std::int32_t m_def2;
    Column m_mode1{};
    Column m_mode2{};
    QRadioButton* m_active1;
    QRadioButton* m_active2;
};
