/*
 * DroppedFiles reduces drag data to local file paths, and OpenDroppedFiles opens at most
 * kMaxDroppedFiles of them, with a message when more came. FileDropFilter accepts drags carrying
 * local files and queues each drop, opening it from a zero-delay timer once the drop event has
 * been handled, not inside it.
 */
#include "app/FileDrop.h"

#include "app/ProjectFiles.h"
#include "core/ShowMessage.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <utility>

using namespace twr;

QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // Non-local URLs and empty paths are skipped.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    }
    return files;
}

int OpenDroppedFiles(const QStringList& files)
{
    if (files.size() > kMaxDroppedFiles)
        twr::ShowMessageF("%lld files were dropped; only the first %d are opened.",
                          static_cast<long long>(files.size()), kMaxDroppedFiles);
    // mid(0, limit) takes the first limit entries, or all of them when fewer were dropped.
    return OpenFilesAsProjects(files.mid(0, kMaxDroppedFiles));
}

FileDropFilter::FileDropFilter(QWidget* window) : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    m_openLater.setSingleShot(true);
    m_openLater.setInterval(0);
    connect(&m_openLater, &QTimer::timeout, this, [this] {
        // Emptying the queue before opening means drops arriving while files open wait for the
        // next timer run instead of being lost or opened twice.
        const QList<QStringList> drops = std::exchange(m_pending, {});
        for (const QStringList& files : drops)
            (void)OpenDroppedFiles(files);
    });
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags without local files are refused; returning true either way keeps the window itself
        // from handling them.
        if (DroppedFiles(drag->mimeData()).isEmpty()) {
            drag->ignore();
        }
        else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = DroppedFiles(drop->mimeData());
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Drops made before the timer fires accumulate here and are opened in order in one run.
        m_pending.append(files);
        m_openLater.start();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
