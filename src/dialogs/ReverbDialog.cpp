/*
 * Edits the three reverb parameters in side-by-side columns and writes them to the global settings
 * on OK. The project argument is not used.
 */
#include "dialogs/ReverbDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/ParameterColumn.h"
#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

ReverbDialog::ReverbDialog(Project* /*project*/, QWidget* parent)
    : QDialog(parent),
      m_amount(new ParameterColumn(tr("Reverb Amount in %"), 196, 197, 100, {"100", "80", "50"}, this)),
      m_room(new ParameterColumn(tr("Reverb Room in %"), 201, 184, 300, {"200", "100", "50"}, this)),
      m_early(new ParameterColumn(tr("Early Refl. in ms"), 193, 190, 300, {"150", "100", "50"}, this))
{
    setWindowTitle(tr("Reverb Effect"));
    setObjectName(QStringLiteral("dialog117"));
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_amount);
    columns->addWidget(m_room);
    columns->addWidget(m_early);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(MakeOkCancelButtons(this));
    // The room column shows reverbDecay and the early-reflections column shows reverbRoom; accept
    // writes them back the same way.
    m_amount->SetValue(gSettings.reverbAmount);
    m_room->SetValue(gSettings.reverbDecay);
    m_early->SetValue(gSettings.reverbRoom);
}

void ReverbDialog::accept()
{
    gSettings.reverbAmount = m_amount->Value();
    gSettings.reverbDecay = m_room->Value();
    gSettings.reverbRoom = m_early->Value();
    // The checks run in column order and stop at the first field out of its range, so only that
    // field is reported.
    if (!CheckedInteger(m_amount->Edit(), 0, 100) || !CheckedInteger(m_room->Edit(), 0, 300) ||
        !CheckedInteger(m_early->Edit(), 0, 300))
        return;
    QDialog::accept();
}
