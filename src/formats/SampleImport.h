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
// virtual project loader reads. The global progress bar advances per block.
[[nodiscard]] Project* ImportSample(const char* path);

} // namespace twr
