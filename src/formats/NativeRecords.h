#pragma once

#include <cstdint>
#include <span>

namespace twr {

struct Project;
struct PlayListEntry;

// The fixed-size records of the native project files (RAP, HDP, VIP), all
// little-endian. Bytes a reader ignores are written as zero.

inline constexpr int kRangeRecordSize = 62;
inline constexpr int kCursorRecordSize = 50;
inline constexpr int kSettingsBlockSize = 348;
inline constexpr int kObjectRecordSize = 342;
inline constexpr int kObjectNameField = 160;
inline constexpr int kSourceNameField = 130;
inline constexpr std::uint16_t kSourceIsHd = 0x8000; // object record source flags

using RangeRecordBytes = std::span<std::uint8_t, kRangeRecordSize>;
using CursorRecordBytes = std::span<std::uint8_t, kCursorRecordSize>;
using SettingsBlockBytes = std::span<std::uint8_t, kSettingsBlockSize>;

// Stored range: start, end, lower and upper bound, name.
void DecodeRangeRecord(std::span<const std::uint8_t, kRangeRecordSize> bytes, PlayListEntry* range);
void EncodeRangeRecord(const PlayListEntry* range, RangeRecordBytes bytes);
// Stored cursor: position (sourceStart and sourceEnd), name.
void DecodeCursorRecord(std::span<const std::uint8_t, kCursorRecordSize> bytes, PlayListEntry* cursor);
void EncodeCursorRecord(const PlayListEntry* cursor, CursorRecordBytes bytes);

// Applies the view and bar settings, the current range, the per-section
// windows (into every track) and the media link; zero bar values become the
// defaults 4/4, 120 BPM, 96 PPQ, a rate of 0 keeps the project's rate;
// media-link flag bit 0 sets play-once.
void ApplySettingsBlock(std::span<const std::uint8_t, kSettingsBlockSize> bytes, Project* project);
// The settings of a project; the section windows come from its first track.
void EncodeSettingsBlock(const Project* project, SettingsBlockBytes bytes);

// One object of a virtual project as stored in the file.
struct ObjectRecord {
    std::int32_t sourceStart = 0;
    std::int32_t sourceEnd = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::uint16_t sourceFlags = 0; // kSourceIsHd
    std::int32_t hotspot = 0;
    std::int32_t flags = 0;
    std::int32_t colour = 0;
    std::int16_t group = 0;
    std::int16_t previousGroup = 0;
    std::int32_t backgroundColour = 0;
    std::int32_t fadeIn = 0;
    std::int32_t fadeOut = 0;
    std::int32_t volume = 0;
    std::int16_t sourceTrack = 0;
    char name[30] = {}; // at most 29 characters
    char source[kSourceNameField] = {};
};

ObjectRecord DecodeObjectRecord(std::span<const std::uint8_t, kObjectRecordSize> bytes);
void EncodeObjectRecord(const ObjectRecord& record, std::span<std::uint8_t, kObjectRecordSize> bytes);

// Play-once bit of the project's play-mode flags.
inline constexpr std::uint8_t kPlayOnce = 0x08;

} // namespace twr
