/*
 * Dialog for the fade levels at the start and end of a range, each shown in a ParameterColumn
 * filled from the settings. Two preset buttons fill both columns at once, and OK validates and
 * then stores them.
 */
#include "dialogs/FadeDialog.h"

#include "core/AppSettings.h"
#include "dialogs/DialogFields.h"
#include "dialogs/ParameterColumn.h"
#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>

#include <QHBoxLayout>
#include <QPushButton>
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
    // "Fade In" and "Fade Out" fill both fields at once; the dialog stays
    // open so the levels can still be changed.
    auto* shapes = new QHBoxLayout;
    // The table is local to the constructor, so each lambda copies its start and end values rather
    // than pointing into it.
    const struct {
        const char* caption;
        const char* name;
        std::int32_t start;
        std::int32_t end;
    } kShapes[] = {{"Fade In", "fadeIn", 0, 100}, {"Fade Out", "fadeOut", 100, 0}};
    for (const auto& shape : kShapes) {
        auto* button = new QPushButton(tr(shape.caption), this);
        button->setObjectName(QString::fromLatin1(shape.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, start = shape.start, end = shape.end] {
            m_start->SetValue(start);
            m_end->SetValue(end);
        });
        shapes->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(shapes);
    layout->addWidget(MakeOkCancelButtons(this));
    // The stored levels are shown only after the columns and buttons are in place.
    m_start->SetValue(gSettings.fadeStartFactor);
    m_end->SetValue(gSettings.fadeEndFactor);
}

void FadeDialog::accept()
{
    // The start is checked first; if it fails, the end is not checked, and nothing is stored
    // unless both pass.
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
