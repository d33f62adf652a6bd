#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the name of a new stored range ("Range Name"), a stored cursor
// ("Cursor Name") or of the selected objects ("Object Name"): one edit field
// (101) that starts with "Range", "Cursor" or "Object" and takes at most
// 30 characters. Construct, exec, and read Name() after Accepted.
class NameDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Range, Cursor, Object };

    explicit NameDialog(Kind kind, QWidget* parent = nullptr);

    QString Name() const;

private:
    QLineEdit* m_edit;
};
