#pragma once

#include "formats/SampleSource.h"

#include <memory>

namespace twr {

// True when the file at path is a native FLAC stream: it begins with "fLaC",
// possibly behind an ID3v2 tag.
bool IsFlacFile(const char* path);

// The samples of a native FLAC file through libFLAC, which finds its way
// back into the stream after damage: a frame that cannot be decoded (lost
// sync, bad header or checksum) becomes silence of its length, so every
// sample that follows keeps its position, and each damaged place is
// reported once with the sample where it begins. A file that ends before
// the samples its header announces is reported as cut off. Either marks the
// source as damaged. Null when libFLAC cannot read the file (no message),
// and with refused set after "Modus nicht implementiert" for a stream it
// reads but the program cannot hold.
std::unique_ptr<SampleSource> OpenFlacSource(const char* path, bool& refused);

} // namespace twr
