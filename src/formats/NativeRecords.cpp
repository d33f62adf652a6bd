/*
 * Converts the fixed-size records of native project files to and from project, range, cursor and
 * object fields, with little-endian numbers at fixed offsets. Each encoder zero-fills its buffer
 * first, so gaps between fields are written as zeros. ApplySettingsBlock reads into an existing
 * project whose length and tracks must already be set, since it clamps ranges and section windows
 * to that length and copies the windows into every track. SanitiseViewSettings then replaces
 * values outside their ranges.
 */
#include "formats/NativeRecords.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "formats/ByteOrder.h"
#include "project/Project.h"

#include <algorithm>

namespace twr {

namespace {

// Section windows start at byte 88 and take 36 bytes each, of which four 32-bit values are used:
// section 2 has upper at 160, lower at 164, first at 168 and last at 172.
constexpr std::size_t kSectionWindowsAt = 88;
constexpr std::size_t kSectionWindowSize = 36;

// Values the view and the editing code divide by or index with must be in
// their ranges; a block that has others (zeros of an unwritten block, or a
// damaged file) leaves them as a new project has them.
void SanitiseViewSettings(Project* p)
{
    if (p->sectionCount < 1 || p->sectionCount > kMaxSections)
        p->sectionCount = 1;
    if (p->activeSection < 0 || p->activeSection >= p->sectionCount)
        p->activeSection = 0;
    // The negated test also catches NaN, which fails both comparisons.
    if (!(p->tempo > 0.0f && p->tempo < 10000.0f))
        p->tempo = 120.0f;
    if (p->pulsesPerQuarter < 0)
        p->pulsesPerQuarter = 96;
    if (p->beatsPerBar < 0)
        p->beatsPerBar = 4;
    if (p->beatUnit < 0)
        p->beatUnit = 4;
    if (p->timeUnit != kUnitSamples && p->timeUnit != kUnitMilliseconds && p->timeUnit != kUnitSmpte &&
        p->timeUnit != kUnitBars)
        p->timeUnit = kUnitSamples;
    // Virtual projects default to raster kind 1, physical ones to 3.
    if (p->rasterKind < 1 || p->rasterKind > 4)
        p->rasterKind = p->IsVirtual() ? 1 : 3;
    if (p->rasterStep < 0)
        p->rasterStep = 0;
}

} // namespace

void DecodeRangeRecord(std::span<const std::uint8_t, kRangeRecordSize> b, PlayListEntry* range)
{
    range->sourceStart = GetI32LE(b, 0);
    range->sourceEnd = GetI32LE(b, 4);
    range->lowerBound = GetI32LE(b, 8);
    range->upperBound = GetI32LE(b, 12);
    // Range names sit in a 30-byte text field at byte 32; bytes 16 to 31 are not read.
    GetFixedText(b, 32, 30, range->name, sizeof range->name);
}

void EncodeRangeRecord(const PlayListEntry* range, RangeRecordBytes b)
{
    std::fill(b.begin(), b.end(), std::uint8_t{0});
    PutI32LE(b, 0, range->sourceStart);
    PutI32LE(b, 4, range->sourceEnd);
    PutI32LE(b, 8, range->lowerBound);
    PutI32LE(b, 12, range->upperBound);
    PutFixedText(b, 32, 30, range->name);
}

void DecodeCursorRecord(std::span<const std::uint8_t, kCursorRecordSize> b, PlayListEntry* cursor)
{
    cursor->sourceStart = GetI32LE(b, 0);
    // A cursor is a single position, so its end equals its start.
    cursor->sourceEnd = cursor->sourceStart;
    GetFixedText(b, 20, 30, cursor->name, sizeof cursor->name);
}

void EncodeCursorRecord(const PlayListEntry* cursor, CursorRecordBytes b)
{
    std::fill(b.begin(), b.end(), std::uint8_t{0});
    PutI32LE(b, 0, cursor->sourceStart);
    PutFixedText(b, 20, 30, cursor->name);
}

void ApplySettingsBlock(std::span<const std::uint8_t, kSettingsBlockSize> b, Project* p)
{
    p->sectionCount = GetI32LE(b, 0);
    p->activeSection = GetI32LE(b, 4);
    p->objectDrawMode = GetI32LE(b, 8);
    p->gridShown = GetI32LE(b, 12);
    p->verticalFix = GetI32LE(b, 16);
    // A block without a rate keeps the one of the file's header.
    if (const std::int32_t rate = GetI32LE(b, 20); rate > 0)
        p->sampleRate = rate;
    p->beatsPerBar = GetI32LE(b, 24);
    p->beatUnit = GetI32LE(b, 28);
    p->tempo = GetF32LE(b, 32);
    p->pulsesPerQuarter = GetI32LE(b, 36);
    p->rasterStep = GetI32LE(b, 40);
    p->rasterOffset = GetI32LE(b, 44);
    p->rasterOn = GetI16LE(b, 48);
    p->rasterKind = GetI16LE(b, 50);
    p->viewField1 = GetI32LE(b, 52);
    p->timeUnit = GetI32LE(b, 56);
    p->currentRange.start = GetI32LE(b, 60);
    p->currentRange.end = GetI32LE(b, 64);
    p->currentRange.upper = GetI32LE(b, 68);
    p->currentRange.lower = GetI32LE(b, 72);
    // A negative start means "no range"; otherwise the range lies in the project.
    if (p->currentRange.start >= 0) {
        // start is already at least 0 here; with a length of 1000, start 1200 and end 1500 both
        // become 1000, and an end of -5 becomes 0. upper and lower are kept as read.
        p->currentRange.start = std::min(p->currentRange.start, p->length);
        p->currentRange.end = std::clamp(p->currentRange.end, 0, p->length);
    }
    p->draggedCursor = GetI32LE(b, 84);
    // The block holds one set of section windows, which every track receives; EncodeSettingsBlock
    // writes those of the first track only.
    for (SampleInfo* track : Nodes<SampleInfo>(p->tracks)) {
        for (int s = 0; s < kMaxSections; ++s) {
            const std::size_t at = kSectionWindowsAt + kSectionWindowSize * static_cast<std::size_t>(s);
            Section& section = track->sections[s];
            section.upper = GetI32LE(b, at);
            section.lower = GetI32LE(b, at + 4);
            section.first = std::clamp(GetI32LE(b, at + 8), 0, p->length);
            section.last = std::clamp(GetI32LE(b, at + 12), 0, p->length);
        }
    }
    p->rangeState = GetI32LE(b, 200);
    p->viewField2 = GetI32LE(b, 208);
    // A zero tempo becomes 120 here; SanitiseViewSettings handles negative, NaN and too large
    // ones.
    if (p->tempo == 0.0f)
        p->tempo = 120.0f;
    SanitiseViewSettings(p);
    // SanitiseViewSettings replaces only negative values of these three fields, so zeros get their
    // defaults here.
    if (p->pulsesPerQuarter == 0)
        p->pulsesPerQuarter = 96;
    if (p->beatsPerBar == 0)
        p->beatsPerBar = 4;
    if (p->beatUnit == 0)
        p->beatUnit = 4;
    GetFixedText(b, 212, 120, p->mediaLinkFile, sizeof p->mediaLinkFile);
    p->mediaLinkFlags = GetI32LE(b, 332);
    p->mediaLinkValue = GetI32LE(b, 336);
    p->mediaLinkFactor = GetF64LE(b, 340);
    // A factor that is not positive, is NaN or reaches 1e6 becomes 1.
    if (!(p->mediaLinkFactor > 0.0 && p->mediaLinkFactor < 1.0e6))
        p->mediaLinkFactor = 1.0;
    // Bit 0 of the media link flags adds kPlayOnce; a clear bit leaves the play mode flags as they
    // were.
    if (p->mediaLinkFlags & 1)
        p->playModeFlags |= kPlayOnce;
}

void EncodeSettingsBlock(const Project* p, SettingsBlockBytes b)
{
    std::fill(b.begin(), b.end(), std::uint8_t{0});
    PutI32LE(b, 0, p->sectionCount);
    PutI32LE(b, 4, p->activeSection);
    PutI32LE(b, 8, p->objectDrawMode);
    PutI32LE(b, 12, p->gridShown);
    PutI32LE(b, 16, p->verticalFix);
    PutI32LE(b, 20, p->sampleRate);
    PutI32LE(b, 24, p->beatsPerBar);
    PutI32LE(b, 28, p->beatUnit);
    PutF32LE(b, 32, p->tempo);
    PutI32LE(b, 36, p->pulsesPerQuarter);
    PutI32LE(b, 40, p->rasterStep);
    PutI32LE(b, 44, p->rasterOffset);
    PutI16LE(b, 48, static_cast<std::int16_t>(p->rasterOn));
    PutI16LE(b, 50, static_cast<std::int16_t>(p->rasterKind));
    PutI32LE(b, 52, p->viewField1);
    PutI32LE(b, 56, p->timeUnit);
    PutI32LE(b, 60, p->currentRange.start);
    PutI32LE(b, 64, p->currentRange.end);
    PutI32LE(b, 68, p->currentRange.upper);
    PutI32LE(b, 72, p->currentRange.lower);
    PutI32LE(b, 84, p->draggedCursor);
    // When the project has no track, nothing is written for the windows, so they stay zero.
    if (const auto* track = static_cast<const SampleInfo*>(p->tracks.head); IsRealNode(track)) {
        for (int s = 0; s < kMaxSections; ++s) {
            const std::size_t at = kSectionWindowsAt + kSectionWindowSize * static_cast<std::size_t>(s);
            const Section& section = track->sections[s];
            PutI32LE(b, at, section.upper);
            PutI32LE(b, at + 4, section.lower);
            PutI32LE(b, at + 8, section.first);
            PutI32LE(b, at + 12, section.last);
        }
    }
    PutI32LE(b, 200, p->rangeState);
    PutI32LE(b, 208, p->viewField2);
    PutFixedText(b, 212, 120, p->mediaLinkFile);
    PutI32LE(b, 332, p->mediaLinkFlags);
    PutI32LE(b, 336, p->mediaLinkValue);
    PutF64LE(b, 340, p->mediaLinkFactor);
}

ObjectRecord DecodeObjectRecord(std::span<const std::uint8_t, kObjectRecordSize> b)
{
    ObjectRecord r;
    r.sourceStart = GetI32LE(b, 0);
    r.sourceEnd = GetI32LE(b, 4);
    r.start = GetI32LE(b, 8);
    r.end = GetI32LE(b, 12);
    r.sourceFlags = GetU16LE(b, 16);
    // Fields are packed without padding: the 16-bit source flags at 16 put hotspot and the values
    // after it at offsets that are not multiples of 4 (18, 22, 26).
    r.hotspot = GetI32LE(b, 18);
    r.flags = GetI32LE(b, 22);
    r.colour = GetI32LE(b, 26);
    r.group = GetI16LE(b, 30);
    r.previousGroup = GetI16LE(b, 32);
    r.backgroundColour = GetI32LE(b, 34);
    r.fadeIn = GetI32LE(b, 38);
    r.fadeOut = GetI32LE(b, 42);
    r.volume = GetI32LE(b, 46);
    r.sourceTrack = GetI16LE(b, 50);
    GetFixedText(b, 52, kObjectNameField, r.name, sizeof r.name);
    // The object's name field starts at 52 and its source name at 212, each a fixed-size text
    // field.
    GetFixedText(b, 212, kSourceNameField, r.source, sizeof r.source);
    return r;
}

void EncodeObjectRecord(const ObjectRecord& r, std::span<std::uint8_t, kObjectRecordSize> b)
{
    std::fill(b.begin(), b.end(), std::uint8_t{0});
    PutI32LE(b, 0, r.sourceStart);
    PutI32LE(b, 4, r.sourceEnd);
    PutI32LE(b, 8, r.start);
    PutI32LE(b, 12, r.end);
    PutU16LE(b, 16, r.sourceFlags);
    PutI32LE(b, 18, r.hotspot);
    PutI32LE(b, 22, r.flags);
    PutI32LE(b, 26, r.colour);
    PutI16LE(b, 30, r.group);
    PutI16LE(b, 32, r.previousGroup);
    PutI32LE(b, 34, r.backgroundColour);
    PutI32LE(b, 38, r.fadeIn);
    PutI32LE(b, 42, r.fadeOut);
    PutI32LE(b, 46, r.volume);
    PutI16LE(b, 50, r.sourceTrack);
    PutFixedText(b, 52, kObjectNameField, r.name);
    PutFixedText(b, 212, kSourceNameField, r.source);
}

} // namespace twr
