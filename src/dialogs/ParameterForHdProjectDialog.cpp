/*
 * Shows two exclusive bounce choices and one check box, starting from the flag bits. Window and
 * Level report the choices, and nothing is written back to the flags.
 */
#include "dialogs/ParameterForHdProjectDialog.h"

#include "dialogs/RangeDialogHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace twr;

ParameterForHdProjectDialog::ParameterForHdProjectDialog(std::int32_t flags, QWidget* parent)
    : QDialog(parent),
      m_markedRange(new QRadioButton(tr("Only marked range"))),
      m_completeProject(new QRadioButton(tr("Complete Project"))),
      m_maximum(new QCheckBox(tr("Calculate Maximum Amplitude ")))
{
    setWindowTitle(tr("Parameter for HD-Project"));
    setObjectName(QStringLiteral("dialog129"));
    m_markedRange->setObjectName(ControlName(155));
    m_completeProject->setObjectName(ControlName(156));
    m_maximum->setObjectName(ControlName(204));
    ((flags & kFlagBounceCompleteProject) ? m_completeProject : m_markedRange)->setChecked(true);
    m_maximum->setChecked((flags & kFlagBounceFullScale) != 0);

    auto* group = new QGroupBox(tr("Bounce"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_markedRange);
    groupLayout->addWidget(m_completeProject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_maximum);
    layout->addWidget(MakeOkCancelButtons(this));
    // Fixed at the size hint, but at least 260 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

// Only the "Complete Project" button is tested; an unchecked one means the marked range.
BounceWindow ParameterForHdProjectDialog::Window() const
{
    return m_completeProject->isChecked() ? BounceWindow::CompleteProject : BounceWindow::MarkedRange;
}

BounceLevel ParameterForHdProjectDialog::Level() const
{
    return m_maximum->isChecked() ? BounceLevel::FullScale : BounceLevel::AsRendered;
}
