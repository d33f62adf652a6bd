#pragma once

#include "formats/SampleSource.h"

#include <memory>

namespace twr {

struct Project;
struct ProjectParams;

// Result of reading a file through libsndfile.
enum class SndfileResult {
    Imported,    // project created (or source opened)
    NotReadable, // libsndfile does not know the file (no message shown)
    Failed,      // known but not importable (message shown, nothing created)
};

// Opens a file that libsndfile reads as a source of 8-bit (8-bit PCM files)
// or 16-bit samples (everything else, rounded). The source refuses, with
// the read-error message, to decode far more samples than any real recording
// of the file's size holds; a file of more frames than 32-bit sample
// positions count delivers its beginning after "Sample file too long". Null
// with result set otherwise.
std::unique_ptr<SampleSource> OpenSndfileSource(const char* path, SndfileResult& result);

// Imports a file that libsndfile reads. base gives the name, directory and
// storage of the project; length, bits, tracks and rate come from the file.
// *result receives the new project for Imported.
SndfileResult ImportWithSndfile(const char* path, const ProjectParams& base, Project** result);

} // namespace twr
