/*
 * Shows three line edits for the program, project and settings directories, fills them from the
 * setup symbol table and writes them back to it.
 */
#include "DestinationDialog.h"

#include "SymbolTable.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

DestinationDialog::DestinationDialog(int id, int helpId, QWidget* parent) : SetupDialog(id, helpId, parent)
{
    auto* form = new QFormLayout;
    Body()->addLayout(form);
    // AddField only creates and names the edit; the form rows below place it next to its label.
    m_program = AddField(tr("&Program directory:"), "editProgram");
    m_projects = AddField(tr("P&roject directory:"), "editProjects");
    m_settings = AddField(tr("&Settings directory:"), "editSettings");
    form->addRow(tr("&Program directory:"), m_program);
    form->addRow(tr("P&roject directory:"), m_projects);
    form->addRow(tr("&Settings directory:"), m_settings);
}

QLineEdit* DestinationDialog::AddField(const QString& label, const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    edit->setMinimumWidth(360);
    return edit;
}

void DestinationDialog::LoadSymbols(const SymbolTable& symbols)
{
    m_program->setText(QString::fromStdString(symbols.Get(symbol::kEditIn)));
    // The project field reads the third symbol and the settings field the second; StoreSymbols
    // writes them back with the same pairing.
    m_projects->setText(QString::fromStdString(symbols.Get(symbol::kEditIn3)));
    m_settings->setText(QString::fromStdString(symbols.Get(symbol::kEditIn2)));
    // With focus mode END, each edit shows its cursor at the end with no selection; otherwise the
    // whole text is selected, so typing replaces it.
    const bool atEnd = symbols.Get(symbol::kEditFocus) == "END";
    for (QLineEdit* edit : {m_program, m_projects, m_settings}) {
        if (atEnd)
            edit->end(false);
        else
            edit->selectAll();
    }
    m_program->setFocus();
}

void DestinationDialog::StoreSymbols(SymbolTable& symbols) const
{
    SetupDialog::StoreSymbols(symbols);
    symbols.Set(symbol::kEditOut, m_program->text().toStdString());
    symbols.Set(symbol::kEditOut3, m_projects->text().toStdString());
    symbols.Set(symbol::kEditOut2, m_settings->text().toStdString());
}
