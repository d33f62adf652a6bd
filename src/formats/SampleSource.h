#pragma once

#include "formats/FileAccess.h"
#include "formats/TrackFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace twr {

// Tells that a file holds more frames than 32-bit sample positions count, so
// that only the first ones are read.
void ShowSampleFileTooLong(const char* path, std::int64_t frames);

// Tells that a file ends before the samples it announces: only read of
// expected samples per channel could be read.
void ShowSampleFileCut(const char* path, std::int64_t read, std::int64_t expected);

// A left-aligned 32-bit sample to 16 bits, rounded to nearest.
inline std::int16_t RoundTo16(std::int32_t value)
{
    const std::int64_t rounded = (static_cast<std::int64_t>(value) + 0x8000) >> 16;
    return static_cast<std::int16_t>(rounded > 32767 ? 32767 : rounded);
}

// A float sample (full scale at 1.0) to 16 bits, rounded to nearest; NaN
// becomes silence.
inline std::int16_t FloatTo16(float value)
{
    if (!(value == value))
        return 0;
    const double scaled = std::nearbyint(static_cast<double>(value) * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// The shape of the samples a source delivers.
struct SourceFormat {
    std::int32_t channels = 1;
    std::int32_t bits = 16;          // 8 or 16: the width of the project's tracks
    std::int32_t sampleRate = 22050; // Hz
    std::int64_t frames = 0;         // as announced; a source may end earlier
};

// The samples of a sample file, delivered piece by piece so that a file of
// any length passes through a fixed amount of memory: frame-interleaved, as
// the values of the project's tracks (-128..127 for 8-bit tracks).
class SampleSource {
public:
    virtual ~SampleSource() = default;
    SampleSource(const SampleSource&) = delete;
    SampleSource& operator=(const SampleSource&) = delete;
    const SourceFormat& Format() const { return m_format; }
    // Fills out with whole frames (out.size() / channels at most); returns
    // the frames delivered, 0 at the end, -1 after a message.
    virtual std::int64_t Read(std::span<std::int16_t> out) = 0;
    // True once the source reported damage it read past (undecodable parts
    // delivered as silence, a file that ends early): what it delivered is
    // not all the file was meant to hold.
    bool Damaged() const { return m_damaged; }

protected:
    SampleSource() = default;
    SourceFormat m_format;
    bool m_damaged = false;
};

// The samples of a file the built-in readers take, from the file's current
// position: format.frames frames in the given coding and layout (for the
// sequential layout each track's samples follow the previous track's).
class FileSampleSource final : public SampleSource {
public:
    FileSampleSource(FileAccess file, std::string path, const SourceFormat& format, SampleCoding coding,
                     ChannelLayout layout);
    std::int64_t Read(std::span<std::int16_t> out) override;

private:
    FileAccess m_file;
    std::string m_path;
    SampleCoding m_coding;
    ChannelLayout m_layout;
    std::int64_t m_start; // file position of the first sample
    std::int64_t m_done = 0;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace twr
