/*
 * Builds a one-field naming dialog whose caption, object name and starting text depend on the
 * kind, plus the free functions that run it modally. AskName runs the dialog and turns the
 * accepted text into an entry name with ToEntryName; a cancel gives no value.
 */
#include "dialogs/NameDialog.h"

#include "dialogs/RangeDialogHelpers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kEditId = 101;
constexpr int kMaxNameLength = 30;

struct KindTexts {
    const char* caption;
    const char* initial;
};

// The return after the switch covers a value outside the enum and falls back to the Range number.
int DialogNumber(NameDialog::Kind kind)
{
    switch (kind) {
    case NameDialog::Kind::Range:
        return 120;
    case NameDialog::Kind::Cursor:
        return 119;
    case NameDialog::Kind::Object:
        return 121;
    }
    return 120;
}

// As in DialogNumber, a value outside the enum falls back to the Range texts.
KindTexts TextsOf(NameDialog::Kind kind)
{
    switch (kind) {
    case NameDialog::Kind::Range:
        return {"Range Name", "Range"};
    case NameDialog::Kind::Cursor:
        return {"Cursor Name", "Cursor"};
    case NameDialog::Kind::Object:
        return {"Object Name", "Object"};
    }
    return {"Range Name", "Range"};
}

} // namespace

NameDialog::NameDialog(Kind kind, QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    const KindTexts texts = TextsOf(kind);
    setWindowTitle(QString::fromLatin1(texts.caption));
    setObjectName(QStringLiteral("dialog%1").arg(DialogNumber(kind)));

    m_edit->setObjectName(ControlName(kEditId));
    m_edit->setMaxLength(kMaxNameLength);
    m_edit->setText(QString::fromLatin1(texts.initial));
    // The starting text is selected, so typing replaces it.
    m_edit->selectAll();
    // Wide enough for the 30 average characters that setMaxLength allows.
    m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * kMaxNameLength);

    auto* form = new QFormLayout;
    form->addRow(tr("&Name:"), m_edit);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setLayout(layout);
}

QString NameDialog::Name() const
{
    return m_edit->text();
}

namespace {

std::optional<std::string> AskName(QWidget* parent, NameDialog::Kind kind)
{
    NameDialog dialog(kind, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ToEntryName(dialog.Name());
}

} // namespace

std::optional<std::string> AskRangeName(QWidget* parent)
{
    return AskName(parent, NameDialog::Kind::Range);
}

std::optional<std::string> AskCursorName(QWidget* parent)
{
    return AskName(parent, NameDialog::Kind::Cursor);
}
