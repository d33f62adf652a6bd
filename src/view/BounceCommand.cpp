/*
 * Saves a virtual project as a new HD project by rendering it into a file and then opening that
 * file. SaveAsHdProject asks for the bounce parameters, rejects an empty marked range, asks for
 * the file name and remembers its directory before Bounce renders. Bounce opens the writer, blocks
 * user input with BounceInputWatch for the length of the render, streams the rendered blocks into
 * the writer and commits only a finished render. Escape during the render cancels it through the
 * request's cancelled callback.
 */
#include "view/BounceCommand.h"

#include "core/AppSettings.h"
#include "core/ShowMessage.h"
#include "devices/Bounce.h"
#include "devices/TrackRender.h"
#include "dialogs/ParameterForHdProjectDialog.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "view/GuiProjectHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>

using namespace twr;

namespace {

// While a bounce runs, lets the windows repaint now and then, swallows the
// user's input (so no command can change a project under the renderer) and
// notes Escape, which cancels the bounce.
class BounceInputWatch : public QObject {
public:
    // Installed on the application, the filter sees events for every object until the destructor
    // removes it at the end of the bounce.
    BounceInputWatch() { qApp->installEventFilter(this); }
    ~BounceInputWatch() override { qApp->removeEventFilter(this); }
    BounceInputWatch(const BounceInputWatch&) = delete;
    BounceInputWatch& operator=(const BounceInputWatch&) = delete;

    // Asked before every block: processes pending events every 100 ms.
    bool Cancelled()
    {
        // The first call processes events at once; after that at most every 100 ms, so windows
        // repaint while the render holds the UI thread. Escape can only be noticed during
        // processEvents.
        if (!m_clock.isValid() || m_clock.elapsed() >= 100) {
            QApplication::processEvents();
            m_clock.start();
        }
        return m_escape;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_escape = true;
            // The key press is swallowed too, Escape included, so it reaches no window.
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        // Close is swallowed so no window closes mid-render.
        case QEvent::Close:
            return true;
        default:
            // Everything else, such as paint and timer events, passes on so the windows can
            // redraw.
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QElapsedTimer m_clock;
    bool m_escape = false;
};

// The save dialog for the new project, in the HD directory with the virtual
// project's name as .HDP preset; empty on Cancel.
QString AskBounceFileName(QWidget* parent, const Project* project)
{
    QFileDialog dialog(parent, QObject::tr("Save as HD-Project..."), QString::fromUtf8(gSettings.hdDirectory),
                       QStringLiteral("HD-Projects (*.hdp);;All Files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("HDP"));
    dialog.selectFile(QString::fromStdString(ReplaceExtension(project->name, "HDP")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Renders and writes the new project; true when it is in place.
bool Bounce(Project* project, BounceRequest request, const char* path)
{
    HdProjectWriter writer(path, PlaybackChannels(project), project->sampleRate);
    if (!writer.Ok())
        return false;
    BounceInputWatch watch;
    // The callback refers to the local watch, so it must only be called while Bounce is running.
    request.cancelled = [&watch] { return watch.Cancelled(); };
    const BounceResult result = RenderBounce(
        project, request, [&writer](std::span<const std::int16_t> frames) { return writer.Append(frames); });
    // A cancelled or failed render returns false without Commit.
    return result == BounceResult::Done && writer.Commit();
}

} // namespace

void SaveAsHdProject(QWidget* parent, Project* project)
{
    if (!RequireVirtual(project))
        return;
    ParameterForHdProjectDialog dialog(gSettings.optionFlags, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const BounceRequest request{.window = dialog.Window(), .level = dialog.Level()};
    const PlayWindow window = BounceWindowOf(project, request.window);
    // Only the marked-range window is checked for emptiness.
    if (request.window == BounceWindow::MarkedRange && window.start == window.end) {
        ShowMessage("No range marked !");
        return;
    }
    const QByteArray path = AskBounceFileName(parent, project).toUtf8();
    if (path.isEmpty())
        return;
    // The directory is remembered before the render, so it is kept even when the bounce fails.
    RememberDirectory(DirectoryKind::Hd, path.constData());
    if (!Bounce(project, request, path.constData()))
        return;
    if (Project* bounced = OpenProjectFile(path.constData()))
        (void)ShowNewProject(bounced);
}
