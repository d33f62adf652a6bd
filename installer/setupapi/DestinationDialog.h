#pragma once

#include "SetupDialog.h"

class QLineEdit;

// The destination dialog: program directory ("EditTextIn"/"EditTextOut",
// field "editProgram"), project directory ("EditTextIn3"/"EditTextOut3",
// "editProjects") and settings directory ("EditTextIn2"/"EditTextOut2",
// "editSettings"). "EditFocus" = "END" puts the cursor at the end of the text.
class DestinationDialog final : public SetupDialog {
    Q_OBJECT
public:
    DestinationDialog(int id, int helpId, QWidget* parent);

    void LoadSymbols(const SymbolTable& symbols) override;
    void StoreSymbols(SymbolTable& symbols) const override;

private:
    QLineEdit* AddField(const QString& label, const char* name);

    QLineEdit* m_program = nullptr;
    QLineEdit* m_projects = nullptr;
    QLineEdit* m_settings = nullptr;
};
