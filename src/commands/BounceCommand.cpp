/*
 * Bounces a virtual project into a new HD project file. SaveAsHdProject checks the project kind,
 * asks for the bounce parameters, checks for a marked range when that window is chosen, asks for a
 * file name and remembers its directory. Bounce then renders into an HdProjectWriter and commits
 * it, and the written file is opened as a project in a window of its own. Each step that fails or
 * is cancelled ends the command there.
 */
#include "commands/BounceCommand.h"

#include "commands/BusyInputWatch.h"
#include "core/AppSettings.h"
#include "devices/Bounce.h"
#include "devices/TrackRender.h"
#include "dialogs/ParameterForHdProjectDialog.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "project/SampleRegion.h"
#include "view/GuiProjectHost.h"

#include <QFileDialog>

using namespace twr;

namespace {

// The save dialog for the new project, in the HD directory with the virtual
// project's name as .HDP preset; empty on Cancel.
QString AskBounceFileName(QWidget* parent, const Project* project)
{
    // The dialog starts in the HD directory from the settings, read as UTF-8.
    QFileDialog dialog(parent, QObject::tr("Save as HD-Project..."), QString::fromUtf8(gSettings.hdDirectory),
                       QStringLiteral("HD-Projects (*.hdp);;All Files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("HDP"));
    dialog.selectFile(QString::fromStdString(ReplaceExtension(project->name, "HDP")));
    // A dialog accepted with no file selected counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Renders and writes the new project; true when it is in place.
bool Bounce(Project* project, BounceRequest request, const char* path)
{
    // The writer takes the project's playback channel count and sample rate; if it cannot start,
    // nothing is rendered.
    HdProjectWriter writer(path, PlaybackChannels(project), project->sampleRate);
    if (!writer.Ok())
        return false;
    BusyInputWatch watch;
    // The render asks this before every block; the watch lets events run at most every 100 ms and
    // reports Escape.
    request.cancelled = [&watch] { return watch.Cancelled(); };
    const BounceResult result = RenderBounce(
        project, request, [&writer](std::span<const std::int16_t> frames) { return writer.Append(frames); });
    // Commit runs only after a render that reports Done, so a cancelled or failed render is never
    // committed.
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
    // Only a MarkedRange bounce needs a range; a whole-project bounce skips this check.
    if (SampleRegion marked; request.window == BounceWindow::MarkedRange && !RequireRange(project, marked))
        return;
    const QByteArray path = AskBounceFileName(parent, project).toUtf8();
    if (path.isEmpty())
        return;
    // The directory is remembered before the bounce, so it is kept even when the bounce fails.
    RememberDirectory(DirectoryKind::Hd, path.constData());
    if (!Bounce(project, request, path.constData()))
        return;
    // The committed file is read back as a new project and shown.
    if (Project* bounced = OpenProjectFile(path.constData()))
        (void)ShowNewProject(bounced);
}
