#pragma once

#include <QObject>
#include <QSize>

class QDialog;
class QString;

// Sizes every dialog of the program when it is first shown: a dialog is at
// least as wide as its caption needs in a window frame (with the program's
// name that the window system adds and room for the frame's buttons), and
// a file dialog opens large enough to show its columns (name, size, type,
// date) in full, within the screen. Installed once on the application.
// GUI thread only.
class DialogSizing : public QObject {
    Q_OBJECT

public:
    explicit DialogSizing(QObject* parent = nullptr);

    // The width in pixels that shows the dialog's caption in its frame.
    static int TitleWidth(const QDialog& dialog);
    // The size a file dialog opens at on the screen of the dialog.
    static QSize FileDialogSize(const QDialog& dialog);
    // Widens (and for file dialogs enlarges) the dialog as described above.
    static void Fit(QDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
