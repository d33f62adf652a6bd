#pragma once

#include "DialogEvent.h"

#include <QDialog>

class QHBoxLayout;
class QVBoxLayout;
class SymbolTable;

// A numbered setup dialog: a text, optional fields added by subclasses and a
// row of buttons, each ending the dialog with one event. Closing the window or
// pressing Escape counts as EXIT. The dialog's object name is
// "SetupDialog<number>"; its buttons are "buttonContinue", "buttonBack",
// "buttonExit", "buttonOk" and "buttonHelp". The help button shows the help
// dialog on top without ending this one.
class SetupDialog : public QDialog {
    Q_OBJECT
public:
    SetupDialog(int id, int helpId, QWidget* parent);

    int Id() const { return m_id; }
    DialogEvent Event() const { return m_event; }

    // Fills the fields from the input symbols (nothing in a plain dialog).
    virtual void LoadSymbols(const SymbolTable& symbols);
    // Writes the fields into the output symbols and the event into "DLGEVENT".
    virtual void StoreSymbols(SymbolTable& symbols) const;

    void reject() override;

protected:
    QVBoxLayout* Body() const { return m_body; }

private:
    void AddButtons();
    void AddButton(const QString& text, const char* name, DialogEvent event);
    void ShowHelp();

    int m_id;
    int m_helpId;
    DialogEvent m_event = DialogEvent::Exit;
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};
