#pragma once

class QWidget;
namespace twr {
struct Project;
}

// "Save as HD-Project...": bounces a virtual project into a new HD project.
// The "Parameter for HD-Project" dialog chooses the marked range or the
// whole project and whether to scale to full scale; a save dialog in the HD
// directory names the new project (an existing file is replaced only after
// the dialog's question). The bounce runs with the progress bar; Escape
// cancels it, and other input waits until it ends. The new project opens in
// a window of its own; a failure or a cancel leaves no file and every open
// project as it was. GUI thread only.
void SaveAsHdProject(QWidget* parent, twr::Project* project);
