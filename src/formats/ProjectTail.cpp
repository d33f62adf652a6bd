/*
 * Reads and writes the tail that follows the samples in the native project files: the range list,
 * a second range list that is written empty and skipped on reading, the cursor list and the
 * settings block, in that order. Reading goes through ReadCount, which checks that the file still
 * holds the announced records before any loop runs. Each record is then decoded, its positions are
 * clamped into the project's length, and it is added with AppendRange or InsertCursor. Writing
 * mirrors the layout using the counts kept on the project. ResetLoadedView puts the view back to
 * one section spanning the whole length.
 */
#include "formats/ProjectTail.h"

#include "core/AtomicFile.h"
#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "formats/ByteOrder.h"
#include "formats/FileAccess.h"
#include "formats/NativeRecords.h"
#include "project/Project.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace twr {

namespace {

// Reads a count and checks that the file still holds count records of
// recordSize bytes. Returns the count (negative counts read as 0), or -1
// after the read-error message.
std::int32_t ReadCount(FileAccess& file, const char* path, std::int32_t recordSize)
{
    std::array<std::uint8_t, 4> bytes{};
    if (file.ReadChecked(bytes, path) != 4)
        return -1;
    // Negative counts become 0, and the product is formed in 64 bits, so 40,000,000 records of 62
    // bytes (2,480,000,000) cannot overflow.
    const std::int32_t count = std::max(GetI32LE(bytes), 0);
    const std::int64_t needed = static_cast<std::int64_t>(count) * recordSize;
    const std::int64_t remaining = file.Remaining();
    // A count larger than the rest of the file fails here, before any entry is allocated.
    if (needed > remaining) {
        if (!ReadErrorShowing())
            ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path, static_cast<long>(needed),
                         static_cast<long>(remaining));
        return -1;
    }
    return count;
}

bool ReadRanges(FileAccess& file, const char* path, Project* project)
{
    const std::int32_t count = ReadCount(file, path, kRangeRecordSize);
    if (count < 0)
        return false;
    std::array<std::uint8_t, kRangeRecordSize> bytes{};
    for (std::int32_t i = 0; i < count; ++i) {
        if (file.ReadChecked(bytes, path) != kRangeRecordSize)
            return false;
        PlayListEntry decoded{};
        DecodeRangeRecord(bytes, &decoded);
        // Stored positions lie inside the project, whatever a damaged file says.
        const std::int32_t start = std::clamp(decoded.sourceStart, 0, project->length);
        const std::int32_t end = std::clamp(decoded.sourceEnd, 0, project->length);
        // Bounds are kept as stored; only start and end are clamped. A failed allocation returns
        // false and leaves the ranges already added in the project.
        if (!AppendRange(project, start, end, decoded.lowerBound, decoded.upperBound, decoded.name))
            return false;
    }
    // The second list is read and dropped.
    const std::int32_t second = ReadCount(file, path, kRangeRecordSize);
    if (second < 0)
        return false;
    file.Seek(static_cast<std::int64_t>(second) * kRangeRecordSize, SeekFrom::Current);
    return true;
}

bool ReadCursors(FileAccess& file, const char* path, Project* project)
{
    const std::int32_t count = ReadCount(file, path, kCursorRecordSize);
    if (count < 0)
        return false;
    std::array<std::uint8_t, kCursorRecordSize> bytes{};
    for (std::int32_t i = 0; i < count; ++i) {
        if (file.ReadChecked(bytes, path) != kCursorRecordSize)
            return false;
        PlayListEntry decoded{};
        DecodeCursorRecord(bytes, &decoded);
        // Only the decoded sourceStart is used, because a cursor's end is set equal to its start.
        if (!InsertCursor(project, std::clamp(decoded.sourceStart, 0, project->length), decoded.name))
            return false;
    }
    return true;
}

void CopyName(PlayListEntry* entry, const char* name)
{
    // A null name stores an empty name.
    CopyToField(entry->name, name ? name : "");
}

} // namespace

bool AppendRange(Project* project, std::int32_t start, std::int32_t end, std::int32_t lower, std::int32_t upper,
                 const char* name)
{
    PlayListEntry* range = CreatePlayListEntry();
    // A null entry from the pool fails the call without touching the project.
    if (!range)
        return false;
    range->sourceStart = start;
    range->sourceEnd = end;
    range->lowerBound = lower;
    range->upperBound = upper;
    CopyName(range, name);
    AddTail(&project->ranges, range);
    // rangeCount is kept in step with the list because WriteProjectTail writes it as the record
    // count.
    ++project->rangeCount;
    return true;
}

bool InsertCursor(Project* project, std::int32_t position, const char* name)
{
    PlayListEntry* cursor = CreatePlayListEntry();
    if (!cursor)
        return false;
    cursor->sourceStart = position;
    cursor->sourceEnd = position;
    CopyName(cursor, name);
    // Behind the last cursor at or before this position.
    MinNode* after = nullptr;
    // Keeps the list sorted by position, with the new cursor after existing ones at the same
    // position: with cursors at 10, 20, 20 and 30, a new 20 goes after the second 20.
    for (PlayListEntry* c : Nodes<PlayListEntry>(project->cursors)) {
        if (c->sourceStart > position)
            break;
        after = c;
    }
    Insert(&project->cursors, cursor, after);
    ++project->cursorCount;
    return true;
}

bool ReadProjectTail(FileAccess& file, const char* path, Project* project)
{
    // The order follows the file layout, and a failure stops before the later parts are read.
    if (!ReadRanges(file, path, project) || !ReadCursors(file, path, project))
        return false;
    std::array<std::uint8_t, kSettingsBlockSize> settings{};
    // A short settings block returns false before ApplySettingsBlock, so settings are applied only
    // when the block is complete.
    if (file.ReadQuiet(settings) != kSettingsBlockSize)
        return false;
    ApplySettingsBlock(settings, project);
    return true;
}

void WriteProjectTail(AtomicFile& out, Project* project)
{
    // The counts come from rangeCount and cursorCount; if they differ from the lists' lengths, the
    // records no longer line up when the file is read back.
    out.WriteI32(project->rangeCount);
    std::array<std::uint8_t, kRangeRecordSize> range{};
    for (PlayListEntry* r : Nodes<PlayListEntry>(project->ranges)) {
        EncodeRangeRecord(r, range);
        out.Write(range);
    }
    out.WriteI32(0); // the second range list is always empty
    out.WriteI32(project->cursorCount);
    std::array<std::uint8_t, kCursorRecordSize> cursor{};
    for (PlayListEntry* c : Nodes<PlayListEntry>(project->cursors)) {
        EncodeCursorRecord(c, cursor);
        out.Write(cursor);
    }
    std::array<std::uint8_t, kSettingsBlockSize> settings{};
    EncodeSettingsBlock(project, settings);
    out.Write(settings);
}

void ResetLoadedView(Project* project)
{
    // sectionCount is set first because the loop below fills only that many sections.
    project->sectionCount = 1;
    project->gridShown = 0;
    project->activeSection = 0;
    SampleInfo* first = GetTrack(project, 0);
    project->currentRange.start = 0;
    project->currentRange.end = 0;
    // The current range's vertical bounds are half the first track's value range, or 0 when the
    // project has no track.
    project->currentRange.upper = first ? first->maxValue / 2 : 0;
    project->currentRange.lower = first ? first->minValue / 2 : 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int s = 0; s < project->sectionCount; ++s) {
            Section& section = track->sections[s];
            section.upper = track->maxValue;
            section.lower = track->minValue;
            section.first = 0;
            // Each section spans the whole project, and the drawn values are copied from the new
            // ones.
            section.last = project->length;
            section.drawnUpper = section.upper;
            section.drawnLower = section.lower;
            section.drawnFirst = section.first;
            section.drawnLast = section.last;
        }
    }
}

} // namespace twr
