#pragma once

#include "view/ViewGeometry.h"

#include <Qt>

class CommandTarget;
namespace twr {
struct Project;
}

// What the mouse wheel does over a project window: the plain wheel scrolls
// the sections in time, Shift+wheel in amplitude; with Ctrl it zooms, in time
// or (Ctrl+Shift) in amplitude, around the position under the mouse.
enum class WheelGesture { ScrollTime, ScrollAmplitude, ZoomTime, ZoomAmplitude };

WheelGesture GestureFor(Qt::KeyboardModifiers modifiers);

// The zoom or scroll command one wheel step runs; `towardUser` is a step
// turned toward the user (scrolling later in time, lower in amplitude,
// zooming out).
int WheelCommand(WheelGesture gesture, bool towardUser);

// Runs `steps` wheel steps (positive away from the user) at the view pixel
// (x, y): the section under the mouse becomes the active one, the document
// runs the step's command once per step and, when zooming, the window is
// then moved so that the sample (or amplitude) under the mouse stays under
// it as far as the project's ends allow. Nothing happens without a project
// or tracks. GUI thread only.
void RunWheelSteps(CommandTarget& document, twr::Project* project, const SectionRects& rects, int x, int y, int steps,
                   WheelGesture gesture);
