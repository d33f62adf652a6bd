#pragma once

#include "edit/ObjectMove.h"
#include "project/MarkedRangeOps.h"

#include <cstdint>

namespace twr {
struct PlayListEntry;
struct Project;
} // namespace twr

// The right button on the objects of a virtual project: a press selects the
// object under the pointer (with its group; with Shift adding to the
// selection; with Ctrl dragging a copy), a drag moves the selection within
// and between tracks and into other virtual projects, trims an object's
// start or end or drags its fade or volume handle, with raster snapping;
// the release records the new arrangement. The drag state lives in the
// program's drag session (view/DragSession.h). Coordinates are client coordinates of the view showing the
// project. GUI thread only.

enum class ControlKey { Up, Down };

// What lies under the pointer: the object (last in its list wins), its
// track and the handle zone hit.
struct ObjectHit {
    twr::PlayListEntry* object = nullptr;
    std::int32_t track = -1;
    twr::DragMode mode = twr::DragMode::Move;
};
ObjectHit HitTestObject(twr::Project* project, std::int32_t x, std::int32_t y);

void PressObjectMouse(twr::Project* project, std::int32_t x, std::int32_t y, twr::ShiftKey shift, ControlKey control);
// The pointer moved over the project (the one under the pointer, which may
// be another virtual project than the one the drag began in).
void MoveObjectMouse(twr::Project* project, std::int32_t x, std::int32_t y);
void ReleaseObjectMouse();
// Right double click: the source window of the object under the pointer is
// shown in its source project, whose window comes to the front.
void ShowObjectSource(twr::Project* project, std::int32_t x, std::int32_t y);

// Inverts the fade outline of every selected unlocked object of the project
// in every section showing it (drawing it twice removes it) and notes the
// lowest and highest track holding one.
void DrawMoveOutline(twr::Project* project);
