#pragma once

#include "core/MinList.h"
#include "core/Types.h"

#include <cstdint>

namespace twr {

struct SampleInfo;
struct Project;

inline constexpr int kMissingSourceSize = 130; // as the source name of a stored object

// One object of a virtual project: plays sourceStart..sourceEnd of one track
// of a physical project at start..end of the virtual project. The same record
// stores named ranges and cursors of every project. Records come from the
// PlayListEntry pool (Pools.h); CreatePlayListEntry sets the initial values.
struct PlayListEntry : MinNode {
    SampleInfo* sourceTrack;  // objects only; holds one use of the track
    Project* sourceProject;   // the physical project owning sourceTrack
    std::int32_t sourceStart; // ranges: start; cursors: position
    std::int32_t sourceEnd;   // exclusive; ranges: end; cursors: position
    std::int32_t start;       // position in the virtual project
    std::int32_t end;         // end - start == sourceEnd - sourceStart
    std::int32_t lowerBound;  // ranges: lower amplitude bound
    std::int32_t upperBound;  // ranges: upper amplitude bound
    std::int32_t reserved;
    std::int32_t hotspot; // sync point as offset from start; 0 = none
    char name[30];        // NUL-terminated, at most 29 characters
    ColourRef colour;
    ColourRef backgroundColour;
    std::uint32_t flags; // kObjectSelected | kObjectLocked | kObjectNew
    std::int16_t group;  // 0 = no group
    std::int16_t previousGroup;
    std::int32_t fadeIn;  // samples
    std::int32_t fadeOut; // samples
    std::int32_t volume;  // 65535 = unchanged level
    std::uint64_t serial; // identity, never reused in a run; not stored in files
    // Objects without sound (their source project could not be found or
    // loaded): sourceTrack and sourceProject are null, and these keep what
    // the file said, so that the object is saved as it was loaded and is
    // attached again when that project is opened.
    char missingSource[kMissingSourceSize]; // source project name, NUL-terminated; empty otherwise
    std::int16_t missingTrack;              // index of the source track
    std::uint16_t missingFlags;             // source flags of the file record (HD source)
};

inline constexpr std::uint32_t kObjectSelected = 1u << 0;
inline constexpr std::uint32_t kObjectLocked = 1u << 2;
inline constexpr std::uint32_t kObjectNew = 1u << 4;
inline constexpr std::int32_t kVolumeUnity = 65535;
inline constexpr int kEntryNameSize = 30;

// True for an object of a virtual project that has no source track: its
// source project is missing, and it plays silence.
inline bool IsObjectWithoutSound(const PlayListEntry& object)
{
    return object.sourceTrack == nullptr;
}

} // namespace twr
