#pragma once

#include <cstdint>

namespace twr {

struct SampleInfo;
struct Project;

// Copies count samples from source to destination upward (page-wise runs),
// then repeats on the graphic children with positions and count / 128.
void Copy(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition, std::int32_t destinationPosition,
          std::int32_t count);
// The same, copying from the last sample downward (for moves toward higher
// positions on one track).
void CopyBackward(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition,
                  std::int32_t destinationPosition, std::int32_t count);
// Writes count zero samples from position, then on the graphic child.
void Clear(SampleInfo* track, std::int32_t position, std::int32_t count);
// Recomputes the graphic values covering [position, position + count).
void BuildSubSample(SampleInfo* track, std::int32_t position, std::int32_t count);
// Level 1 and level 2 of one track for the samples [position, position + count).
void BuildTrackGraphic(SampleInfo* track, std::int32_t position, std::int32_t count);
// BuildSubSample on every track (level 1) and on its graphic child (level 2).
void BuildProjectGraphic(Project* project, std::int32_t position, std::int32_t count);
// Converts count samples between tracks of different widths, shifting by
// (destination bits - source bits): left when it grows, arithmetic right
// when it shrinks.
void CopyConvertBits(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition,
                     std::int32_t destinationPosition, std::int32_t count);
// Shifts every sample of a track (and its graphic levels) in place from its
// bits to newBits within the same width, and updates the format.
void ConvertBitsInPlace(SampleInfo* track, std::int32_t newBits);

} // namespace twr
