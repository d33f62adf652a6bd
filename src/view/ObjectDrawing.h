#pragma once

#include "core/Types.h"
#include "view/GridDrawing.h"

#include <cstdint>
#include <optional>

namespace twr {
struct PlayListEntry;
struct Project;
struct SampleInfo;
struct Section;
} // namespace twr

// Drawing of the objects of a virtual project's tracks: the source waveform
// scaled into each object, labels, frame with the volume line, fade outline,
// sync-point line, selection handles and lock mark. Marks are inverted, so
// drawing them twice removes them. Every function draws through the device
// context of the project's view and does nothing when the project is not
// shown. GUI thread only.

// Flag bits kept by the view beside the object's own: the selection handles
// and the lock mark of the object are currently inverted on the screen.
inline constexpr std::uint32_t kObjectHandlesShown = 1u << 1;
inline constexpr std::uint32_t kObjectLockShown = 1u << 3;

// Bits of the object draw-mode definitions (ObjectDef1, ObjectDef2).
inline constexpr std::int32_t kDrawSample = 0x01;
inline constexpr std::int32_t kDrawObjectName = 0x02;
inline constexpr std::int32_t kDrawProjectName = 0x04;
inline constexpr std::int32_t kDrawGroupNumber = 0x08;
inline constexpr std::int32_t kDrawBackground = 0x10;
inline constexpr std::int32_t kDrawHalf = 0x20;

// The definition bits of the draw mode the project shows.
std::int32_t ObjectDrawBits(const twr::Project* project);

// Volume as an amplitude of a 16-bit band: 65535 is the top (32767).
inline std::int32_t VolumeAmplitude(std::int32_t volume)
{
    return volume - 32768;
}

// The end up to which the object is visible: its end, or the start of the
// next object of its track when that lies before.
std::int32_t VisibleEnd(twr::PlayListEntry* object);
// True when some of the object lies within the Section's sample window.
bool ObjectVisibleIn(const twr::PlayListEntry* object, const twr::Section& section);

// Draws every object of the track into one of its Sections (in list order,
// later objects over earlier ones), then the grid when it is shown (time
// labels as asked). Sets the screen bits of the marks it draws. Records the
// Section's drawn window.
void DrawObjects(twr::Project* project, twr::SampleInfo* track, twr::Section& section, TimeLabels timeLabels);

// The frame of one object from start to visibleEnd: a white left edge and
// volume line, a black right edge and bottom, and a dotted grey line at the
// sync point when there is one.
void DrawObjectFrame(twr::Project* project, const twr::Section& section, std::int32_t start, std::int32_t visibleEnd,
                     std::optional<std::int32_t> hotspot, std::int32_t volumeAmplitude);
// Inverts the outline of the object's volume and fades (not cut at the next
// object). Reports "No pi_TwrView in invertra" or "No pDc in invertra" when
// the project is not shown.
void InvertFadeOutline(twr::Project* project, const twr::Section& section, const twr::PlayListEntry& object);
// Inverts the five handles of a linked object: start, end, fade-in,
// fade-out and volume.
void InvertSelectionHandles(twr::Project* project, twr::PlayListEntry* object, const twr::Section& section);
// Inverts the diagonal lock mark of a linked object.
void InvertLockMark(twr::Project* project, twr::PlayListEntry* object, const twr::Section& section);

// Makes the handles and lock marks on the screen agree with the selected
// and locked bits of every object of the project.
void RefreshObjectMarks(twr::Project* project);

// Redraws the tracks from index `first` to the last one in every shown
// section with the current range. A band's outline reaches into the top row
// of the next band, so a changed track is redrawn with the tracks below it.
void RedrawTracksFrom(twr::Project* project, int first);
