#pragma once

#include "core/PlayListEntry.h"
#include "core/RecordSerial.h"
#include "edit/ObjectMove.h"
#include "project/MarkedRangeOps.h"

#include <array>
#include <cstdint>

namespace twr {
struct Project;
}

// The state of the one mouse drag in the project windows, kept from a
// button press to its release. Projects and entries are remembered by their
// serials and looked up again at each event: a project closed in the middle
// of a drag (or a freed entry) is then simply not found, and the drag ends
// quietly, and a new project that took the address of a closed one is never
// taken for it. GUI thread only.

// A project remembered between events.
class ProjectRef {
public:
    ProjectRef() = default;
    explicit ProjectRef(const twr::Project* project);

    // The project while it is open; null once it is closed (or for none).
    twr::Project* Get() const;
    // True when this refers to that (live) project.
    bool Is(const twr::Project* project) const;
    bool Empty() const { return m_serial == twr::kNoSerial; }

private:
    std::uint64_t m_serial = twr::kNoSerial;
};

// A stored cursor grabbed by its flag.
struct CursorGrab {
    ProjectRef project;
    std::uint64_t cursor = twr::kNoSerial;
    int section = -1;
    bool shiftExtend = false;

    // The grabbed cursor when the drag belongs to owner and the cursor is
    // still one of its stored cursors; null otherwise.
    twr::PlayListEntry* Resolve(const twr::Project* owner) const;
};

// Dragging a physical project's range into a virtual project.
struct DropDrag {
    ProjectRef source;
    ProjectRef target; // where the outline is shown
    std::int32_t section = -1;
    std::int32_t track = -1;
    std::int32_t sourceTracks = 0;
    twr::PlayListEntry preview{}; // the object a drop would create (a value, on no list)
};

inline constexpr int kMaxDragTracks = 16;

// Dragging objects of virtual projects with the right button.
struct ObjectDrag {
    bool active = false;
    bool moved = false;
    twr::DragMode mode = twr::DragMode::Move;
    std::uint64_t grabbed = twr::kNoSerial; // the object under the pointer at the press
    std::int32_t grabbedTrack = -1;
    std::int32_t anchor = 0;
    std::int32_t lastPointer = 0;
    ProjectRef current; // the project holding the selection now
    ProjectRef start;   // the project the drag began in
    std::int32_t lowestTrack = -1;
    std::int32_t highestTrack = -1;
    std::array<bool, kMaxDragTracks> tracksBefore{};
    std::array<bool, kMaxDragTracks> tracksAfter{};
};

struct DragSession {
    // Left button: range marking in one project.
    twr::RangeMarking marking;
    ProjectRef markingProject;
    bool leftDrag = false;
    CursorGrab cursor;
    DropDrag drop;
    // Right button.
    ObjectDrag object;
};

// The program's drag session (one mouse, one drag at a time).
DragSession& CurrentDragSession();
