/*
 * Collects the shape of a new project: tracks, bits, length and physical or virtual kind. The
 * fields start from the member defaults 2, 8 and 100 with Physical. The members change only when
 * accept finds every field in range, so a cancelled dialog leaves the getters at those defaults.
 */
#include "dialogs/NewProjectDialog.h"

#include "dialogs/DialogFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

using namespace twr;

namespace {

QLineEdit* NumberField(const char* objectName, std::int32_t value, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(objectName);
    // Eleven characters hold the longest int32 text, a minus sign and ten digits.
    edit->setMaxLength(11);
    return edit;
}

} // namespace

NewProjectDialog::NewProjectDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("New Project");
    setObjectName("dialog101");
    m_tracksEdit = NumberField("101", m_tracks, this);
    m_bitsEdit = NumberField("102", m_bits, this);
    m_lengthEdit = NumberField("103", m_length, this);

    auto* form = new QFormLayout;
    form->addRow("Tracks:", m_tracksEdit);
    form->addRow("Bits:", m_bitsEdit);
    form->addRow("Length (samples):", m_lengthEdit);

    auto* type = new QGroupBox("Type", this);
    m_physical = new QRadioButton("Physical", type);
    m_physical->setObjectName("107");
    m_virtual = new QRadioButton("Virtual", type);
    m_virtual->setObjectName("108");
    m_physical->setChecked(true);
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(m_physical);
    typeLayout->addWidget(m_virtual);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(type);
    layout->addWidget(buttons);
    // Fixed to its own preferred size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void NewProjectDialog::accept()
{
    // The fields are checked in order, and the first one out of range stops accept, leaving the
    // dialog open and every member unchanged; e.g. tracks 9 returns before bits is read.
    const auto tracks = CheckedInteger(m_tracksEdit, 1, 8);
    if (!tracks)
        return;
    const auto bits = CheckedInteger(m_bitsEdit, 1, 16);
    if (!bits)
        return;
    const auto length = CheckedInteger(m_lengthEdit, 0, std::numeric_limits<std::int32_t>::max());
    if (!length)
        return;
    m_tracks = *tracks;
    m_bits = *bits;
    m_length = *length;
    // Physical is the answer unless Virtual is checked.
    m_kind = m_virtual->isChecked() ? ProjectKind::Virtual : ProjectKind::Physical;
    QDialog::accept();
}
