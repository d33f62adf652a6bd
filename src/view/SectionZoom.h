#pragma once

#include <cstdint>
#include <span>

namespace twr {
struct Project;
}

// The horizontal (32768..32778) and vertical (32790..32800) zoom and scroll
// commands, in the order of their numbers.
std::span<const int> ZoomCommandIds();

// Changes the window of the active section of the first track as the
// command says. False (nothing changed) for an unknown command, a null
// project or a project without tracks. Pure: neither copies the window to
// the other tracks nor draws.
bool ChangeSectionWindow(twr::Project* project, int command);

// The whole command: ChangeSectionWindow, then the window goes to every
// track (CopySectionWindow) and the section windows are marked changed (the
// view redraws the changed Sections with their position bars).
void RunZoomCommand(twr::Project* project, int command);

// "Views" 1, 2, 3: sets the number of sections and the windows of the new
// ones. False when the count already was the requested one (or is out of
// 1..3). The caller repaints the window.
bool SetSectionCount(twr::Project* project, int count);
