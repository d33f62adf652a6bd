/*
 * Read-only help window that shows a given text in a fixed-width field with wrapping, with an OK
 * button to close it.
 */
#include "dialogs/HelpDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

// The text is kept in m_text, and showEvent copies it into the field.
HelpDialog::HelpDialog(QString text, QWidget* parent) : QDialog(parent), m_text(std::move(text))
{
    setWindowTitle("Tonewright Short Description");
    setObjectName("dialog124");
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName("101");
    m_edit->setReadOnly(true);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // Starting size only; the window can still be resized.
    resize(640, 480);
}

void HelpDialog::showEvent(QShowEvent* event)
{
    // The text is put in again each time the window appears.
    m_edit->setPlainText(m_text);
    QDialog::showEvent(event);
}
