#pragma once

#include "core/Types.h"

#include <cstdint>
#include <span>

namespace twr {

struct Project;
struct SampleInfo;

// Rendering of tracks into 16-bit frames for playback and for
// `twrtool render`. User-interface thread (the renderer reads project data).

// Copies out.size() samples of a track from `from` as 16-bit values (narrower
// samples shifted up, 8-bit containers holding signed bytes), from RAM blocks
// or an HD track's block file alike. Positions outside the track give
// silence. False after a message when the track's data cannot be read.
[[nodiscard]] bool ReadTrack16(SampleInfo* track, SampleIndex from, std::span<std::int16_t> out);

// Renders the objects of one virtual track for the virtual window
// [position, position + out.size()): the sources' samples with each object's
// volume and fade ramps, silence where no object plays. An object ends where
// the next object in the list starts.
[[nodiscard]] bool RenderVirtualTrack(SampleInfo* track, SampleIndex position, std::span<std::int16_t> out);

// Renders one track of a physical or virtual project.
[[nodiscard]] bool RenderTrack(Project* project, SampleInfo* track, SampleIndex position, std::span<std::int16_t> out);

// Output channels of a project: 1 for a one-track project, 2 otherwise.
std::int32_t PlaybackChannels(const Project* project);

} // namespace twr
