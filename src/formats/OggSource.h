#pragma once

#include "formats/SampleSource.h"

#include <memory>

namespace twr {

// True when the file at path is an Ogg stream that begins with a Vorbis
// identification header.
bool IsOggVorbisFile(const char* path);

// The samples of an Ogg Vorbis file through libvorbisfile, which reads on
// past a hole in the stream (pages lost to damage): the samples that follow
// are put back in their place by the position of the next intact page, the
// lost ones become silence, and each damaged place is reported once with the
// sample where it begins. A file whose last page is missing or incomplete is
// reported as cut off. Either marks the source as damaged. Null when
// libvorbisfile cannot read the file (no message), and with refused set
// after "Modus nicht implementiert" for a stream it reads but the program
// cannot hold.
std::unique_ptr<SampleSource> OpenOggSource(const char* path, bool& refused);

} // namespace twr
