#pragma once

#include <memory>

class CChildFrame;
class CTwr4Doc;
class QMdiArea;
namespace twr {
struct Project;
struct ProjectParams;
} // namespace twr

// What the project windows need of the main window, which registers itself
// at start-up (and unregisters when it goes). Without one (the headless
// parts of tests), projects get no windows. GUI thread only.
class ProjectWindowHost {
public:
    virtual ~ProjectWindowHost() = default;

    // Gives the document a shown and active window; null when none could be
    // made (the document is then released).
    virtual CChildFrame* OpenProjectWindow(std::unique_ptr<CTwr4Doc> doc) = 0;
    // The area holding the project windows.
    virtual QMdiArea* ProjectArea() const = 0;
};

void SetProjectWindowHost(ProjectWindowHost* host);
ProjectWindowHost* CurrentProjectWindowHost();

// The one way code creates a project with a window: a document is made from
// params and gets a window. Returns the project, or null when it could not
// be built or no main window exists (the caller shows "Could not open new
// project").
twr::Project* NewProjectDocument(const twr::ProjectParams& params);

// Gives a project built elsewhere (by a file loader) a document and a
// window. The project is freed when that fails (false).
bool AdoptProjectDocument(twr::Project* project);
