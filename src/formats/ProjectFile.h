#pragma once

#include "formats/HdProjectFile.h"

#include <string>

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
// project's modified flag is cleared, and when path is the project's own file
// it counts as loaded from it (loadedFromFile set, loadErrors cleared: the
// file now holds what the project holds). other says what an HD save does
// about another spelling of the name (OtherSpellingOf). False after a
// message (the project stays modified).
[[nodiscard]] bool SaveProjectFile(Project* project, const char* path, OtherSpelling other = OtherSpelling::Refuse);

// The file a project is saved to: its directory joined with its name.
std::string ProjectFilePath(const Project* project);

// True when both paths name the same existing file (links and "." resolved).
bool SameFile(const char* a, const char* b);

// What the user must be asked before the project is saved at path.
enum class SaveQuestion {
    None,
    ReplaceOther, // path exists but is not the file the project was loaded from or saved to
    OverDamaged,  // path is the project's own file, which loaded with errors: the save loses what was not read
};
SaveQuestion SaveQuestionFor(const Project* project, const char* path);

// The open project (physical or virtual) whose file is path; null when none.
Project* FindOpenProjectFile(const char* path);

// Opens a file as the program's open commands would: RAM, HD and virtual
// project files with their loaders, anything else through the sample
// import. Null after the messages when nothing could be loaded.
[[nodiscard]] Project* OpenProjectFile(const char* path);

} // namespace twr
