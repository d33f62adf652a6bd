/*
 * Asks how many tracks a new VIP gets, offering 1, 2, 4 or 8 as radio buttons in the same order as
 * kCounts. Only the first two choices can start checked, and TrackCount maps the checked button
 * back through kCounts.
 */
#include "dialogs/TrackNumberDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Parallel to kTexts: index i holds the count for the i-th button.
constexpr std::array<std::int32_t, 4> kCounts = {1, 2, 4, 8};
constexpr std::array<const char*, 4> kTexts = {"1 Track", "2 Tracks", "4 Tracks", "8 Tracks"};

} // namespace

TrackNumberDialog::TrackNumberDialog(std::int32_t lastChoice, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Track Number for new VIP");
    setObjectName("dialog127");
    auto* group = new QGroupBox("Tracks", this);
    auto* groupLayout = new QVBoxLayout;
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        m_choices[i] = new QRadioButton(kTexts[i], group);
        // Object names run from 150 to 153 in button order.
        m_choices[i]->setObjectName(QString::number(150 + static_cast<int>(i)));
        groupLayout->addWidget(m_choices[i]);
    }
    group->setLayout(groupLayout);
    // A previous choice of 1 checks "1 Track"; any other value, including 4 or 8, checks "2
    // Tracks".
    m_choices[lastChoice == 1 ? 0 : 1]->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

std::int32_t TrackNumberDialog::TrackCount() const
{
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i]->isChecked())
            return kCounts[i];
    }
    // Reached only if no button is checked, and answers 2, the same as the default selection.
    return 2;
}
