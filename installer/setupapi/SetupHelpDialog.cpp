/*
 * Builds the help dialog: a wrapped text label and one default OK button that accepts it. The
 * title comes from TextOfDialog for the dialog's own id, while the caller supplies the text.
 */
#include "SetupHelpDialog.h"

#include "DialogTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SetupHelpDialog::SetupHelpDialog(int id, const QString& text, QWidget* parent) : QDialog(parent)
{
    // The object name follows the same "SetupDialog<number>" pattern as the numbered dialogs, so
    // the help dialog can be found by its id.
    setObjectName(QStringLiteral("SetupDialog%1").arg(id));
    setWindowTitle(QStringLiteral("Tonewright Setup - %1").arg(TextOfDialog(id).title));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("helpText"));
    label->setWordWrap(true);
    label->setMinimumWidth(420);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    layout->addLayout(row);
}
