#pragma once

#include "core/SampleInfo.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace twr {

// The block files of HD tracks: one file per track (samples) or per level-1
// graphic child (graphic values), holding the track's samples back to back,
// so that block b is the byte region firstSample * width .. endSample * width.
// Failures show a message naming the file and return null / false; the block
// records are never touched here. User-interface thread only.

// Create makes a new, empty working file in the work area beside name (name
// itself is never touched); Read opens the existing regular file name, never
// through a symbolic link, for reading only, and holds a shared flock on it
// while open (a save writes into a project's file only when it can take the
// lock exclusively). The record comes from MyAlloc.
[[nodiscard]] BlockFile* OpenBlockFile(const char* name, BlockFileOpen open);
// Makes the file writable: a file opened for reading (a project's own block
// file) gets a new working file of its size, sparse (refused when the disk
// has no room for all of it, or past the file-size limit), that takes its changes
// copy-on-write per region of kBlockFileChunkBytes: a write first copies the
// regions it changes only in part, a region it covers whole is not copied,
// and reads take each region from where it lives. The project's file stays
// open for reading and is never written. True when it is writable; false
// after one message ("Project is read-only" when the project's directory
// cannot be written, else the reason), with the file as it was. Writes and
// resizes call it themselves.
[[nodiscard]] bool MakeBlockFileWritable(BlockFile* file);
// Makes the file writable and its working file hold every byte (the
// regions still read from the project's file are copied: a reflink or the
// kernel's copy), so that the descriptor alone gives the samples, for
// writers that bypass the record and for a save that links the working
// file. False after a message, with the file as it was.
[[nodiscard]] bool FillBlockFile(BlockFile* file);
inline constexpr std::int64_t kBlockFileChunkBytes = std::int64_t{1} << 20;
// Closes the file and frees the record; null is ignored. A working file is
// removed, a project's file stays.
void CloseBlockFile(BlockFile* file);
// Sets the file size in bytes (zero-filled when it grows). Growing reserves
// the disk space at once, so a full disk or a file-size limit fails here,
// before any sample is changed, and not in a later write.
[[nodiscard]] bool ResizeBlockFile(BlockFile* file, std::int64_t bytes);
// Reads bytes.size() bytes from offset; a region behind the end of the file
// reads as zeros.
[[nodiscard]] bool ReadBlockFile(BlockFile* file, std::int64_t offset, std::span<std::uint8_t> bytes);
[[nodiscard]] bool WriteBlockFile(BlockFile* file, std::int64_t offset, std::span<const std::uint8_t> bytes);
// The open file descriptor, or -1.
int BlockFileDescriptor(const BlockFile* file);
// Copies bytes from one block file region to another with the kernel's file
// copy (copy_file_range), falling back to reading and writing where the
// kernel cannot. False after a message naming the destination (for example
// on a full disk); the source is never written.
[[nodiscard]] bool CopyBlockFileRegion(BlockFile* from, std::int64_t fromOffset, BlockFile* to, std::int64_t toOffset,
                                       std::int64_t bytes);
// Every failed write, resize or copy of a block file counts here, so that
// an operation can tell whether all its bytes reached the disk: compare the
// count before and after it.
std::uint64_t BlockFileFailures();

// Takes a working file that a save has put in place as the project's file
// savedName: the record names that file from now on and the next change
// copies it again.
void SetBlockFileSaved(BlockFile* file, const char* savedName);

// Replaces the file the record reads from with savedName (opened for
// reading); a working file the record held is removed. False after a
// message, with the record as it was.
[[nodiscard]] bool ReadBlockFileFrom(BlockFile* file, const char* savedName);

// Makes the working file workFile (opened for reading and writing as fd,
// which the record takes over) the file the record reads and writes; the
// file the record held is closed (removed when it was a working file).
// False (fd closed) for a name too long for the record.
[[nodiscard]] bool TakeWorkFile(BlockFile* file, int fd, const char* workFile);

// Copy-on-write state of a working file (see MakeBlockFileWritable).
// True while part of its bytes still come from the project's file.
bool BlockFileSharesSaved(const BlockFile* file);
// The descriptor of the project's file the record reads unchanged regions
// from (opened read-only, with a shared flock held on it), or -1.
int BlockFileSavedDescriptor(const BlockFile* file);
// True when the record's length is that of the project's file and every
// byte it does not hold is the project's own: a save may write just the
// changed regions into that file.
bool BlockFileKeepsSavedLength(const BlockFile* file);
// The byte ranges (offset, length) the working file holds, in order and
// merged, within the record's length.
std::vector<std::pair<std::int64_t, std::int64_t>> BlockFileChangedRanges(const BlockFile* file);
// After a save has written the changed regions into the project's file
// savedName: the record reads that file alone again, its working file goes.
void SetBlockFileSavedInPlace(BlockFile* file, const char* savedName);
// The copy-on-write state as one line of text for a crash-recovery record
// ("" for a file that holds every byte), and the record's file taking a
// working file with that state back; the project's file must still be the
// one the state was written for (same file, size and modification time),
// else false.
std::string BlockFileChunkState(const BlockFile* file);
[[nodiscard]] bool TakeWorkFile(BlockFile* file, int fd, const char* workFile, const std::string& chunkState);

// The bytes a save that was cut short has kept of a project's file, which a
// reader takes instead of what the file holds there: regions of the
// project's file (offset, length) and where their old bytes are in the
// descriptor fd (which the record takes over; -1 for none).
struct BlockFileOldRegion {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t from = 0;
};
struct BlockFileOldBytes {
    int fd = -1;
    std::vector<BlockFileOldRegion> regions;
};
// While one lives, OpenBlockFile with Read asks the function for the old
// bytes of each file it opens (name and descriptor), once it holds the
// file's shared lock. One at a time.
class BlockFileOldBytesSource {
public:
    explicit BlockFileOldBytesSource(std::function<BlockFileOldBytes(const std::string&, int)> source);
    ~BlockFileOldBytesSource();
    BlockFileOldBytesSource(const BlockFileOldBytesSource&) = delete;
    BlockFileOldBytesSource& operator=(const BlockFileOldBytesSource&) = delete;
};

// While one lives, OpenBlockFile with Read opens the file that the function
// names for each requested name instead (a reader of a project whose save
// was cut short reads the old files the save kept). One at a time.
class BlockFileReadRedirect {
public:
    explicit BlockFileReadRedirect(std::function<std::string(const std::string&)> redirect);
    ~BlockFileReadRedirect();
    BlockFileReadRedirect(const BlockFileReadRedirect&) = delete;
    BlockFileReadRedirect& operator=(const BlockFileReadRedirect&) = delete;
};

// Gives the block file a new name on disk (closed, renamed, reopened). An
// existing file of the new name is never replaced. False after "Error while
// renaming %s in %s !" with the file open under its old name.
[[nodiscard]] bool RenameBlockFile(BlockFile* file, const char* newName);

} // namespace twr
