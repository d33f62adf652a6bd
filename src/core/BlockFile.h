#pragma once

#include "core/SampleInfo.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace twr {

// The block files of HD tracks: one file per track (samples) or per level-1
// graphic child (graphic values), holding the track's samples back to back,
// so that block b is the byte region firstSample * width .. endSample * width.
// Failures show a message naming the file and return null / false; the block
// records are never touched here. User-interface thread only.

// Create makes a new, empty working file in the work area beside name (name
// itself is never touched); Read opens the existing regular file name, never
// through a symbolic link, for reading only. The record comes from MyAlloc.
[[nodiscard]] BlockFile* OpenBlockFile(const char* name, BlockFileOpen open);
// Makes the file writable: a file opened for reading (a project's own block
// file) is first copied into a new working file (a reflink where the file
// system has them, else the kernel's copy), which takes its place; the
// project's file is never written. True when it is writable; false after one
// message ("Project is read-only" when the project's directory cannot be
// written, else the reason), with the file as it was. Writes and resizes call
// it themselves.
[[nodiscard]] bool MakeBlockFileWritable(BlockFile* file);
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
