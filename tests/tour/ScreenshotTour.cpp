// twr_screenshot_tour EXAMPLES OUTDIR: opens twr4's main window with a RAM, an
// HD and a virtual project made from the example projects in EXAMPLES
// (twr_make_examples writes them), then the object view and the effect
// dialogs, and saves a picture of each into OUTDIR as PNG files. Run it with
// a private HOME and XDG_CONFIG_HOME (scripts/screenshot-tour.sh does, under
// Xvfb), so that no settings of the user are read or written.

#include "app/CMainFrame.h"
#include "app/CTwr4App.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "dialogs/EchoDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/ReverbDialog.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/CTwr4View.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace twr;

namespace {

// Lets the windows lay themselves out and paint.
void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

bool Save(QWidget* widget, const std::string& path)
{
    Settle();
    if (widget->grab().save(QString::fromStdString(path)))
        return true;
    std::fprintf(stderr, "twr_screenshot_tour: cannot write %s\n", path.c_str());
    return false;
}

Project* Show(Project* project, const std::string& path)
{
    if (!project || !AdoptProjectDocument(project)) {
        std::fprintf(stderr, "twr_screenshot_tour: cannot open %s\n", path.c_str());
        return nullptr;
    }
    return project;
}

Project* Open(const std::string& path)
{
    return Show(OpenProjectFile(path.c_str()), path);
}

// The lead sound as an HD project in directory: written from the RAM
// example, then opened from its own files.
Project* OpenAsHd(const std::string& examples, const std::string& directory)
{
    const std::string path = directory + "/LEAD.HDP";
    {
        ProjectPtr ram(OpenProjectFile((examples + "/lead.rap").c_str()));
        if (!ram || !WriteHdProjectFile(ram.get(), path.c_str()))
            return nullptr;
    }
    return Open(path);
}

// Marks a stretch of a project as its range, as the mouse would.
void Mark(Project* project, double from, double to)
{
    project->currentRange.start = static_cast<std::int32_t>(project->length * from);
    project->currentRange.end = static_cast<std::int32_t>(project->length * to);
}

// Shows the first bars of a virtual project, close enough to see the
// objects' names, fades and handles.
void ShowFirstBars(Project* project)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (Section& section : track->sections) {
            section.first = 0;
            section.last = project->length / 4;
        }
    }
    if (CTwr4View* view = ProjectView(project))
        view->RedrawWindow();
}

// Selects every third object of the first track, to show selected objects.
void SelectSome(Project* project)
{
    int n = 0;
    for (PlayListEntry* object : Nodes<PlayListEntry>(GetTrack(project, 0)->objects))
        if (n++ % 3 == 0)
            object->flags |= kObjectSelected;
}

template <class Dialog>
bool SaveDialog(Project* project, QWidget* parent, const std::string& path)
{
    Dialog dialog(project, parent);
    dialog.show();
    const bool ok = Save(&dialog, path);
    dialog.reject();
    return ok;
}

int RunTour(CMainFrame* frame, const std::string& examples, const std::string& out)
{
    frame->resize(1100, 700);
    frame->show();
    const std::string hd = std::filesystem::temp_directory_path().string() + "/twr-tour-hd";
    std::filesystem::create_directories(hd);
    Project* ram = Open(examples + "/pad.rap");
    Project* hdProject = OpenAsHd(examples, hd);
    Project* vip = Open(examples + "/house.vip");
    if (!ram || !hdProject || !vip)
        return 1;
    Mark(ram, 0.25, 0.5);
    Mark(hdProject, 0.1, 0.3);
    SelectSome(vip);
    frame->MdiArea()->tileSubWindows();
    bool ok = Save(frame, out + "/main-window.png");

    CChildFrame* vipFrame = ProjectFrame(vip);
    frame->MdiArea()->setActiveSubWindow(vipFrame);
    vipFrame->showMaximized();
    Settle();
    ShowFirstBars(vip);
    ok = Save(frame, out + "/object-view.png") && ok;
    vipFrame->showNormal();

    ok = SaveDialog<EchoDialog>(ram, frame, out + "/echo-dialog.png") && ok;
    ok = SaveDialog<ReverbDialog>(ram, frame, out + "/reverb-dialog.png") && ok;
    ok = SaveDialog<FilterDialog>(ram, frame, out + "/filter-dialog.png") && ok;
    std::filesystem::remove_all(hd);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: twr_screenshot_tour EXAMPLES OUTDIR\n");
        return 2;
    }
    const std::string examples = argv[1];
    const std::string out = argv[2];
    CTwr4App app(argc, argv);
    if (!app.InitInstance({.startScreen = false, .messageBoxes = false}))
        return 1;
    const int result = RunTour(app.MainFrame(), examples, out);
    app.ExitInstance();
    return result;
}
