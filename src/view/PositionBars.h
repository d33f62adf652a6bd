#pragma once

#include <cstdint>

namespace twr {
struct Project;
}

// Mouse handling of the position bars: a click beside the visible part of a
// bar scrolls by one section, a press on it (or within 2 pixels of the
// horizontal one) starts dragging the window. The pressed bar, the drag
// origin and the dragging flag are program-wide: only one bar is dragged at
// a time, in whichever view received the press. GUI thread only.

// j (0..2) when (x, y) lies on the vertical bar of section j, j + 3 on its
// horizontal bar, -1 on none. Virtual projects have no vertical bars.
int HitTestBars(twr::Project* project, std::int32_t x, std::int32_t y);

// Left button pressed: true when a bar was hit (the press is handled).
bool PressBar(twr::Project* project, std::int32_t x, std::int32_t y);
// Mouse moved: drags the window while a drag runs.
void DragBar(twr::Project* project, std::int32_t x, std::int32_t y);
// Left button released: ends any drag.
void ReleaseBar();

// The drag state, for tests and for a view that must know whether a drag runs.
struct BarDragState {
    int pressedBar = -1;
    std::int32_t origin = 0;
    bool dragging = false;
};
const BarDragState& CurrentBarDrag();
