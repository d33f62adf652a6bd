#pragma once

#include <QDialog>

#include <optional>
#include <string>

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

// The name dialogs of "Store Range Other" (32830) and "Store Cursor Other"
// (32842): the typed name cut to what an entry holds, or nothing when the
// user cancels.
std::optional<std::string> AskRangeName(QWidget* parent);
std::optional<std::string> AskCursorName(QWidget* parent);
