/*
 * Implements the document that owns one project. Both constructors hand the project to
 * AttachProject, which takes ownership and then marks it active, sets up its view windows and its
 * title; a null project skips all of that. Save builds the file path from the project's directory
 * and name, runs the save questions through ConfirmSave unless the caller already agreed, writes
 * through SaveProjectFile and then keeps the recovery record. The destructor drops that record
 * again. IsModified leaves out the clip and the undo copy, which IsScratch recognises.
 */
#include "view/CTwr4Doc.h"

#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "edit/ClipEdit.h"
#include "edit/Undo.h"
#include "formats/EditRecovery.h"
#include "formats/HdProjectFiles.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindows.h"
#include "view/ViewGeometry.h"

#include <QMessageBox>

#include <optional>
#include <string>

using namespace twr;

namespace {

// Joins directory and name with exactly one slash: "/audio" or "/audio/" with "a.prj" both give
// "/audio/a.prj", and an empty directory gives the name alone.
std::string ProjectPath(const Project* project)
{
    std::string path = project->directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + project->name;
}

// Asks before a save would replace a file the project did not come from,
// write over its own file when that loaded with errors, or replace an HD
// project whose name is another spelling of path's. Empty: do not save;
// otherwise what the save does about the other spelling.
std::optional<OtherSpelling> ConfirmSave(Project* project, const std::string& path)
{
    // Text stays empty for the cases that need no box of their own; the box is shown below only
    // when it is set.
    QString text;
    const char* name = "";
    switch (SaveQuestionFor(project, path.c_str())) {
    case SaveQuestion::None:
        break;
    case SaveQuestion::ReplaceOther:
        // Declining the replace question stops the whole save.
        if (!AskReplaceFile(ProjectFrame(project), path))
            return std::nullopt;
        break;
    case SaveQuestion::OverDamaged:
        text = QString::fromUtf8(path) +
               "\nwas damaged or had missing sources when it was loaded; saving over it loses what could not be "
               "read.\nSave anyway?";
        name = "damagedQuestion";
        break;
    }
    if (!text.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, "Tonewright", text, QMessageBox::Yes | QMessageBox::No,
                        ProjectFrame(project));
        box.setObjectName(name);
        box.setDefaultButton(QMessageBox::No);
        // No is the default, so Enter declines; any answer but Yes stops the save.
        if (box.exec() != QMessageBox::Yes)
            return std::nullopt;
    }
    // Only HD projects look for a file under another spelling of the name.
    if (project->storage != kStorageHd)
        return OtherSpelling::Refuse;
    const std::string other = OtherSpellingOf(path);
    if (other.empty())
        return OtherSpelling::Refuse;
    // Refusing to replace the other spelling cancels the save as well, even after the earlier
    // question was answered Yes.
    if (!AskReplaceFile(ProjectFrame(project), other))
        return std::nullopt;
    return OtherSpelling::Replace;
}

} // namespace

bool AskReplaceFile(QWidget* parent, const std::string& path)
{
    QMessageBox box(QMessageBox::Warning, "Tonewright",
                    QString::fromUtf8(path) + " already exists.\nDo you want to replace it?",
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName("replaceQuestion");
    box.setDefaultButton(QMessageBox::No);
    // Any answer other than Yes, including closing the box, gives false.
    return box.exec() == QMessageBox::Yes;
}

CTwr4Doc::CTwr4Doc(const ProjectParams& params) : CommandTarget(HandlerClass::Document)
{
    AttachProject(CreateProject(params));
}

CTwr4Doc::CTwr4Doc(Project* project) : CommandTarget(HandlerClass::Document)
{
    AttachProject(project);
}

CTwr4Doc::~CTwr4Doc()
{
    DropRecoveryRecord(m_project.get());
}

void CTwr4Doc::AttachProject(Project* project)
{
    // With a null project m_project stays empty, so GetProject() returns null.
    if (!project)
        return;
    m_project.reset(project);
    SetActiveFlags(project);
    InitViewWindows(project);
    UpdateProjectTitle(project);
}

bool CTwr4Doc::IsModified() const
{
    // The modified counter is treated as a flag: any non-zero value counts as changed.
    return m_project && m_project->modified != 0 && !IsScratch();
}

bool CTwr4Doc::IsScratch() const
{
    Project* project = m_project.get();
    return project && (IsClip(project) || project == FindUndoCopy());
}

bool CTwr4Doc::Save(SaveAsking asking)
{
    Project* project = m_project.get();
    if (!project)
        return false;
    const std::string path = ProjectPath(project);
    // ReplaceAgreed keeps Replace and skips every question, so a file under the name or another
    // spelling of it is replaced.
    std::optional<OtherSpelling> other = OtherSpelling::Replace;
    if (asking == SaveAsking::Ask)
        other = ConfirmSave(project, path);
    if (!other)
        return false;
    // The writer reports its own failures and clears the modified flag.
    const bool saved = SaveProjectFile(project, path.c_str(), *other);
    // The recovery record is kept whether or not the write succeeded.
    KeepRecoveryRecord(project);
    return saved;
}
