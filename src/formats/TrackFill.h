#pragma once

#include <cstddef>
#include <cstdint>

namespace twr {

class FileAccess;
struct Project;

// How sample bytes are stored in a file.
enum class SampleCoding {
    Signed8,    // signed bytes
    Unsigned8,  // unsigned bytes, 0x80 = silence
    Signed16LE, // signed 16-bit little-endian words
};

// Whether the channels of a file come frame by frame or track after track.
enum class ChannelLayout {
    Interleaved, // frame by frame: one sample of every track, then the next
    Sequential,  // all samples of the first track, then the second, ...
};

// Is told, on the filling thread, how far each track holds its samples
// while FillTracks runs, so that they can be passed on before the last one
// is read.
class FillListener {
public:
    virtual ~FillListener() = default;
    // The first bytes of the track with that index hold their samples now.
    virtual void Filled(std::size_t track, std::int64_t bytes) = 0;
};

// Fills every track of a RAM project from the file's current position: all
// of the project's samples (length x tracks) in the given coding and
// layout. The global progress bar advances one step per block. Reads stop
// at the first short read (after the read-error message); false then.
bool FillTracks(FileAccess& file, const char* path, Project* project, SampleCoding coding, ChannelLayout layout,
                FillListener* listener = nullptr);

} // namespace twr
