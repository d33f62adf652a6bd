
/*
 * Wraps a read VPointer so that a caller pulls a track's bytes in chunks that hold whole samples
 * from one page. m_left counts down the bytes not yet handed out, so reading stops at the track's
 * end even inside a page.
 */
#include "core/TrackReader.h"
#include "core/SampleInfo.h"
#include "core/VPointer.h"

#include <algorithm>

namespace twr {

TrackReader::TrackReader(SampleInfo* track, std::int32_t first)
{
    if (!track || first < 0 || first >= track->length)
        return;
    m_pointer = CreateVPointer(track, first, kAccessRead, track->bytesPerSample);
    if (!m_pointer) {
        m_ok = false;
        return;
    }
    m_left = static_cast<std::int64_t>(track->length - first) * track->bytesPerSample;
}

TrackReader::~TrackReader()
{
    FreeVPointer(m_pointer);
}

std::span<const std::uint8_t> TrackReader::Next(std::size_t maxBytes)
{
    if (!m_pointer || m_left <= 0)
        return {};
    // The reader turns the page only when the current page is used up; a failed page turn ends the
    // reader.
    if (m_pointer->current >= m_pointer->pageEnd && !NextPage(m_pointer)) {
        m_left = 0;
        return {};
    }
    const auto step = static_cast<std::size_t>(m_pointer->step);
    auto count = static_cast<std::size_t>(m_pointer->pageEnd - m_pointer->current);
    // For example, maxBytes 1001 with 2-byte samples gives at most 1000 bytes. A maxBytes below
    // one sample gives an empty span but does not end the reader.
    count = std::min({count, maxBytes - maxBytes % step, static_cast<std::size_t>(m_left)});
    if (count == 0)
        return {};
    std::span<const std::uint8_t> out(m_pointer->current, count);
    m_pointer->current += count;
    m_left -= static_cast<std::int64_t>(count);
    return out;
}

} // namespace twr
