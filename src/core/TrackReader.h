#pragma once

#include <cstdint>
#include <span>

namespace twr {

struct SampleInfo;
struct VPointer;

// Reads a track's samples from a start index to the end, page by page, for
// RAM and HD tracks alike (through a read pointer). The bytes are the
// track's samples in host order (16-bit samples as words). One reader per
// track; the track's block list must not change while it lives.
class TrackReader {
public:
    // Opens at sample first; a first outside the track gives an empty reader.
    explicit TrackReader(SampleInfo* track, std::int32_t first = 0);
    ~TrackReader();
    TrackReader(const TrackReader&) = delete;
    TrackReader& operator=(const TrackReader&) = delete;

    // False when the pointer could not be created (after its message).
    bool Ok() const { return m_ok; }
    // Up to maxBytes of the next samples (whole samples, from one page);
    // empty at the end of the track.
    std::span<const std::uint8_t> Next(std::size_t maxBytes);

private:
    VPointer* m_pointer = nullptr;
    std::int64_t m_left = 0; // bytes not yet handed out
    bool m_ok = true;
};

} // namespace twr
