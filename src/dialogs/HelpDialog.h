#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Tonewright Short Description" (dialog 124): the text of twrhelp.txt in a
// read-only multi-line field (object name "101"), and OK.
class HelpDialog : public QDialog {
    Q_OBJECT

public:
    explicit HelpDialog(QString text, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_text;
    QPlainTextEdit* m_edit;
};
