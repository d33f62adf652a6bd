#pragma once

#include "core/MarkedRange.h"
#include "core/Section.h"
#include "core/Types.h"

#include <cstdint>

namespace twr {
struct Project;
}

// How the sample window of a section follows the play position.
enum class AutoscrollSpeed {
    Slow,  // also advances by half a window once the position passes three quarters of it
    Quick, // only jumps when the position leaves the window
};

// Autoscroll of one section window [first, last] for the play position
// (not -1) of a project of `length` samples with the current range `range`:
// a position before the window moves the window to start there, one after
// it moves the window to end one window width later; with the slow speed,
// a position past three quarters of the window advances it by half a width
// (to the end of the project at most) unless the window already shows both
// range borders. True when the window moved.
bool AutoscrollWindow(twr::Section& section, twr::SampleIndex position, std::int32_t length,
                      const twr::MarkedRange& range, AutoscrollSpeed speed);

// The play cursor of the played project: a column inverted in every shown
// section of its view, erased and drawn again as the position moves, with
// the sections scrolled along while autoscroll is on (settings flag bit 0;
// bit 1 chooses the quick speed). A band drawn anew loses its cursor
// (Section::playMark), so only cursors still on the screen are erased.
// GUI thread only.
class PlayCursor {
public:
    // Moves the cursor of the project to position; -1 removes it. Nothing
    // happens while the position is the one drawn last.
    void Update(twr::Project* project, twr::SampleIndex position);
    // Forgets the last drawn position (a new playback starts, or the
    // project goes away) without drawing.
    void Reset() { m_lastDrawn = -1; }
    twr::SampleIndex LastDrawn() const { return m_lastDrawn; }

private:
    void Autoscroll(twr::Project* project, twr::SampleIndex position);

    twr::SampleIndex m_lastDrawn = -1;
};
