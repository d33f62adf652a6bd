#pragma once

#include "core/SampleInfo.h"

#include <cstdint>
#include <span>

namespace twr {

// The block files of HD tracks: one file per track (samples) or per level-1
// graphic child (graphic values), holding the track's samples back to back,
// so that block b is the byte region firstSample * width .. endSample * width.
// Failures show a message naming the file and return null / false; the block
// records are never touched here. User-interface thread only.

// Opens name for reading and writing. Create empties an existing file;
// Attach keeps its contents; Read opens an existing regular file, not a
// symbolic link, for reading only. The record comes from MyAlloc.
[[nodiscard]] BlockFile* OpenBlockFile(const char* name, BlockFileOpen open);
// Reopens a file opened for reading (BlockFileOpen::Read) for writing; true
// when it is writable. Shows "Project is read-only" once otherwise. Writes and
// resizes call it themselves.
[[nodiscard]] bool MakeBlockFileWritable(BlockFile* file);
// Closes the file (it stays on disk) and frees the record; null is ignored.
void CloseBlockFile(BlockFile* file);
// Sets the file size in bytes (zero-filled when it grows).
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
// Gives the block file a new name on disk (closed, renamed, reopened). An
// existing file of the new name is never replaced. False after "Error while
// renaming %s in %s !" with the file open under its old name.
[[nodiscard]] bool RenameBlockFile(BlockFile* file, const char* newName);

} // namespace twr
