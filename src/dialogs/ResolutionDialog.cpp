/*
 * Offers the bit resolutions 1 to 16 as radio buttons in one button group whose ids are the bit
 * counts themselves, so the checked id is the answer without any mapping.
 */
#include "dialogs/ResolutionDialog.h"

#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

// The control numbers of the choices 1 ... 16 bits.
constexpr std::array<int, 16> kChoiceIds{136, 137, 138, 139, 140, 141, 142, 106,
                                         144, 145, 146, 147, 148, 149, 150, 105};

} // namespace

ResolutionDialog::ResolutionDialog(std::int32_t bits, QWidget* parent)
    : QDialog(parent), m_choices(new QButtonGroup(this))
{
    setWindowTitle(tr("Change Bit Resolution to"));
    setObjectName(QStringLiteral("dialog125"));
    auto* grid = new QGridLayout;
    // Numbers 1..8 fill the first column and 9..16 the second; for example, n = 9 goes to row 0,
    // column 1.
    for (int n = 1; n <= 16; ++n) {
        auto* choice = new QRadioButton(QString::number(n), this);
        choice->setObjectName(ControlName(kChoiceIds[n - 1]));
        m_choices->addButton(choice, n);
        grid->addWidget(choice, (n - 1) % 8, (n - 1) / 8);
    }
    // A bits value outside 1..16 has no button, so then nothing starts checked.
    if (QAbstractButton* current = m_choices->button(bits))
        current->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(MakeOkCancelButtons(this));
}

std::int32_t ResolutionDialog::Bits() const
{
    // The checked button's id, which is its bit count, or -1 while no button is checked.
    return m_choices->checkedId();
}
