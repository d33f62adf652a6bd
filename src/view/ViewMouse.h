#pragma once

class CTwr4View;
class QMouseEvent;

// The mouse of a project window: the left button marks ranges and cursors
// (and drags a physical project's range into a virtual project), the right
// button selects and drags objects. Moves go to the window under the
// pointer when a drag leaves the window it began in. GUI thread only.
void ViewMousePress(CTwr4View* view, QMouseEvent* event);
void ViewMouseMove(CTwr4View* view, QMouseEvent* event);
void ViewMouseRelease(CTwr4View* view, QMouseEvent* event);
void ViewMouseDoubleClick(CTwr4View* view, QMouseEvent* event);
