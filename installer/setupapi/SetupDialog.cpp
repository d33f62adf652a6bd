/*
 * Builds a modal setup dialog from the text looked up by its id: a wrapped label, an empty body
 * layout for subclasses, and a button row chosen by the id. Each button stores its event in
 * m_event and closes the dialog. StoreSymbols later writes that event into the symbol table, so
 * the result is read only after exec returns. Escape or closing the window goes through reject and
 * records Exit.
 */
#include "SetupDialog.h"

#include "DialogTexts.h"
#include "SetupHelpDialog.h"
#include "SymbolTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SetupDialog::SetupDialog(int id, int helpId, QWidget* parent) : QDialog(parent), m_id(id), m_helpId(helpId)
{
    setObjectName(QStringLiteral("SetupDialog%1").arg(id));
    const DialogText text = TextOfDialog(id);
    // An empty title leaves just "Tonewright Setup"; otherwise the title follows it, as in
    // "Tonewright Setup - <title>".
    setWindowTitle(text.title.isEmpty() ? QStringLiteral("Tonewright Setup")
                                        : QStringLiteral("Tonewright Setup - %1").arg(text.title));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text.text, this);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setWordWrap(true);
    label->setMinimumWidth(420);
    layout->addWidget(label);
    // m_body sits between the text and the stretch, so fields added by subclasses appear under the
    // text and above the buttons.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    layout->addStretch();
    m_buttons = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right and is the row's first item, so
    // AddButton sees a count of 1 for the first button.
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
    AddButtons();
}

void SetupDialog::AddButtons()
{
    switch (m_id) {
    case dialog::kWelcome:
        AddButton(tr("Continue"), "buttonContinue", DialogEvent::Continue);
        AddButton(tr("Exit"), "buttonExit", DialogEvent::Exit);
        break;
    case dialog::kQuit:
        AddButton(tr("Continue"), "buttonContinue", DialogEvent::Continue);
        AddButton(tr("Exit Setup"), "buttonExit", DialogEvent::Exit);
        break;
    case dialog::kDestination:
        AddButton(tr("Continue"), "buttonContinue", DialogEvent::Continue);
        AddButton(tr("Back"), "buttonBack", DialogEvent::Back);
        AddButton(tr("Exit"), "buttonExit", DialogEvent::Exit);
        break;
    default:
        AddButton(tr("OK"), "buttonOk", DialogEvent::Continue);
        break;
    }
    // Help is added last and is not auto-default, so Enter still triggers the first button rather
    // than help.
    if (m_helpId != 0) {
        auto* help = new QPushButton(tr("Help"), this);
        help->setObjectName(QStringLiteral("buttonHelp"));
        help->setAutoDefault(false);
        connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
        m_buttons->addWidget(help);
    }
}

void SetupDialog::AddButton(const QString& text, const char* name, DialogEvent event)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    // A count of 1 means only the stretch is present, so the first button added becomes the
    // default one that Enter presses.
    if (m_buttons->count() == 1)
        button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this, event] {
        m_event = event;
        // Only Continue accepts; Back and Exit reject through done, which does not call the reject
        // override, so Back keeps its own event.
        done(event == DialogEvent::Continue ? QDialog::Accepted : QDialog::Rejected);
    });
    m_buttons->addWidget(button);
}

void SetupDialog::ShowHelp()
{
    // The help dialog is a child of this one and runs its own modal loop while this dialog stays
    // open beneath it.
    SetupHelpDialog help(m_helpId, HelpTextOfDialog(m_id), this);
    help.exec();
}

void SetupDialog::reject()
{
    // Escape and the window's close button leave the dialog like Exit.
    m_event = DialogEvent::Exit;
    QDialog::reject();
}

void SetupDialog::LoadSymbols(const SymbolTable&)
{}

void SetupDialog::StoreSymbols(SymbolTable& symbols) const
{
    // m_event starts as Exit, so a dialog closed without a button press reports EXIT.
    symbols.Set(symbol::kDialogEvent, DialogEventName(m_event));
}
