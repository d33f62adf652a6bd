/*
 * Moves one piece of a track at a time between the track and 16-bit buffers. ReadTrackPiece opens
 * a read pointer for each call. TrackPieceWriter keeps one write pointer from the first sample and
 * counts down the samples left. Both go through WalkRuns, which hands over the track's samples in
 * runs, 8-bit or 16-bit as bytesPerSample says.
 */
#include "dsp/TrackPieces.h"

#include "core/SampleInfo.h"
#include "core/VPointer.h"
#include "edit/SampleRuns.h"

#include <algorithm>

namespace twr {

bool ReadTrackPiece(SampleInfo* track, std::int64_t first, std::span<std::int16_t> out)
{
    std::size_t at = 0;
    // A null track or a first outside [0, length) skips reading, so the whole of out becomes 0 and
    // the result is still true.
    if (track && first >= 0 && first < track->length) {
        // Clamped to the samples left in the track. With length 100, first 90 and 16 slots, count
        // is 10 and out[10..15] are zero-filled below.
        const auto count = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), std::int64_t{track->length} - first));
        PointerPtr pointer(CreateVPointer(track, static_cast<std::int32_t>(first), kAccessRead, track->bytesPerSample));
        if (!pointer)
            return false;
        const auto copy = [&](auto run) {
            for (auto v : run)
                out[at++] = static_cast<std::int16_t>(v);
        };
        if (track->bytesPerSample == 1)
            WalkRuns<std::int8_t>(pointer.get(), count, copy);
        else
            WalkRuns<std::int16_t>(pointer.get(), count, copy);
    }
    // at counts the slots the runs filled; every slot after it is set to 0.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), std::int16_t{0});
    return true;
}

TrackPieceWriter::TrackPieceWriter(SampleInfo* track)
{
    // A null or empty track leaves m_ok true with no pointer, so Ok only reports a pointer that
    // failed, and Write does nothing.
    if (!track || track->length <= 0)
        return;
    m_pointer = CreateVPointer(track, 0, kAccessWrite, track->bytesPerSample);
    m_ok = m_pointer != nullptr;
    if (m_pointer)
        m_left = track->length;
}

TrackPieceWriter::~TrackPieceWriter()
{
    FreeVPointer(m_pointer);
}

void TrackPieceWriter::Write(std::span<const std::int16_t> samples)
{
    if (!m_pointer || m_left <= 0)
        return;
    // Samples beyond m_left are dropped. m_left falls by count each call, so later calls stop at
    // the track's end.
    const auto count =
        static_cast<std::int32_t>(std::min<std::size_t>(samples.size(), static_cast<std::size_t>(m_left)));
    std::size_t at = 0;
    if (m_pointer->step == 1) {
        WalkRuns<std::int8_t>(m_pointer, count, [&](std::span<std::int8_t> run) {
            for (auto& v : run)
                v = static_cast<std::int8_t>(samples[at++]);
        });
    }
    else {
        WalkRuns<std::int16_t>(m_pointer, count, [&](std::span<std::int16_t> run) {
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), run.size(), run.begin());
            at += run.size();
        });
    }
    m_left -= count;
}

} // namespace twr
