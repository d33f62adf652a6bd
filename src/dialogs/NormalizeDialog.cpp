#include "dialogs/NormalizeDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/ParameterColumn.h"
#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>

#include <QVBoxLayout>

using namespace twr;

NormalizeDialog::NormalizeDialog(QWidget* parent)
    : QDialog(parent), m_level(new ParameterColumn(tr("Normalize in %"), 127, 123, 400, {"100", "50"}, this))
{
    setWindowTitle(tr("Normalize"));
    setObjectName(QStringLiteral("dialog105"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_level);
    layout->addWidget(MakeOkCancelButtons(this));
    m_level->SetValue(gSettings.normalizeFactor);
}

void NormalizeDialog::accept()
{
    const auto level = CheckedInteger(m_level->Edit(), 0, 400);
    if (!level)
        return;
    gSettings.normalizeFactor = *level;
    QDialog::accept();
}
