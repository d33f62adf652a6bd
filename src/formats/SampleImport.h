#pragma once

namespace twr {

struct Project;

// Turns a sample file into a new project: RIFF WAVE (PCM of any width, IEEE
// float, extensible, 1 to 8 channels), IFF 8SVX, raw MAES, whatever else
// libsndfile reads (AIFF, FLAC, Ogg Vorbis, CAF, ...), and HD project files
// (attached in the file's directory; ranges, cursors and settings read).
// A RAM project file is loaded as such. Samples wider than 16 bits become 16
// bits (rounded); 8-bit sources stay 8 bits; each channel becomes a track.
//
// The new project is on the physical project list and marked modified; a
// sample file's project is named after the file with the extension ".RAP" and
// lives in the RAM project directory. Returns null after the messages
// ("Not a Wave File!", "Modus nicht implementiert", read errors, ...) when
// nothing was created, and for virtual project files, which only the
// virtual project loader reads. A damaged or cut-off sample file is read past
// its damage (reported with its place) and the project gets loadErrors set.
// The global progress bar advances per block.
[[nodiscard]] Project* ImportSample(const char* path);

// What ImportSampleToHd or ImportSampleToRamFile did.
enum class HdImportResult {
    Written,    // the HD project at the target is complete
    Failed,     // after a message; nothing of the new project is left
    NotSample,  // a project file or a dump: load it with ImportSample instead
    LoadErrors, // the file is damaged or cut off (reported): nothing written
};

// Imports a sample file straight into a new HD project at target (a path
// ending in ".hdp"), piece by piece, so that the memory it takes does not
// depend on the file's length. The samples, tracks, bits and rate are the
// ones ImportSample would give, and so are the messages; an existing project
// of that name is replaced only when the new one is complete. A damaged or
// cut-off file (one that ImportSample marks with loadErrors) is written only
// with writeDamaged.
[[nodiscard]] HdImportResult ImportSampleToHd(const char* path, const char* target, bool writeDamaged = false);

// Imports a sample file of the built-in readers (WAV PCM up to 16 bits in one
// or two channels, IFF 8SVX, MAES) like ImportSample and writes the new
// project as a RAM project file at target while its samples are read, byte
// for byte what WriteRamProjectFile would write of it. Other files give
// NotSample without a message (ImportSample and WriteRamProjectFile take
// them). A damaged or cut-off file is written only with writeDamaged
// (LoadErrors otherwise, nothing written). After Written, imported (when not
// null) holds the project, on the physical project list as ImportSample
// leaves it; otherwise the project is gone.
[[nodiscard]] HdImportResult ImportSampleToRamFile(const char* path, const char* target, bool writeDamaged = false,
                                                   Project** imported = nullptr);

} // namespace twr
