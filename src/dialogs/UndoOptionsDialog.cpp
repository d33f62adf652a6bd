/*
 * Shows the undo settings and writes them back only when OK passes every check. The constructor
 * reads gSettings once to fill three checkboxes, each in its own titled group laid side by side,
 * and three number fields in a form. accept validates the fields in order, then stores the flags
 * and the numbers together.
 */
#include "dialogs/UndoOptionsDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace twr;

namespace {

// Builds one titled group holding a single named checkbox and adds it to the row. The group is
// parented to the dialog and the checkbox to the group; the checkbox is returned so accept can
// read it.
QCheckBox* UndoGroup(const QString& title, int id, bool on, QHBoxLayout* row, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* box = new QCheckBox(QObject::tr("Undo enabled"), group);
    box->setObjectName(ControlName(id));
    box->setChecked(on);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(box);
    row->addWidget(group);
    return box;
}

} // namespace

UndoOptionsDialog::UndoOptionsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Undo Options"));
    setObjectName(QStringLiteral("dialog133"));
    const std::int32_t flags = gSettings.undoFlags;
    auto* groups = new QHBoxLayout;
    m_ram = UndoGroup(tr("RAM"), 178, flags & kUndoRam, groups, this);
    m_virtual = UndoGroup(tr("Virtual"), 175, flags & kUndoVirtual, groups, this);
    m_hd = UndoGroup(tr("HD"), 176, flags & kUndoHd, groups, this);
    // The depth is shown as stored, without clamping, so a value outside 1..100 appears as it is
    // and OK refuses it until it is changed.
    m_depth = new QLineEdit(QString::number(gSettings.undoLevels), this);
    m_depth->setObjectName(ControlName(177));
    // Values the settings could not hold show as the nearest they can.
    m_steps = new QLineEdit(QString::number(std::clamp(gSettings.undoSteps, 1, kMaxUndoSteps)), this);
    m_steps->setObjectName(ControlName(179));
    m_memory = new QLineEdit(QString::number(std::clamp(gSettings.undoMemory, 1, kMaxUndoMemory)), this);
    m_memory->setObjectName(ControlName(180));
    auto* form = new QFormLayout;
    form->addRow(tr("Undo Depth:"), m_depth);
    form->addRow(tr("Undo Steps (RAM and HD):"), m_steps);
    form->addRow(tr("Undo Memory (MB, RAM):"), m_memory);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
}

void UndoOptionsDialog::accept()
{
    // Each check returns early on failure, so nothing is written until all three numbers pass.
    const auto depth = CheckedInteger(m_depth, 1, 100);
    if (!depth)
        return;
    const auto steps = CheckedInteger(m_steps, 1, kMaxUndoSteps);
    if (!steps)
        return;
    const auto memory = CheckedInteger(m_memory, 1, kMaxUndoMemory);
    if (!memory)
        return;
    // Only the three undo bits are cleared and then set again from the checkboxes; any other bits
    // of undoFlags keep their values.
    std::int32_t flags = gSettings.undoFlags & ~(kUndoRam | kUndoVirtual | kUndoHd);
    if (m_ram->isChecked())
        flags |= kUndoRam;
    if (m_virtual->isChecked())
        flags |= kUndoVirtual;
    if (m_hd->isChecked())
        flags |= kUndoHd;
    gSettings.undoFlags = flags;
    gSettings.undoLevels = *depth;
    gSettings.undoSteps = *steps;
    gSettings.undoMemory = *memory;
    QDialog::accept();
}
