#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace twr {

struct Project;

// Export of a physical project's samples into the sample file formats other
// programs exchange, written through libsndfile. The plain WAV export
// (WaveExport.h) stays the default; the other formats take 1 to 8 tracks as
// channels where the format can hold them.

enum class ExportContainer { Wave, Aiff, Flac, Ogg, Opus, Mp3 };

// The sample format inside WAV and AIFF files. Project: the plain WAV export
// of 8 or 16 bits as the project holds them (WAV only).
enum class ExportDepth { Project, Pcm16, Pcm24, Float32 };

inline constexpr double kDefaultExportQuality = 0.7;

struct ExportFormat {
    ExportContainer container = ExportContainer::Wave;
    ExportDepth depth = ExportDepth::Project;
    // 0.0 ... 1.0: the encoding quality of Ogg Vorbis, Opus and MP3, the
    // compression level of FLAC; unused elsewhere.
    double quality = kDefaultExportQuality;
};

// What a container is written as unless told otherwise: WAV as the plain
// WAV export, AIFF and FLAC with 16 bits, quality 0.7.
ExportFormat DefaultExportFormat(ExportContainer container);

// The container an output path's extension (any case) names: .wav, .aif,
// .aiff, .flac, .ogg, .opus, .mp3.
std::optional<ExportContainer> ContainerForPath(std::string_view path);

// True for the containers whose files carry a depth choice (WAV, AIFF) and
// those with a quality or compression setting (FLAC, Ogg, Opus, MP3).
bool HasDepthChoice(ExportContainer container);
bool HasQuality(ExportContainer container);

// The name users know the format by ("FLAC", "Ogg Vorbis", ...).
const char* ContainerName(ExportContainer container);

// True when this system's libsndfile can write the container (it needs its
// encoder libraries, such as LAME for MP3).
bool ContainerAvailable(ExportContainer container);

// The sample rate a project of `rate` Hz is written at: Opus files always
// at 48000 Hz, MP3 files at the nearest rate MPEG audio has (the next one
// up, 48000 Hz at most), the others at the project's own rate.
std::int32_t ExportRate(ExportContainer container, std::int32_t rate);

// Writes the project in the format, atomically (a failure leaves an
// existing file untouched and writes nothing new). Lossless formats hold the
// samples exactly (8-bit projects in FLAC as 8 bits, otherwise 16 bits;
// WAV and AIFF at their depth); MP3 mixes projects of more than two tracks
// to stereo as playback does; a rate the format cannot hold is resampled.
// False after a message when the project cannot be written in the format.
[[nodiscard]] bool ExportSample(Project* project, const char* path, const ExportFormat& format);

// One entry of the export dialog's file-type list.
struct ExportFileType {
    const char* filter; // "FLAC (*.flac)"
    const char* suffix; // added to a name typed without extension
    ExportFormat format;
};
// The list in the order the dialog offers it; the first is the plain WAV
// export.
std::span<const ExportFileType> ExportFileTypes();

} // namespace twr
