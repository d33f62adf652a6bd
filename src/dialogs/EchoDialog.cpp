/*
 * Edits the echo delay and echo decay in two parameter columns. The columns start from the
 * settings, and accept() writes their values back and range-checks their edit fields.
 */
#include "dialogs/EchoDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/ParameterColumn.h"
#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

EchoDialog::EchoDialog(Project* /*project*/, QWidget* parent)
    : QDialog(parent),
      m_delay(new ParameterColumn(tr("Echo Delay in ms"), 177, 178, 2000, {"1000", "500", "200"}, this)),
      m_decay(new ParameterColumn(tr("Echo Decay in %"), 183, 184, 200, {"95", "80", "50"}, this))
{
    setWindowTitle(tr("Echo Effect"));
    setObjectName(QStringLiteral("dialog111"));
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_delay);
    columns->addWidget(m_decay);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(MakeOkCancelButtons(this));
    // Both columns show the current settings when the dialog opens.
    m_delay->SetValue(gSettings.echoDelay);
    m_decay->SetValue(gSettings.echoDecay);
}

void EchoDialog::accept()
{
    gSettings.echoDelay = m_delay->Value();
    gSettings.echoDecay = m_decay->Value();
    // The delay is checked first; the decay is checked only when the delay passes, so at most one
    // message appears. A failed check returns and leaves the dialog open.
    if (!CheckedInteger(m_delay->Edit(), 0, 10000) || !CheckedInteger(m_decay->Edit(), 0, 200))
        return;
    QDialog::accept();
}
