#pragma once

#include "core/MinList.h"
#include "core/Section.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace twr {

// Block file of an HD track: the samples (or, for graphic level 1, the graphic
// values) live in this file; each block is a region of it.
// A track's samples are read from the project's own file until they first
// change; the first write copies the file into a working file of the
// program's own (copy-on-write, core/WorkArea.h) and every change goes there,
// so the project's files change only when it is saved.
// The longest name a project's block file may have, with its terminating
// zero; working files may have longer paths.
inline constexpr std::size_t kBlockFileNameSize = 130;

struct BlockFile {
    char name[1024];                // full path: the project's block file ("°" at the end) or a working file
    std::int32_t handle;            // open file descriptor + 1, 0 when closed
    std::int64_t position;          // file position
    std::int32_t failed;            // 1 after a failed write, until one succeeds (one message per failure run)
    std::int32_t writable;          // 1 when the open file may be written: only ever a working file
    std::int32_t working;           // 1 for a working file in the work area (removed when closed)
    struct BlockFileLayout* layout; // where each region lives while the working file holds only
                                    // the changed ones (null: the open file holds every byte)
};

// What CreateSample does with an HD track's block file: Create makes a new
// working file in the work area beside the named file (the name itself is
// never created or written); Read opens an existing regular file for reading only (loading an HD project: never a
// symbolic link, never created, and copied into a working file when the samples are changed). With Read the level-1
// graphic data of a track is kept in memory.
enum class BlockFileOpen : std::int32_t { Create = 0, Read = 2 };

// One track: samples as a list of blocks, format, graphic-data child (one
// value per 128 samples, which has a child of its own), use count, open
// pointers, per-section view data and, in virtual projects, its objects.
struct SampleInfo : MinNode {
    MinList blocks; // BlockEntry records in sample order
    std::int32_t blockCount;
    std::int32_t length;         // samples
    std::int32_t bytesPerSample; // 1, 2 (4 for 17..24 bits)
    std::int32_t bits;           // 1..16
    std::int32_t minValue;       // -2^(bits-1)
    std::int32_t maxValue;       // 2^(bits-1) - 1
    std::int32_t storage;        // kStorageRam or kStorageHd
    std::int32_t graphicLevel;   // 0 samples, 1 first graphic level, 2 second
    std::int32_t useCount;       // objects whose source is this track
    MinList pointers;            // open VPointer records
    std::int32_t pointerCount;
    SampleInfo* graphic;  // next graphic level or null
    Section sections[3];  // view data per section of the project window
    BlockFile* blockFile; // HD tracks only
    MinList objects;      // PlayListEntry objects (virtual projects)
    std::int32_t objectCount;
};

inline constexpr std::int32_t kStorageRam = 1;
inline constexpr std::int32_t kStorageHd = 2;
inline constexpr std::int32_t kStorageHdNoGraphic = 6; // creation parameter only
inline constexpr std::int32_t kGraphicReduction = 128; // samples per graphic value

struct BlockEntry;

// What CreateSample needs to build a track.
struct SampleParams {
    std::int32_t length = 0; // samples
    std::int32_t bits = 16;
    std::int32_t storage = kStorageRam; // kStorageRam, kStorageHd or kStorageHdNoGraphic
};

// Sample width in bytes for a bit depth: <9 -> 1, 9..16 -> 2, 17..24 -> 4, else 0.
std::int32_t BytesPerSample(std::int32_t bits);
// Stores bits and width and computes the minimum and maximum value.
void SetFormat(SampleInfo* track, std::int32_t bits, std::int32_t bytesPerSample);

// Creates an empty track record; for storage 1 allocates RAM blocks of
// params.length samples of params.bits. For HD storage (2 or 6) the block file
// named fileName is created and the track gets file-backed blocks. Null after
// a message on failure (nothing left behind).
[[nodiscard]] SampleInfo* CreateSample(const SampleParams& params, const char* fileName,
                                       BlockFileOpen open = BlockFileOpen::Create);
// Builds the RAM blocks of a new, empty track: every block but the last has
// kBlockSizeLimit bytes. 0 after a message (the track is left empty).
[[nodiscard]] std::int32_t AllocSampleMem(SampleInfo* track, std::int32_t length, std::int32_t bits,
                                          const char* fileName);
void FreeSampleMem(SampleInfo* track);
// Grow / shrink / set the length (SetSampleSize also resizes the graphic
// levels to length / 128). 1 on success, 0 after a message.
[[nodiscard]] std::int32_t SetSampleSizeAdd(SampleInfo* track, std::int32_t newLength);
[[nodiscard]] std::int32_t SetSampleSizeSub(SampleInfo* track, std::int32_t newLength);
[[nodiscard]] std::int32_t SetSampleSize(SampleInfo* track, std::int32_t newLength);
// The block holding sample index, or null.
BlockEntry* FindBlockEntry(SampleInfo* track, std::int32_t index);
// Frees the track's objects, blocks, block file record and the record itself.
void FreeSample(SampleInfo* track);
// FreeSample on every graphic level below the track, then on the track.
void FreeTrack(SampleInfo* track);

// Owns a track with its graphic levels until a list takes it over.
struct TrackFree {
    void operator()(SampleInfo* track) const { FreeTrack(track); }
};
using TrackPtr = std::unique_ptr<SampleInfo, TrackFree>;
void AddUse(SampleInfo* track);
void DropUse(SampleInfo* track);

// Block file names: "<dir>/<name without directory and extension>.S<t hex>°"
// and the same with H for the graphic file.
std::string SampleFileName(const char* directory, const char* projectName, std::int32_t track);
std::string GraphicFileName(const char* directory, const char* projectName, std::int32_t track);

} // namespace twr
