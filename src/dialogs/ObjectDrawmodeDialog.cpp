/*
 * Edits two drawmode bit sets side by side, each shown as a column of check boxes, plus which of
 * the two is active. Each row of kRows ties one bit to a box in each column; the boxes start from
 * def1 and def2, and Def1 and Def2 rebuild the values from the boxes. Bits not covered by kRows
 * are carried over unchanged from the values passed in. ActiveMode gives 1 when the second
 * column's radio is checked and 0 otherwise.
 */
#include "dialogs/ObjectDrawmodeDialog.h"

#include "dialogs/RangeDialogHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One bit with its label and control id in each of the two columns.
struct BitRow {
    std::int32_t bit;
    const char* text1;
    const char* text2;
    int id1;
    int id2;
};

// In the order the columns show them; "Half" sits beside "Sample".
constexpr std::array<BitRow, 6> kRows{{
    {0x01, "Sample", "Sample", 125, 129},
    {0x20, "Half", "Half", 148, 149},
    {0x02, "Object Name", "Object Name", 126, 130},
    {0x04, "Project Name", "Project Name", 127, 131},
    {0x08, "Group-Number", "Group Number", 128, 132},
    {0x10, "Background", "Background", 136, 135},
}};

constexpr int kActive1Id = 134;
constexpr int kActive2Id = 133;

} // namespace

ObjectDrawmodeDialog::ObjectDrawmodeDialog(std::int32_t def1, std::int32_t def2, std::int32_t activeMode,
                                           QWidget* parent)
    : QDialog(parent), m_def1(def1), m_def2(def2)
{
    setWindowTitle(tr("Object Drawmode in VIP"));
    setObjectName(QStringLiteral("dialog122"));

    auto* group1 = new QGroupBox(tr("Drawmode 1"), this);
    auto* group2 = new QGroupBox(tr("Drawmode 2"), this);
    auto* grid1 = new QGridLayout(group1);
    auto* grid2 = new QGridLayout(group2);

    // Rows: Sample with Half beside it, then one row per remaining bit.
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const BitRow& row = kRows[i];
        auto* box1 = new QCheckBox(QString::fromLatin1(row.text1), group1);
        auto* box2 = new QCheckBox(QString::fromLatin1(row.text2), group2);
        box1->setObjectName(ControlName(row.id1));
        box2->setObjectName(ControlName(row.id2));
        box1->setChecked((def1 & row.bit) != 0);
        box2->setChecked((def2 & row.bit) != 0);
        m_mode1[i] = box1;
        m_mode2[i] = box2;
        // Rows 0 and 1 share grid row 0, with Half in column 1; the later rows move up by one.
        // E.g. Object Name (i = 2) goes to grid row 1, Background (i = 5) to grid row 4.
        const int gridRow = i < 2 ? 0 : static_cast<int>(i) - 1;
        const int gridColumn = i == 1 ? 1 : 0;
        grid1->addWidget(box1, gridRow, gridColumn);
        grid2->addWidget(box2, gridRow, gridColumn);
    }

    m_active1 = new QRadioButton(tr("active"), group1);
    m_active2 = new QRadioButton(tr("active"), group2);
    m_active1->setObjectName(ControlName(kActive1Id));
    m_active2->setObjectName(ControlName(kActive2Id));
    // The button group makes the two radios exclusive, which their different parent boxes would
    // otherwise prevent.
    auto* activeGroup = new QButtonGroup(this);
    activeGroup->addButton(m_active1, 0);
    activeGroup->addButton(m_active2, 1);
    (activeMode == 1 ? m_active2 : m_active1)->setChecked(true);
    // The active buttons go below the bit rows, spanning both columns: with 6 rows that is grid
    // row 6, past the last used row 4.
    const int activeRow = static_cast<int>(kRows.size());
    grid1->addWidget(m_active1, activeRow, 0, 1, 2);
    grid2->addWidget(m_active2, activeRow, 0, 1, 2);

    auto* columns = new QHBoxLayout;
    columns->addWidget(group1);
    columns->addWidget(group2);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
}

// Starts from the original value and sets or clears only the kRows bits; e.g. an original of 0x41
// with every box unchecked gives 0x40, since 0x01 is cleared and 0x40 is in no row.
std::int32_t ObjectDrawmodeDialog::ReadColumn(const Column& column, std::int32_t original) const
{
    std::int32_t bits = original;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (column[i]->isChecked())
            bits |= kRows[i].bit;
        else
            bits &= ~kRows[i].bit;
    }
    return bits;
}

std::int32_t ObjectDrawmodeDialog::Def1() const
{
    return ReadColumn(m_mode1, m_def1);
}

std::int32_t ObjectDrawmodeDialog::Def2() const
{
    return ReadColumn(m_mode2, m_def2);
}

std::int32_t ObjectDrawmodeDialog::ActiveMode() const
{
    return m_active2->isChecked() ? 1 : 0;
}
