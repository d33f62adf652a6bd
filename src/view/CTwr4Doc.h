#pragma once

#include "project/Project.h"
#include "view/CommandTarget.h"

#include <memory>
#include <string>

class QWidget;

// The document of one project window: owns the Project from its creation to
// the release of the document, and handles the document-class commands
// (the saving, clip and zoom commands are installed by others with
// SetHandler). A plain class, owned by its CChildFrame. GUI thread only.
class CTwr4Doc : public CommandTarget {
public:
    // Builds the project from params; GetProject() is null when it could not
    // be built, and the caller then discards the document.
    explicit CTwr4Doc(const twr::ProjectParams& params);
    // Takes over a project built elsewhere (by a file loader); null makes
    // an empty document.
    explicit CTwr4Doc(twr::Project* project);
    // Releases the document: clears the active project reference when it is
    // this project and frees the project.
    ~CTwr4Doc() override;

    twr::Project* GetProject() const { return m_project.get(); }

    // True when the project holds changes not saved. The clip and the undo
    // copy are working projects of the program: they never count as changed.
    bool IsModified() const;
    // The clip or the undo copy: written only under a name the user gives.
    bool IsScratch() const;
    // Writes the project to its file (directory and name), after asking when
    // that would replace a file the project was not loaded from, or write
    // over its own file that loaded with errors. False when it was not
    // written (declined, or after a message). ReplaceAgreed saves without
    // asking, replacing what is there under the name or another spelling
    // of it: the user agreed before (a recording asks before it starts).
    enum class SaveAsking { Ask, ReplaceAgreed };
    bool Save(SaveAsking asking = SaveAsking::Ask);

private:
    void AttachProject(twr::Project* project);

    twr::ProjectPtr m_project;
};

// Asks "<path> already exists. Do you want to replace it?" (Yes, No; No is
// the default). True for Yes.
bool AskReplaceFile(QWidget* parent, const std::string& path);
