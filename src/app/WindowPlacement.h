#pragma once

#include <QRect>
#include <QSize>

#include <vector>

// Where the main window puts project windows inside its workspace (the MDI
// area's visible part, origin at its top left). Pure geometry, no windows.

// Frame of a new project window when `openWindows` unminimized windows are
// already open: three quarters of the width and two thirds of the height of
// the workspace, each further window one step down and right of the last,
// starting again at the top left before a frame would leave the workspace.
QRect NewWindowGeometry(QSize workspace, int openWindows, int step);

// Frames of `count` cascaded windows, the first at the top left and each
// further one `step` down and right. All share one size, large enough to show
// their contents: the stack runs over at most a third of the workspace and
// starts again at the top left when more windows follow.
std::vector<QRect> CascadeGeometries(QSize workspace, int count, int step);
