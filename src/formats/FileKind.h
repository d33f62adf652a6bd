#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace twr {

class FileAccess;

// File kind codes of the detector. The values are stored in files and shown
// by twrtool, so they are fixed.
enum class FileKind : std::int32_t {
    Short = 0,            // first tag short, or an unknown tag behind "VORN"/"SAMP"
    Unknown = 2,          // not a known format
    Iff8svx = 6,          // IFF 8SVX, one channel
    Iff8svxStereo = 7,    // IFF 8SVX with a CHAN chunk: two channels
    MidiDump = 8,         // MIDI sample dump header (0xF0 0x7E)
    Stereo16 = 10,        // MAES mode 0 / WAV 16-bit stereo
    Mono16 = 11,          // MAES mode 1 / WAV 16-bit mono
    Stereo8Signed = 12,   // MAES mode 2
    Mono8Signed = 13,     // MAES mode 3
    Stereo8Unsigned = 16, // WAV 8-bit stereo
    Mono8Unsigned = 17,   // WAV 8-bit mono
    HdProject = 32,       // "VORN" "SAMH"
    RangeList = 33,       // "VORN" "RANG"
    VirtualProject = 34,  // "VORN" "PLAY"
    SampleDump = 35,      // "VORN" "SAMD"
    KeyTable = 36,        // "VORN" "KEYT"
    RamProject = 37,      // "VORN" "SAMR"
    SampleFile = 38,      // "VORN" "SAMP"
    OldVirtual = 39,      // "SAMP" "PLAY"
    Wave = 40,            // RIFF WAVE
};

inline constexpr std::int32_t KindCode(FileKind kind)
{
    return static_cast<std::int32_t>(kind);
}

// Header of a sample or native project file: seven signed 32-bit fields,
// 28 bytes little-endian in the files.
struct SampleHeader {
    std::int32_t format = 0; // file kind code
    std::int32_t bits = 8;
    std::int32_t bytesPerSample = 1; // of one channel
    std::int32_t channels = 1;
    std::int32_t length = 0;   // frames (WAV detection: data bytes)
    std::int32_t rate = 22050; // Hz
    std::int32_t reserved = 0;
};

inline constexpr int kSampleHeaderSize = 28;

// What the detector learns besides the kind; reset before every detection.
struct DetectedHeaders {
    SampleHeader sample;
    // IFF: one-shot and repeat sample counts of the voice header.
    std::uint32_t oneShot = 0;
    std::uint32_t repeat = 0;
    // The 17 bytes of a MIDI sample dump header after its first four.
    std::array<std::uint8_t, 17> dump{};
    // WAV: format tag (1 PCM, 3 IEEE float, 0xFFFE extensible), with the
    // sub-format of an extensible file in subFormat.
    std::uint16_t waveFormatTag = 0;
    std::uint16_t waveSubFormat = 0;
    std::int64_t dataStart = 0; // file position of the first sample byte
    // Native RAM / HD project files: false when the sample header was short.
    bool headerComplete = false;
    // The text of a failed WAV check when its messages are held back.
    std::string waveProblem;
    // WAV / RF64: bytes of sample data that the file holds (the header's
    // length field only has 32 bits).
    std::int64_t dataBytes = 0;
    // WAV / RF64: the data size the header gives, which a cut-off file does
    // not hold.
    std::int64_t declaredDataBytes = 0;
    // Set when the file is damaged in a way that no reader may be given it
    // (an IFF or RIFF file of absurdly many chunks, a FORM that breaks off,
    // an unknown type behind "VORN" or "SAMP"): the import shows this text
    // and refuses the file instead of trying libsndfile.
    std::string refusal;
};

// Whether the WAV check shows its failure texts at once or leaves them in
// DetectedHeaders::waveProblem (the importer shows them only when no other
// reader takes the file).
enum class WaveMessages { Show, Hold };

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// Looks at the opened file from its start and returns its kind, leaving the
// file just behind what was consumed: behind the SampleHeader for native RAM
// and HD project files, at the first sample byte for WAV and 8SVX, behind the
// 20-byte MAES header for MAES files. path is used in messages.
FileKind DetectFileKind(FileAccess& file, const char* path, DetectedHeaders& headers,
                        WaveMessages waveMessages = WaveMessages::Show);

// Decodes / encodes the 28-byte header.
SampleHeader DecodeSampleHeader(std::span<const std::uint8_t, kSampleHeaderSize> bytes);
void EncodeSampleHeader(const SampleHeader& header, std::span<std::uint8_t, kSampleHeaderSize> bytes);

} // namespace twr
