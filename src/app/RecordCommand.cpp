/*
 * Runs the record command of the main frame. Nothing happens without a frame or a sound control,
 * or while sound is playing. Otherwise the record parameter dialog runs modally and is handed
 * TakeRecorded to call with the recorded project, and then every child view is redrawn.
 */
#include "app/RecordCommand.h"

#include "app/CMainFrame.h"
#include "core/SampleInfo.h"
#include "dialogs/RecordParameterDialog.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "view/CChildFrame.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/GuiProjectHost.h"
#include "view/ProjectWindows.h"
#include "view/SoundControl.h"

using namespace twr;

namespace {

void TakeRecorded(Project* project)
{
    CountProjectChange(project, ProjectChangeFlags::Length);
    // Only projects stored on HD are saved here, through the document of their window; a project
    // without a window is not saved.
    if (project->storage == kStorageHd) {
        if (CChildFrame* frame = ProjectFrame(project))
            frame->Document()->Save();
    }
    BringProjectToFront(project);
}

} // namespace

void RecordCommand(CMainFrame* frame)
{
    SoundControl* sound = SoundControl::Current();
    if (!frame || !sound || sound->Playing())
        return;
    {
        // The block destroys the dialog before the views are redrawn.
        RecordParameterDialog dialog(sound->Recording(), &TakeRecorded, frame);
        dialog.exec();
    }
    for (CChildFrame* child : frame->ChildFrames()) {
        if (CTwr4View* view = child->View())
            view->RedrawWindow();
    }
}
