#pragma once

#include "core/MarkedRange.h"
#include "core/Types.h"

#include <cstdint>
#include <string_view>

namespace twr {
struct Project;
struct Section;
struct SampleInfo;
} // namespace twr
class DeviceContext;

// Drawing of a project window: the full and partial redraws, the marked
// range, the position bars, the cursor strips, the status line and the
// title. Every function draws through the device context its view
// registered for the project (view/ProjectWindows.h) and does nothing when
// the project has no view or no device context. GUI thread only.

enum class WithBars { No, Yes };
enum class BarOrientation { Horizontal, Vertical };

// The device context of the project's view, or null when the project is not
// shown (no view or no device context).
DeviceContext* ProjectDc(twr::Project* project);

// Full redraw: every track in every section with the range, then the status
// line, cursor strips, position bars and the title.
void RedrawProject(twr::Project* project);
// Redraws the columns of the tracks in the mask (kAllTracks: every track)
// that show samples of [start, end), in every shown section, with the
// current range; the rest of the picture stays as it is. The columns are
// what a full redraw would draw there. False, with nothing drawn, when the
// play position line is shown in a band (it would be lost where the columns
// are drawn anew): the caller redraws the tracks whole then.
bool RedrawSampleSpans(twr::Project* project, std::uint32_t tracks, twr::SampleIndex start, twr::SampleIndex end);
// Redraws the Sections whose windows changed since they were last drawn
// (and, with bars, the position bars of the changed windows).
void RedrawChangedSections(twr::Project* project, WithBars withBars);

// Inverts a range inside one Section; a cursor is a one-pixel column. Drawing
// the same range twice restores the picture.
void InvertRange(twr::Project* project, const twr::Section& section, const twr::MarkedRange& range);
// One position bar of a section, drawn against the first track's Section.
void DrawPositionBar(twr::Project* project, twr::SampleInfo* firstTrack, const twr::Section& section, twr::Section& bar,
                     BarOrientation orientation);
// The strip of stored-cursor flags above a section's first band.
void DrawCursorStrip(twr::Project* project, const twr::Section& section);
// "P: <position>" or "S: <start>  L: <length>" at the top left.
void DrawStatusLine(twr::Project* project);
// Builds the title in project->title and shows it as the window caption.
void UpdateProjectTitle(twr::Project* project);
// Draws text transparently in the program font and colour, shortened from
// the end until it is narrower than maxWidth. Returns the drawn width.
int DrawClippedText(twr::Project* project, int x, int y, std::string_view text, int maxWidth, twr::ColourRef colour);
