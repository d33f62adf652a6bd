#pragma once

#include "project/MarkedRangeOps.h"

#include <cstdint>

namespace twr {
struct Project;
struct Section;
} // namespace twr

// Marking ranges and cursors with the left button, dragging stored cursors
// by their flags, and the left double click. The view passes the pointer in
// its client coordinates; the state lives from one left press to the next
// in the program's drag session (view/DragSession.h). A marking belongs to
// the project it began in: closing that project ends it. GUI thread only.

// The pointer over a Section in model terms (with the Section's scale, for
// snapping to object borders).
twr::PointerPosition PointerAt(const twr::Section& section, std::int32_t x, std::int32_t y);

// Left press: a press on a cursor flag grabs that cursor (with Shift the
// range is extended to it instead); a press in a band begins a new range,
// or, inside the current range, prepares moving or resizing it. A physical
// project becomes the active project and the source of a drag into a
// virtual project.
void PressRangeMouse(twr::Project* project, std::int32_t x, std::int32_t y, twr::ShiftKey shift);
// Mouse move with the left button: drags a grabbed cursor flag, or extends,
// moves (Shift) or resizes the range being marked.
void MoveRangeMouse(twr::Project* project, std::int32_t x, std::int32_t y, twr::ShiftKey shift);
// Left release: a dragged cursor takes its sorted place; the range is
// normalised and the marking ends.
void ReleaseRangeMouse(twr::Project* project);
// Left double click in a band: inside the range the section zooms to the
// range and the range becomes a cursor at its start; elsewhere the section
// zooms out.
void DoubleClickRangeMouse(twr::Project* project, std::int32_t x, std::int32_t y);

// The left-drag flag: set by a left press, cleared by a right press in a
// virtual project. Mouse moves belong to range marking (and the drop
// preview) while it is set, to dragging objects otherwise.
bool LeftDragActive();
void ClearLeftDrag();
// The marking state (range commands are ignored while a marking runs).
const twr::RangeMarking& CurrentRangeMarking();
