#include "dialogs/FadeDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/ParameterColumn.h"
#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace twr;

FadeDialog::FadeDialog(QWidget* parent)
    : QDialog(parent),
      m_start(new ParameterColumn(tr("Fade Start in %"), 134, 137, 400, {"100", "50", "0"}, this)),
      m_end(new ParameterColumn(tr("Fade End in %"), 131, 128, 400, {"100", "50", "0"}, this))
{
    setWindowTitle(tr("Fade In/Out"));
    setObjectName(QStringLiteral("dialog115"));
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_start);
    columns->addWidget(m_end);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(MakeOkCancelButtons(this));
    m_start->SetValue(gSettings.fadeStartFactor);
    m_end->SetValue(gSettings.fadeEndFactor);
}

void FadeDialog::accept()
{
    const auto start = CheckedInteger(m_start->Edit(), 0, 400);
    if (!start)
        return;
    const auto end = CheckedInteger(m_end->Edit(), 0, 400);
    if (!end)
        return;
    gSettings.fadeStartFactor = *start;
    gSettings.fadeEndFactor = *end;
    QDialog::accept();
}
