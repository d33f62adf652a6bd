#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace twr {

// The structure of a Standard MIDI File as far as the media link needs it:
// whether the file can be played at all, and its tempo map, which turns the
// player's ticks into milliseconds and back. Pure functions; any thread.

// Where the tempo changes: from `tick` on, a quarter note lasts
// `microsPerQuarter` microseconds.
struct SmfTempo {
    std::int64_t tick = 0;
    std::int64_t microsPerQuarter = 500000;
};

struct SmfTempoMap {
    std::int32_t ticksPerQuarter = 96;
    std::int64_t lastTick = 0;   // the end of the longest track
    std::vector<SmfTempo> tempi; // ascending ticks, the first at tick 0

    std::int64_t TickToMs(std::int64_t tick) const;
    // The last tick that starts at or before ms.
    std::int64_t MsToTick(std::int64_t ms) const;
    std::int64_t LengthMs() const { return TickToMs(lastTick); }
};

// Files larger than this are not taken as MIDI files.
inline constexpr std::size_t kMaxSmfBytes = 16u << 20;

// True when the bytes begin like a Standard MIDI File ("MThd").
bool LooksLikeSmf(std::span<const std::uint8_t> bytes);

// Reads a whole Standard MIDI File: header, every track and every event.
// False with the reason in error when the file is cut short, malformed or
// uses a timing the player cannot follow (SMPTE divisions).
[[nodiscard]] bool ReadSmfTempoMap(std::span<const std::uint8_t> bytes, SmfTempoMap& map, std::string& error);

} // namespace twr
