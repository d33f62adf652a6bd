#pragma once

class CTwr4View;
class QWidget;
namespace twr {
struct Project;
}

// The edit, sample and effect commands of a project window: each checks the
// project kind where the command needs one, opens its parameter dialog where
// there is one (Cancel ends the command), runs the engine operation and
// marks what it changed. Installed on every project view.
void InstallEditCommands(CTwr4View* view);

// A project window received the focus: completes an armed "Link Projects"
// with the window's project and closes the window of the project that was
// linked into it.
void CompleteLinkOnFocus(twr::Project* focused);
