#pragma once

namespace twr {

// The program's open and save entry points for project files. Individual
// loaders and writers: RamProjectFile.h, HdProjectFile.h,
// VirtualProjectFile.h, SampleImport.h, WaveExport.h. User-interface thread
// only.

struct Project;

// Saves the project in the native format of its kind and storage: a virtual
// project as a VIP file, an HD project as an HDP file (its samples stay in
// its block files), a RAM project as a RAP file. The file is replaced
// atomically: a failed save leaves the previous file intact. On success the
// project's modified flag is cleared; false after a message (the project
// stays modified).
[[nodiscard]] bool SaveProjectFile(Project* project, const char* path);

// Opens a file as the program's open commands would: RAM, HD and virtual
// project files with their loaders, anything else through the sample
// import. Null after the messages when nothing could be loaded.
[[nodiscard]] Project* OpenProjectFile(const char* path);

}  // namespace twr
