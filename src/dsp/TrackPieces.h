#pragma once

#include <cstdint>
#include <span>

namespace twr {

struct SampleInfo;
struct VPointer;

// Reading and writing tracks a piece at a time, as 16-bit values (8-bit
// tracks keep their values), so that operations on long HD tracks hold only
// the piece they work on. RAM and HD tracks alike, through pointers.

// Fills out with the samples of track from first; what lies behind the
// track's end (or a null track) reads as 0. False after the pointer's message.
[[nodiscard]] bool ReadTrackPiece(SampleInfo* track, std::int64_t first, std::span<std::int16_t> out);

// Writes a track from its first sample on, piece after piece, through one
// write pointer (HD pages go back to the block file as the pointer moves on
// and when the writer goes). Samples behind the track's end are dropped.
class TrackPieceWriter {
public:
    explicit TrackPieceWriter(SampleInfo* track);
    ~TrackPieceWriter();
    TrackPieceWriter(const TrackPieceWriter&) = delete;
    TrackPieceWriter& operator=(const TrackPieceWriter&) = delete;

    // False when the pointer could not be made (after its message).
    bool Ok() const { return m_ok; }
    void Write(std::span<const std::int16_t> samples);

private:
    VPointer* m_pointer = nullptr;
    std::int32_t m_left = 0;
    bool m_ok = true;
};

} // namespace twr
