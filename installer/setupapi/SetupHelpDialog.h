#pragma once

#include <QDialog>

// The help dialog: a text and an OK button. Object name "SetupDialog<number>"
// (900 in the installer), its text "helpText", its button "buttonOk".
class SetupHelpDialog : public QDialog {
    Q_OBJECT
public:
    SetupHelpDialog(int id, const QString& text, QWidget* parent);
};
