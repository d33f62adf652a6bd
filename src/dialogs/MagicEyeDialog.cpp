/*
 * A box whose only content is the eye button; clicking it accepts the dialog, and the box size is
 * fixed to what its layout asks for.
 */
#include "dialogs/MagicEyeDialog.h"

#include "dialogs/CEyeButton.h"

#include <QVBoxLayout>

MagicEyeDialog::MagicEyeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Magic Eye...");
    setObjectName("dialog139");
    m_eye = new CEyeButton(this);
    connect(m_eye, &CEyeButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_eye);
    setFixedSize(sizeHint());
}
