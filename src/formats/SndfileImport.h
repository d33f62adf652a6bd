#pragma once

namespace twr {

struct Project;
struct ProjectParams;

// Result of reading a file through libsndfile.
enum class SndfileResult {
    Imported,    // project created
    NotReadable, // libsndfile does not know the file (no message shown)
    Failed,      // known but not importable (message shown, nothing created)
};

// Imports a file that libsndfile reads. base gives the name, directory and
// storage of the project; length, bits, tracks and rate come from the file.
// *result receives the new project for Imported.
SndfileResult ImportWithSndfile(const char* path, const ProjectParams& base, Project** result);

} // namespace twr
