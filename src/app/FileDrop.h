#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QMimeData;
class QWidget;

// Files dropped from a file manager onto the main window open as projects,
// each in a window of its own, as "Import Sample..." or the matching project
// loader would open them. A file that cannot be read shows the loader's
// message and the others still open. GUI thread only.

// At most this many files of one drop are opened.
inline constexpr int kMaxDroppedFiles = 32;

// The local files the drag carries, in its order; empty when it carries
// none (text, web addresses).
QStringList DroppedFiles(const QMimeData* data);

// Opens the files of a drop (after the drop has ended, so that messages do
// not hold the file manager); more than kMaxDroppedFiles are cut with a
// message. Returns how many opened.
int OpenDroppedFiles(const QStringList& files);

// Lets the window accept drops of local files.
class FileDropFilter : public QObject {
    Q_OBJECT

public:
    explicit FileDropFilter(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The drops not yet opened, each opened on its own once the event loop
    // is back.
    QList<QStringList> m_pending;
    QTimer m_openLater;
};
