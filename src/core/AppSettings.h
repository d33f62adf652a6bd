#pragma once

#include <cstdint>

namespace twr {

// The program's settings, one global record alive for the whole run. Dialogs
// and commands read and write gSettings directly; ReadSettings fills it at
// start-up and WriteSettings stores the persistent fields that differ from
// gSettingsSnapshot at exit (Settings.h). User-interface thread only.
//
// Fields backed by an integer key of TWR4.INI hold 0..65535 after reading
// (the 16 bits of the file's value); they are written back as those 16 bits
// taken as a signed number. The INI section and key of each field stand in
// its comment; fields without a key are not persistent.

inline constexpr int kSettingsTextSize = 130; // bytes of each text field, terminating zero included

struct AppSettings {
    std::int32_t fadeStartFactor;      // Factors/FadeStartFaktor: fade start level, per cent
    std::int32_t fadeEndFactor;        // Factors/FadeEndFaktor: fade end level, per cent
    std::int32_t mixStartFactor;       // Factors/MixStartFaktor
    std::int32_t mixEndFactor;         // Factors/MixEndFaktor
    std::int32_t normalizeFactor;      // Factors/NormFaktor: normalize target, per cent
    double resampleFactor;             // Factors/ResaFaktor (text "%lf")
    std::int32_t resampleAlgorithm;    // Factors/ResaAlgorithmus: resampling / time-stretching algorithm
    std::int32_t resampleDelta;        // Factors/ResaDelta: fade range of time-stretching
    std::int32_t reverbAmount;         // Factors/HallAnteil: per cent
    std::int32_t reverbDecay;          // Factors/HallDecay: room / decay, per cent
    std::int32_t reverbRoom;           // Factors/HallRaum: early reflections, ms
    std::int32_t echoDelay;            // Factors/EchoDelay: ms
    std::int32_t echoDecay;            // Factors/EchoDecay: per cent
    std::int32_t ramBuffer;            // Factors/RamBuffer: playback buffer of RAM projects, samples (4096..65536)
    std::int32_t hdBuffer;             // Factors/TestBuffer: playback buffer of HD projects (4096..262144)
    std::int32_t vipBuffer;            // Factors/StudioBuffer: playback buffer of virtual projects (4096..262144)
    std::int32_t recordBuffer;         // Factors/RecordBuffer: HD recording buffer (4096..262144)
    std::int32_t bufferNumber;         // Factors/BufferNumber: playback buffers to use (2..9)
    std::int32_t allocatedBufferCount; // playback buffers actually allocated
    std::int32_t virtualTrackCount;    // Factors/Spurenzahl: last track-count choice for a new virtual project
    char importDirectory[kSettingsTextSize];    // Paths/ImportDirectory: start of import / export dialogs
    char hdDirectory[kSettingsTextSize];        // Paths/HDDirectory: HD projects and their block files
    char ramDirectory[kSettingsTextSize];       // Paths/RamDirectory: RAM project files
    char vipDirectory[kSettingsTextSize];       // Paths/VipDirectory: virtual project files
    char rangeListDirectory[kSettingsTextSize]; // Paths/RangeListDirectory
    char spareText[kSettingsTextSize];
    char fileNameBuffer[kSettingsTextSize];    // file name of the file dialogs
    char recordProjectName[kSettingsTextSize]; // Paths/RecordProjectName: default name of a recording
    char midiProjectName[kSettingsTextSize];   // Paths/MidiProjectName: default media file name
    char midiDirectoryName[kSettingsTextSize]; // Paths/MidiDirectoryName: media directory
    std::int32_t smpteFrameRate;               // frames per second of the SMPTE time unit
    std::int32_t gridStyle;                    // pen style of the grid
    std::int32_t foregroundColour;             // Colors/ForeGround: waveform colour, 0x00BBGGRR
    std::int32_t backgroundColour;             // Colors/BackGround: waveform background, 0x00BBGGRR
    std::int32_t gridColour;                   // Colors/Grid, 0x00BBGGRR
    std::int32_t objectDrawMode1;              // Special/ObjectDef1: flag bits
    std::int32_t objectDrawMode2;              // Special/ObjectDef2: flag bits
    std::int32_t lowPassFrequency;             // Factors/LowPassCenter: Hz
    std::int32_t bandPassFrequency;            // Factors/BandPassCenter: Hz
    std::int32_t bandPassWidth;                // Factors/BandPassWidth: Hz
    std::int32_t highPassFrequency;            // Factors/HighPassCenter: Hz
    std::int32_t filterSelection;              // Factors/PassSelect: active filters
    std::uint16_t record8Bit;                  // Record/8Bit: record 8 instead of 16 bits
    std::uint16_t recordToHd;                  // Record/HD: record into an HD project
    std::uint16_t recordRateIndex; // Record/Samplingrate: 0..5 = 48000, 44100, 32000, 22050, 16000, 11025 Hz
    std::uint16_t recordRateHz;    // record rate in Hz
    std::uint16_t recordMono;      // Record/Mono: record mono
    std::int32_t recordDevice;     // Special/RecordDevice: wave input device number
    std::int32_t playDevice;       // Special/PlayDevice: wave output device number
    std::int32_t
        optionFlags;         // Factors/Flags: kOptionAutoscroll | kOptionQuickAutoscroll | kOptionGraphicWhileRecording
    std::int32_t undoFlags;  // Factors/UndoFlags: kUndoVirtual | kUndoRam | kUndoHd
    std::int32_t undoLevels; // Factors/UndoLevels: undo depth of virtual projects
    std::int32_t undoSteps;  // Factors/UndoSteps: states kept for Undo of RAM and HD projects (1: one exchange)
    std::int32_t undoMemory; // Factors/UndoMemory: MB of RAM samples the undo history of RAM projects may hold
    std::int32_t midiInDevice;    // Special/MidiInDevice
    std::int32_t midiOutDevice;   // Special/MidiOutDevice
    std::int32_t mediaLinkState;  // media link and MIDI sample dump state
    std::int32_t crossFadeLength; // Factors/CrossFadeLength: crossfade duration
    std::int32_t normalizeMode;   // Factors/NormMode: kNormalizePeak or kNormalizeLoudness
    std::int32_t loudnessTarget;  // Factors/LoudnessTarget: loudness normalize target, tenths of LUFS
    std::int32_t truePeakCeiling; // Factors/TruePeakCeiling: loudness normalize ceiling, tenths of dBTP
    std::int32_t exportType;      // Factors/ExportType: file type last chosen for export (0: plain WAV)
    std::int32_t exportQuality;   // Factors/ExportQuality: export quality or FLAC compression, per cent
};

inline constexpr std::int32_t kOptionAutoscroll = 1 << 0;
inline constexpr std::int32_t kOptionQuickAutoscroll = 1 << 1;
inline constexpr std::int32_t kOptionGraphicWhileRecording = 1 << 3;
inline constexpr std::int32_t kNormalizePeak = 0;
inline constexpr std::int32_t kNormalizeLoudness = 1;
inline constexpr std::int32_t kUndoVirtual = 1 << 0;
inline constexpr std::int32_t kUndoRam = 1 << 1;
inline constexpr std::int32_t kUndoHd = 1 << 2;
// Largest UndoSteps and UndoMemory (MB) the settings accept.
inline constexpr std::int32_t kMaxUndoSteps = 1000;
inline constexpr std::int32_t kMaxUndoMemory = 1048576;

// The settings of this run, and their state when they were read.
extern AppSettings gSettings;
extern AppSettings gSettingsSnapshot;

} // namespace twr
