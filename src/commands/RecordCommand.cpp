#include "commands/RecordCommand.h"

#include "core/SampleInfo.h"
#include "dialogs/RecordParameterDialog.h"
#include "formats/HdProjectFiles.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "view/CChildFrame.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/GuiProjectHost.h"
#include "view/ProjectWindows.h"
#include "view/SoundControl.h"

#include <filesystem>
#include <string>

using namespace twr;

namespace {

// An HD take is recorded into working files and written to its name when
// the recording ends. When that name (or another spelling of it) holds a
// project, the user is asked before the first sample is recorded: No
// records nothing, Yes lets the finished take replace the project.
struct TakeQuestion {
    std::string agreedPath; // the file the user agreed to replace; "" when none

    bool MayRecord(const RecordSettings& settings, QWidget* parent)
    {
        agreedPath.clear();
        const std::string path = RecordingProjectPath(settings);
        if (path.empty())
            return true;
        std::error_code error;
        std::string existing = std::filesystem::exists(std::filesystem::symlink_status(path, error)) ? path : "";
        if (existing.empty())
            existing = OtherSpellingOf(path);
        if (existing.empty())
            return true;
        if (!AskReplaceFile(parent, existing))
            return false;
        agreedPath = path;
        return true;
    }

    void Recorded(Project* project)
    {
        MarkChanged(project, ProjectChangeFlags::Length);
        if (project->storage == kStorageHd) {
            const bool agreed = !agreedPath.empty() && agreedPath == ProjectFilePath(project);
            if (CChildFrame* frame = ProjectFrame(project))
                frame->Document()->Save(agreed ? CTwr4Doc::SaveAsking::ReplaceAgreed : CTwr4Doc::SaveAsking::Ask);
        }
        agreedPath.clear();
        BringProjectToFront(project);
    }
};

} // namespace

void RecordCommand(QWidget* mainWindow)
{
    SoundControl* sound = SoundControl::Current();
    if (!mainWindow || !sound || sound->Playing())
        return;
    {
        TakeQuestion question;
        RecordParameterDialog* shown = nullptr;
        RecordParameterDialog dialog(
            sound->Recording(), [&question](Project* project) { question.Recorded(project); }, mainWindow,
            [&question, &shown](const RecordSettings& settings) { return question.MayRecord(settings, shown); });
        shown = &dialog;
        dialog.exec();
    }
    // Every window shows the projects as the recording left them.
    const ProjectChangeScope scope;
    for (CChildFrame* child : mainWindow->findChildren<CChildFrame*>()) {
        if (CTwr4View* view = child->View())
            MarkProjectChanged(view->GetProject(), ProjectChangeFlags::Appearance);
    }
}
