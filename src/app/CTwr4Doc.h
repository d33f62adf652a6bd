#pragma once

#include "app/CommandTarget.h"
#include "project/Project.h"

#include <memory>

class QWidget;

// The document of one project window: owns the Project from its creation to
// the release of the document, and handles the document-class commands
// (saving; the clip and zoom commands are installed by others with
// SetHandler). A plain class, owned by its CChildFrame. GUI thread only.
class CTwr4Doc : public CommandTarget {
public:
    CTwr4Doc();
    // Releases the document: clears the active project reference when it is
    // this project and frees the project.
    ~CTwr4Doc() override;

    Project* GetProject() const { return m_project.get(); }

    // The new-document handler: builds the project from the pending project
    // parameters, or asks for them with the New Project dialog. False when the
    // dialog was cancelled, the document already owns a project or the project
    // could not be built; the caller then discards the document.
    bool OnNewDocument(QWidget* dialogParent);

    bool IsModified() const;
    // Writes the project to its file (directory and name). False when it was
    // not written (after a message).
    bool Save();
    // Asks for a new name and directory, renames the project and saves it.
    // False when cancelled or not written.
    bool SaveAs(QWidget* dialogParent);

private:
    bool AttachProject(Project* project);

    ProjectPtr m_project;
};
