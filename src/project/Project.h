#pragma once

#include "core/MarkedRange.h"
#include "core/MinList.h"
#include "core/Section.h"

#include <cstdint>
#include <memory>

namespace twr {

struct SampleInfo;
struct PlayListEntry;
enum class BlockFileOpen : std::int32_t; // core/SampleInfo.h

enum class ProjectKind : std::int32_t { Physical = 0, Virtual = 1 };

// Unit of measurement of positions shown for a project.
inline constexpr std::int32_t kUnitSamples = 1;
inline constexpr std::int32_t kUnitMilliseconds = 2;
inline constexpr std::int32_t kUnitSmpte = 3;
inline constexpr std::int32_t kUnitBars = 6;

inline constexpr int kMaxTracks = 8;
inline constexpr int kProjectNameSize = 90;
inline constexpr int kProjectDirectorySize = 100;
inline constexpr int kProjectTitleSize = 100;
inline constexpr int kMediaLinkNameSize = 120;

// One open project: a named set of tracks of equal length at one sample rate,
// with ranges, cursors, view state and undo state. Owned by its document;
// owns its tracks, ranges, cursors and undo copies.
struct Project : MinNode {
    char name[kProjectNameSize];
    MinList tracks;          // SampleInfo, track 0 first
    std::int32_t trackCount; // 1..8
    MinList ranges;          // stored ranges (PlayListEntry)
    std::int32_t rangeCount;
    MinList ranges2; // always empty; files carry a count for it
    std::int32_t range2Count;
    MinList cursors; // stored cursors, ascending position
    std::int32_t cursorCount;
    PlayListEntry* selectedRange;
    PlayListEntry* selectedCursor;
    MinList undoCopies; // virtual projects: earlier states (Project records)
    std::int32_t undoCount;
    std::int32_t undoPosition;
    std::int32_t sectionCount;   // 1..3
    std::int32_t activeSection;  // 0..2
    std::int32_t objectDrawMode; // 0 = mode 1, 1 = mode 2
    std::int32_t gridShown;
    std::int32_t verticalFix; // range marking only horizontally
    std::int32_t length;      // samples
    ProjectKind kind;
    std::int32_t storage;    // physical: kStorageRam or kStorageHd
    std::int32_t sampleRate; // Hz
    std::int32_t beatsPerBar;
    std::int32_t beatUnit;
    float tempo; // beats per minute
    std::int32_t pulsesPerQuarter;
    std::int32_t playRatio[2];
    std::int32_t rasterStep;
    std::int32_t rasterOffset;
    std::int32_t viewField1; // kept for the view and saved with the project
    std::int32_t rasterOn;
    std::int32_t rasterKind; // 1 objects, 2 range, 3 fixed bar, 4 free bar
    std::int32_t viewField2; // kept for the view and saved with the project
    std::int32_t timeUnit;   // kUnit...
    std::uint8_t playModeFlags;
    char directory[kProjectDirectorySize];
    char title[kProjectTitleSize];
    MarkedRange currentRange;
    MarkedRange lastRange;
    std::int32_t rangeState;
    Section verticalBars[kMaxSections];
    Section horizontalBars[kMaxSections];
    std::int32_t changeCounter;
    std::int32_t modified;
    std::int32_t draggedCursor;
    std::int32_t redrawPending;
    std::uint64_t serial; // identity, never reused in a run; not stored in files
    char mediaLinkFile[kMediaLinkNameSize];
    std::int32_t mediaLinkFlags;
    std::int32_t mediaLinkValue;
    double mediaLinkFactor;
    std::int32_t mediaLinkDevice; // identifier of the open medium, 0 while closed; not stored in files
    std::int32_t readOnly;        // 1: the files cannot be written (view and play only)
    std::int32_t loadErrors;      // 1: loaded from a damaged file or with missing sources
    std::int32_t loadedFromFile;  // 1: loaded from or saved to the file its directory and name give

    bool IsVirtual() const { return kind == ProjectKind::Virtual; }
};

// What CreateProject needs.
struct ProjectParams {
    std::int32_t length = 0; // samples
    std::int32_t bits = 16;
    std::int32_t storage = 1; // 1 RAM, 2 HD, 6 HD without graphic data
    std::int32_t trackCount = 1;
    char name[kProjectNameSize] = {};
    char directory[kProjectDirectorySize] = {};
    ProjectKind kind = ProjectKind::Physical;
    std::int32_t sampleRate = 44100;
    BlockFileOpen hdFiles{}; // HD: Create new working files (default) or Read existing block files
};

// Builds a project from params (tracks, graphic levels, defaults) and puts it
// on the physical or virtual project list. Null when it cannot be built.
[[nodiscard]] Project* CreateProject(const ProjectParams& params);
// Releases tracks, media link, ranges, cursors and undo copies, unlinks the
// project from its list and frees it. Null is ignored.
void FreeProject(Project* project);
// The open project (physical or virtual list) with this serial; null when
// none is open any more (also for kNoSerial).
Project* FindProjectBySerial(std::uint64_t serial);
// The object with this serial on one of the project's tracks; null when
// there is none (also for a null project or kNoSerial).
PlayListEntry* FindObjectBySerial(Project* project, std::uint64_t serial);

// Called by FreeProject first, while the project is still whole, so that
// whatever is held for it outside the record (the open medium of its media
// link) is let go. One hook for the program; null removes it. Returns the
// hook it replaces.
using ProjectFreeHook = void (*)(Project* project);
ProjectFreeHook SetProjectFreeHook(ProjectFreeHook hook);

// Owns a project until a list or a caller takes it over: frees it (and so
// unlinks it from the project lists) when the owner goes first.
struct ProjectFree {
    void operator()(Project* project) const { FreeProject(project); }
};
using ProjectPtr = std::unique_ptr<Project, ProjectFree>;
// Releases a project record that belongs to no SystemLists list (a snapshot
// of a virtual project, taken off its list by the caller) with everything
// it owns. Null is ignored.
void FreeUnlistedProject(Project* project);
// First physical project whose name and directory equal these (A-Z case-insensitive).
Project* FindProject(const char* name, const char* directory);
// 1 when objects of a virtual project use any track of the project.
std::int32_t TrackInUse(Project* project);
std::int32_t RequirePhysical(Project* project);
std::int32_t RequireVirtual(Project* project);
// 1 when the project may be changed: every HD track is made writable first
// (a working file of its size beside the project's file, see
// MakeBlockFileWritable). 0 after "Project is read-only" for a project whose
// files cannot be written, or after the working file's message (a full disk).
std::int32_t RequireWritable(Project* project);
// Track t of the project (0-based), or null.
SampleInfo* GetTrack(Project* project, std::int32_t t);

} // namespace twr
