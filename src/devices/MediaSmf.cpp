/*
 * Parses a Standard MIDI File just far enough to build its tempo map. The header gives the ticks
 * per quarter. Each track is walked event by event to collect tempo meta events and its end tick,
 * and chunks of other kinds are skipped. SmfReader checks reads against the buffer, so a malformed
 * file ends in a false return with a reason. FinishTempi sorts the collected tempi, keeps one per
 * tick and puts the default tempo at tick 0, and TickToMs and MsToTick walk that map segment by
 * segment.
 */
#include "devices/MediaSmf.h"

#include <algorithm>
#include <limits>

namespace twr {

namespace {

// Ticks beyond the player's 32-bit tick counter cannot be sought.
constexpr std::int64_t kMaxTick = std::numeric_limits<std::int32_t>::max();

// A cursor over the file's bytes that never reads past its end.
class SmfReader {
public:
    explicit SmfReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // m_at never passes the size: every advancing method checks Left first, and Take is only
    // called after its caller has checked Left.
    std::size_t Left() const { return m_bytes.size() - m_at; }
    bool Byte(std::uint8_t& out)
    {
        if (Left() < 1)
            return false;
        out = m_bytes[m_at++];
        return true;
    }
    bool BigEndian(std::size_t count, std::uint32_t& out)
    {
        if (Left() < count)
            return false;
        out = 0;
        for (std::size_t i = 0; i < count; ++i)
            out = (out << 8) | m_bytes[m_at++];
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool Variable(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!Byte(b))
                return false;
            // Worked example: the bytes 0x81 0x00 give (1 << 7) | 0 = 128; a fourth byte that
            // still has its high bit set makes the quantity invalid.
            out = (out << 7) | (b & 0x7Fu);
            if (!(b & 0x80u))
                return true;
        }
        return false;
    }
    bool Skip(std::size_t count)
    {
        if (Left() < count)
            return false;
        m_at += count;
        return true;
    }
    bool Tag(const char (&tag)[5])
    {
        if (Left() < 4 || !std::equal(tag, tag + 4, m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at)))
            return false;
        m_at += 4;
        return true;
    }
    std::span<const std::uint8_t> Take(std::size_t count)
    {
        const std::span<const std::uint8_t> part = m_bytes.subspan(m_at, count);
        m_at += count;
        return part;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// Data bytes that follow a channel status byte.
std::size_t DataBytes(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0u;
    // Program change and channel pressure carry one data byte; every other channel message carries
    // two.
    return kind == 0xC0u || kind == 0xD0u ? 1 : 2;
}

// Reads one meta event (after its 0xFF); a tempo change goes into the map.
bool ReadMeta(SmfReader& in, std::int64_t tick, SmfTempoMap& map, bool& ended)
{
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    if (!in.Byte(type) || !in.Variable(length) || in.Left() < length)
        return false;
    const std::span<const std::uint8_t> data = in.Take(length);
    if (type == 0x51 && length == 3) {
        // The three data bytes form a big-endian microseconds-per-quarter value; a zero tempo is
        // dropped so it never becomes a divisor.
        const std::int64_t micros = (std::int64_t{data[0]} << 16) | (std::int64_t{data[1]} << 8) | data[2];
        if (micros > 0)
            map.tempi.push_back({tick, micros});
    }
    // Each meta event sets the flag again, so only end of track (0x2F) stops the track loop.
    ended = type == 0x2F;
    return true;
}

// Reads every event of one track chunk; false at the first malformed one.
bool ReadTrack(std::span<const std::uint8_t> chunk, SmfTempoMap& map, std::string& error)
{
    SmfReader in(chunk);
    std::int64_t tick = 0;
    std::uint8_t running = 0;
    bool ended = false;
    // The loop also stops at the chunk's end, so a track without an end-of-track event is still
    // accepted.
    while (in.Left() > 0 && !ended) {
        std::uint32_t delta = 0;
        std::uint8_t status = 0;
        if (!in.Variable(delta) || !in.Byte(status)) {
            error = "a track ends inside an event";
            return false;
        }
        tick += delta;
        // A delta is at most 0x0FFFFFFF, so the sum stays far inside 64 bits until this check
        // rejects it.
        if (tick > kMaxTick) {
            error = "the file is too long";
            return false;
        }
        bool ok = true;
        if (status == 0xFF) {
            ok = ReadMeta(in, tick, map, ended);
        }
        else if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            // System exclusive events carry their own variable length and are skipped whole.
            ok = in.Variable(length) && in.Skip(length);
        }
        else if (status & 0x80u) {
            // Only 0xF1 to 0xFE reach this test, since 0xF0, 0xF7 and 0xFF were handled above;
            // their lengths are not known here.
            if (status > 0xEF) {
                error = "a track holds an unknown event";
                return false;
            }
            running = status;
            ok = in.Skip(DataBytes(status));
        }
        else {
            // Running status: the byte read is the first data byte.
            if (!running) {
                error = "a track starts with data bytes";
                return false;
            }
            // The byte read as status was already the first data byte, so one byte fewer is
            // skipped: one more for a note event, none for a program change.
            ok = in.Skip(DataBytes(running) - 1);
        }
        if (!ok) {
            error = "a track ends inside an event";
            return false;
        }
    }
    // lastTick keeps the largest end tick of all the tracks read so far.
    map.lastTick = std::max(map.lastTick, tick);
    return true;
}

bool ReadHeader(SmfReader& in, std::uint32_t& tracks, SmfTempoMap& map, std::string& error)
{
    // length is the header's own size; bytes past its six standard ones are skipped.
    std::uint32_t length = 0;
    std::uint32_t format = 0;
    std::uint32_t division = 0;
    if (!in.Tag("MThd") || !in.BigEndian(4, length) || length < 6 || !in.BigEndian(2, format) ||
        !in.BigEndian(2, tracks) || !in.BigEndian(2, division) || !in.Skip(length - 6)) {
        error = "the file has no complete MIDI header";
        return false;
    }
    if (format > 2 || tracks == 0) {
        error = "the MIDI header is invalid";
        return false;
    }
    // A set top bit marks an SMPTE division; it is refused along with zero because ticksPerQuarter
    // becomes a divisor.
    if ((division & 0x8000u) || division == 0) {
        error = "the file uses a timing the player cannot follow";
        return false;
    }
    map.ticksPerQuarter = static_cast<std::int32_t>(division);
    return true;
}

// Sorts the tempo changes by tick (a later one at the same tick wins) and
// starts the map at tick 0 with the default 120 beats per minute.
void FinishTempi(SmfTempoMap& map)
{
    std::stable_sort(map.tempi.begin(), map.tempi.end(),
                     [](const SmfTempo& a, const SmfTempo& b) { return a.tick < b.tick; });
    // The default entry at tick 0 is overwritten by any file tempo at tick 0, so the file's own
    // first tempo wins.
    std::vector<SmfTempo> tempi{SmfTempo{}};
    for (const SmfTempo& tempo : map.tempi) {
        if (tempo.tick == tempi.back().tick)
            tempi.back() = tempo;
        else
            tempi.push_back(tempo);
    }
    map.tempi = std::move(tempi);
}

} // namespace

std::int64_t SmfTempoMap::TickToMs(std::int64_t tick) const
{
    tick = std::clamp<std::int64_t>(tick, 0, kMaxTick);
    // Microseconds so far, summed segment by segment.
    std::int64_t micros = 0;
    for (std::size_t i = 0; i < tempi.size(); ++i) {
        const std::int64_t from = tempi[i].tick;
        // Each segment runs from its tick to the next tempo change or to the requested tick,
        // whichever comes first.
        const std::int64_t to = i + 1 < tempi.size() ? std::min(tempi[i + 1].tick, tick) : tick;
        if (to <= from)
            break;
        // Worked example with the defaults of 96 ticks and 500000 microseconds: 192 ticks give 192
        // * 500000 / 96 = 1000000 microseconds, so 1000 ms. Each segment's sum is truncated on its
        // own.
        micros += (to - from) * tempi[i].microsPerQuarter / ticksPerQuarter;
    }
    return micros / 1000;
}

std::int64_t SmfTempoMap::MsToTick(std::int64_t ms) const
{
    std::int64_t micros = std::max<std::int64_t>(ms, 0) * 1000;
    for (std::size_t i = 0; i < tempi.size(); ++i) {
        const SmfTempo& tempo = tempi[i];
        // Worked example: 1000 ms in a single default segment give 1000000 * 96 / 500000 = 192
        // ticks. When the ticks reach the next change, this segment's whole time is taken off and
        // the next tempo converts the rest.
        const std::int64_t ticks = micros * ticksPerQuarter / tempo.microsPerQuarter;
        const bool lastSegment = i + 1 == tempi.size();
        if (lastSegment || tempo.tick + ticks < tempi[i + 1].tick)
            return std::min(tempo.tick + ticks, kMaxTick);
        const std::int64_t span = tempi[i + 1].tick - tempo.tick;
        micros -= span * tempo.microsPerQuarter / ticksPerQuarter;
    }
    // Reached only with an empty tempo list, as in a map that ReadSmfTempoMap has not filled.
    return 0;
}

bool LooksLikeSmf(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'M' && bytes[1] == 'T' && bytes[2] == 'h' && bytes[3] == 'd';
}

bool ReadSmfTempoMap(std::span<const std::uint8_t> bytes, SmfTempoMap& map, std::string& error)
{
    // The map is reset first, so tempi from an earlier read never mix with this one.
    map = SmfTempoMap{};
    SmfReader in(bytes);
    std::uint32_t tracks = 0;
    if (!ReadHeader(in, tracks, map, error))
        return false;
    std::uint32_t found = 0;
    while (found < tracks) {
        std::uint32_t length = 0;
        // A chunk without the MTrk tag has its four tag bytes skipped, then its body, and it does
        // not count toward the header's track count.
        const bool isTrack = in.Tag("MTrk");
        if (!isTrack && !in.Skip(4)) {
            error = "the file ends before its last track";
            return false;
        }
        if (!in.BigEndian(4, length) || in.Left() < length) {
            error = "the file ends before its last track";
            return false;
        }
        const std::span<const std::uint8_t> chunk = in.Take(length);
        if (!isTrack)
            continue; // chunks of other kinds are skipped, as players do
        if (!ReadTrack(chunk, map, error))
            return false;
        ++found;
    }
    FinishTempi(map);
    return true;
}

} // namespace twr
