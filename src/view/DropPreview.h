#pragma once

#include <cstdint>

namespace twr {
struct PlayListEntry;
struct Project;
} // namespace twr

// Dragging the marked range of a physical project into a virtual project:
// while the pointer moves over the virtual project an outline shows the
// object(s) a drop would create; the next button release in any project
// window creates them, unless the source or the target was closed in
// between. The state lives in the program's drag session from a button press
// in a physical project to the next release. GUI thread only.

// A button press in a physical project makes it the drag source.
void SetDragSource(twr::Project* project);
// The drag source, or null (also when it has been closed since).
twr::Project* DragSource();

// The pointer is over the virtual project at (x, y) of its view: the
// outline of the previous preview goes, the new one is drawn at the track
// and position under the pointer, one track per source track as far as the
// target has tracks.
void PreviewDrop(twr::Project* source, twr::Project* target, std::int32_t x, std::int32_t y);
// Inverts the entry's outline in every section of the tracks firstTrack ..
// firstTrack + trackCount - 1 that exist.
void DrawDropOutline(twr::Project* target, const twr::PlayListEntry& entry, std::int32_t firstTrack,
                     std::int32_t trackCount);
// On a button release: a previewed drop creates the objects in its target
// (which records an undo state and is redrawn); the drag source is cleared
// in any case.
void CompleteDrop();

// The object a drop would create now, and where; target null when no
// preview is shown.
struct DropPreviewState {
    twr::Project* target = nullptr;
    std::int32_t section = -1;
    std::int32_t track = -1;
    std::int32_t sourceTracks = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
};
DropPreviewState CurrentDropPreview();
