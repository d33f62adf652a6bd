/*
 * Exports a project through libsndfile as WAV, AIFF, FLAC, Ogg Vorbis, Opus or MP3, and gives a
 * save dialog its file types and format helpers. ExportSample hands WAV at the project's own depth
 * to ExportWave. Otherwise it checks the project and the encoder, builds the SF_INFO from
 * ExportRate and FileFormat, and opens the temporary path of an AtomicFile. FrameWriter then
 * streams every frame into it: it reads all tracks piece by piece, mixes them to stereo when the
 * file has fewer channels, resamples when the rate differs and interleaves for libsndfile. The
 * AtomicFile is committed only after the sound file closed without error.
 */
#include "formats/SampleExport.h"

#include "core/AtomicFile.h"
#include "core/MinList.h"
#include "core/PlaybackMix.h"
#include "core/Sample16.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackReader.h"
#include "formats/StreamResampler.h"
#include "formats/WaveExport.h"
#include "project/Project.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace twr {

namespace {

// Frames read from each track per pass; a project of 40000 frames goes out as 16384, 16384 and
// 7232.
constexpr std::size_t kFramesPerPiece = 16384;
constexpr char kSoftwareText[] = "made by Tonewright";
// Rates an MP3 file may have, in ascending order, which ExportRate relies on.
constexpr std::array kMpegRates{8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::int32_t kOpusRate = 48000;
// libsndfile writes Opus files of more channels in the surround layouts,
// whose last channel is the low-frequency one: the encoder keeps little
// of that track but its bass.
constexpr std::int32_t kOpusFullChannels = 5;

// Deleter, so that a file opened with sf_open is closed on every early return.
struct SndfileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileClose>;

struct Extension {
    std::string_view text;
    ExportContainer container;
};
// Matched against the whole lowercased extension after the last dot, so ".aif" and ".aiff" both
// mean AIFF.
constexpr std::array kExtensions{
    Extension{".wav", ExportContainer::Wave},  Extension{".aif", ExportContainer::Aiff},
    Extension{".aiff", ExportContainer::Aiff}, Extension{".flac", ExportContainer::Flac},
    Extension{".ogg", ExportContainer::Ogg},   Extension{".opus", ExportContainer::Opus},
    Extension{".mp3", ExportContainer::Mp3},
};

// WAV and AIFF have one entry per depth; every other container has one entry, with the depth
// DefaultExportFormat gives it.
constexpr std::array kFileTypes{
    ExportFileType{"Wave files (*.wav)", "wav", {ExportContainer::Wave, ExportDepth::Project}},
    ExportFileType{"WAV 16-bit (*.wav)", "wav", {ExportContainer::Wave, ExportDepth::Pcm16}},
    ExportFileType{"WAV 24-bit (*.wav)", "wav", {ExportContainer::Wave, ExportDepth::Pcm24}},
    ExportFileType{"WAV 32-bit float (*.wav)", "wav", {ExportContainer::Wave, ExportDepth::Float32}},
    ExportFileType{"AIFF 16-bit (*.aif *.aiff)", "aif", {ExportContainer::Aiff, ExportDepth::Pcm16}},
    ExportFileType{"AIFF 24-bit (*.aif *.aiff)", "aif", {ExportContainer::Aiff, ExportDepth::Pcm24}},
    ExportFileType{"AIFF 32-bit float (*.aif *.aiff)", "aif", {ExportContainer::Aiff, ExportDepth::Float32}},
    ExportFileType{"FLAC (*.flac)", "flac", {ExportContainer::Flac, ExportDepth::Pcm16}},
    ExportFileType{"Ogg Vorbis (*.ogg)", "ogg", {ExportContainer::Ogg, ExportDepth::Float32}},
    ExportFileType{"Opus (*.opus)", "opus", {ExportContainer::Opus, ExportDepth::Float32}},
    ExportFileType{"MP3 (*.mp3)", "mp3", {ExportContainer::Mp3, ExportDepth::Float32}},
};

bool IsLossy(ExportContainer container)
{
    return container == ExportContainer::Ogg || container == ExportContainer::Opus || container == ExportContainer::Mp3;
}

// Ogg Vorbis and Opus share the Ogg container; the codec comes from the subformat that FileFormat
// adds.
int MajorFormat(ExportContainer container)
{
    switch (container) {
    case ExportContainer::Wave:
        return SF_FORMAT_WAV;
    case ExportContainer::Aiff:
        return SF_FORMAT_AIFF;
    case ExportContainer::Flac:
        return SF_FORMAT_FLAC;
    case ExportContainer::Ogg:
    case ExportContainer::Opus:
        return SF_FORMAT_OGG;
    case ExportContainer::Mp3:
        return SF_FORMAT_MPEG;
    }
    return 0;
}

// The libsndfile format of the file; bits are the project's.
int FileFormat(const ExportFormat& format, std::int32_t bits)
{
    // 16-bit PCM is the default subformat: WAV and AIFF keep it for Pcm16 and Project depth, while
    // FLAC ignores the depth and takes 8-bit for projects of at most 8 bits and 16-bit otherwise.
    int sub = SF_FORMAT_PCM_16;
    switch (format.container) {
    case ExportContainer::Wave:
    case ExportContainer::Aiff:
        if (format.depth == ExportDepth::Pcm24)
            sub = SF_FORMAT_PCM_24;
        else if (format.depth == ExportDepth::Float32)
            sub = SF_FORMAT_FLOAT;
        break;
    case ExportContainer::Flac:
        sub = bits <= 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16;
        break;
    case ExportContainer::Ogg:
        sub = SF_FORMAT_VORBIS;
        break;
    case ExportContainer::Opus:
        sub = SF_FORMAT_OPUS;
        break;
    case ExportContainer::Mp3:
        sub = SF_FORMAT_MPEG_LAYER_III;
        break;
    }
    return MajorFormat(format.container) | sub;
}

// Returns false so that callers can return its result directly.
bool ShowUnavailable(ExportContainer container)
{
    ShowMessageF("%s files cannot be written: the sound file library of this system has no encoder for them",
                 ContainerName(container));
    return false;
}

// How the samples go into the file.
enum class SampleForm { Integer, Float };
// Which channels the file gets: the tracks, or their stereo mix.
enum class ChannelLayout { Tracks, PlaybackStereo };

// Writes a project's frames into an open sound file: exact 16-bit values
// for integer files, floats (x / 32768, exact as well) for float files and
// the encoders, through the resampler when the file's rate differs.
// libsndfile would store 16-bit values unscaled in a float file.
class FrameWriter {
public:
    // m_channels is the file's channel count: 2 for the stereo mix, otherwise one per track. A
    // resampler exists only when the file rate differs, e.g. a 44100 Hz project exported as Opus
    // at 48000 Hz.
    FrameWriter(Project* project, SNDFILE* file, SampleForm form, ChannelLayout layout, std::int32_t fileRate)
        : m_project(project),
          m_file(file),
          m_floats(form == SampleForm::Float),
          m_mixed(layout == ChannelLayout::PlaybackStereo)
    {
        m_channels = m_mixed ? 2 : project->trackCount;
        if (fileRate != project->sampleRate)
            m_resampler = std::make_unique<StreamResampler>(project->sampleRate, fileRate, m_channels);
    }

    // False with the reason in Error().
    bool Run()
    {
        // A resampler that failed to set up stops the run before any track is read.
        if (m_resampler && !m_resampler->Ok())
            return Fail(m_resampler->Error());
        std::vector<std::unique_ptr<TrackReader>> readers;
        std::vector<SampleInfo*> tracks;
        for (SampleInfo* track : Nodes<SampleInfo>(m_project->tracks)) {
            readers.push_back(std::make_unique<TrackReader>(track));
            tracks.push_back(track);
            if (!readers.back()->Ok())
                return Fail("cannot read the samples");
        }
        const std::size_t piece = kFramesPerPiece;
        // One buffer of kFramesPerPiece samples per track is reused each pass; the mix buffers
        // stay empty unless the layout is the stereo mix.
        std::vector<std::vector<std::int16_t>> samples(tracks.size(), std::vector<std::int16_t>(piece));
        std::vector<std::int32_t> sums(m_mixed ? piece : 0);
        std::array<std::vector<std::int16_t>, 2> mix{std::vector<std::int16_t>(m_mixed ? piece : 0),
                                                     std::vector<std::int16_t>(m_mixed ? piece : 0)};
        std::int64_t left = m_project->length;
        while (left > 0) {
            const auto count = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(piece)));
            for (std::size_t t = 0; t < tracks.size(); ++t) {
                // Each pass reads the same count from every track, so their frames stay aligned.
                if (!ReadSamples16(*readers[t], *tracks[t], std::span<std::int16_t>(samples[t].data(), count)))
                    return Fail("cannot read the samples");
            }
            std::vector<std::span<const std::int16_t>> channels;
            if (m_mixed) {
                // Example: an MP3 of a 4-track project gets 2 channels, so the four track buffers
                // are mixed into mix[0] and mix[1], and only those two are written.
                MixTracksToStereo(samples, count, sums, mix[0], mix[1]);
                for (const auto& side : mix)
                    channels.emplace_back(side.data(), count);
            }
            else {
                for (const auto& track : samples)
                    channels.emplace_back(track.data(), count);
            }
            if (!Write(channels, count))
                return false;
            left -= static_cast<std::int64_t>(count);
        }
        // After the last piece, an empty Process call collects whatever the resampler still
        // returns.
        if (m_resampler)
            return WriteFloats(m_resampler->Process({}));
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& reason)
    {
        m_error = reason;
        return false;
    }

    bool Write(const std::vector<std::span<const std::int16_t>>& channels, std::size_t count)
    {
        const std::size_t n = channels.size();
        if (!m_floats) {
            // Interleaving puts sample i of channel c at i * n + c, so with 2 channels the buffer
            // reads L0 R0 L1 R1.
            m_shorts.resize(count * n);
            for (std::size_t c = 0; c < n; ++c)
                for (std::size_t i = 0; i < count; ++i)
                    m_shorts[i * n + c] = channels[c][i];
            const auto frames = static_cast<sf_count_t>(count);
            // A short write counts as a failure, reported with libsndfile's error text.
            if (sf_writef_short(m_file, m_shorts.data(), frames) != frames)
                return Fail(sf_strerror(m_file));
            return true;
        }
        m_frames.resize(count * n);
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
        for (std::size_t c = 0; c < n; ++c)
            for (std::size_t i = 0; i < count; ++i)
                m_frames[i * n + c] = static_cast<float>(channels[c][i]) / 32768.0F;
        if (m_resampler)
            return WriteFloats(m_resampler->Process(m_frames));
        return WriteFloats(m_frames);
    }

    bool WriteFloats(std::span<const float> frames)
    {
        if (m_resampler && m_resampler->Error())
            return Fail(m_resampler->Error());
        // frames holds interleaved floats, so its frame count is the size divided by the channel
        // count; an empty resampler output writes nothing.
        const auto count = static_cast<sf_count_t>(frames.size() / static_cast<std::size_t>(m_channels));
        if (count > 0 && sf_writef_float(m_file, frames.data(), count) != count)
            return Fail(sf_strerror(m_file));
        return true;
    }

    Project* m_project;
    SNDFILE* m_file;
    bool m_floats;
    bool m_mixed;
    std::int32_t m_channels = 1;
    std::unique_ptr<StreamResampler> m_resampler;
    std::vector<std::int16_t> m_shorts;
    std::vector<float> m_frames;
    std::string m_error;
};

} // namespace

// Gives the same format as each container's first entry in kFileTypes.
ExportFormat DefaultExportFormat(ExportContainer container)
{
    switch (container) {
    case ExportContainer::Wave:
        return {container, ExportDepth::Project};
    case ExportContainer::Aiff:
    case ExportContainer::Flac:
        return {container, ExportDepth::Pcm16};
    default:
        return {container, ExportDepth::Float32};
    }
}

std::optional<ExportContainer> ContainerForPath(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory name: "a.b/song" has no extension and
    // gives nullopt.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    std::string extension(path.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Extension& e : kExtensions) {
        if (e.text == extension)
            return e.container;
    }
    return std::nullopt;
}

bool HasDepthChoice(ExportContainer container)
{
    return container == ExportContainer::Wave || container == ExportContainer::Aiff;
}

bool HasQuality(ExportContainer container)
{
    return container == ExportContainer::Flac || IsLossy(container);
}

const char* ContainerName(ExportContainer container)
{
    switch (container) {
    case ExportContainer::Wave:
        return "WAV";
    case ExportContainer::Aiff:
        return "AIFF";
    case ExportContainer::Flac:
        return "FLAC";
    case ExportContainer::Ogg:
        return "Ogg Vorbis";
    case ExportContainer::Opus:
        return "Opus";
    case ExportContainer::Mp3:
        return "MP3";
    }
    return "";
}

bool ContainerAvailable(ExportContainer container)
{
    SF_INFO info{};
    // Probes a 2-channel file at 44100 Hz, or at the rate ExportRate gives the container, with
    // 16-bit PCM where the depth matters.
    info.samplerate = ExportRate(container, 44100);
    info.channels = 2;
    info.format = FileFormat({container, ExportDepth::Pcm16}, 16);
    return sf_format_check(&info) != 0;
}

std::int32_t ExportRate(ExportContainer container, std::int32_t rate)
{
    if (container == ExportContainer::Opus)
        return kOpusRate;
    // MP3 takes the smallest allowed rate at or above the project's: 30000 becomes 32000, 44100
    // stays, and 96000 falls back to 48000.
    if (container == ExportContainer::Mp3) {
        for (std::int32_t allowed : kMpegRates) {
            if (allowed >= rate)
                return allowed;
        }
        return kMpegRates.back();
    }
    return rate;
}

bool ExportSample(Project* project, const char* path, const ExportFormat& format)
{
    // WAV at the project's own depth is written by ExportWave, before any of the checks below.
    if (format.container == ExportContainer::Wave && format.depth == ExportDepth::Project)
        return ExportWave(project, path);
    if (!RequirePhysical(project))
        return false;
    const SampleInfo* first = GetTrack(project, 0);
    if (!first || project->trackCount < 1) {
        ShowMessage("The project has no tracks: nothing to export");
        return false;
    }
    if (project->sampleRate <= 0) {
        ShowMessageF("Invalid sample rate %d: the project is not exported\n", project->sampleRate);
        return false;
    }
    // libsndfile writes the FLAC and MP3 headers with the first samples: an
    // empty project would leave a file no program reads.
    if (project->length <= 0) {
        ShowMessage("The project is empty: there are no samples to export");
        return false;
    }
    if (!ContainerAvailable(format.container))
        return ShowUnavailable(format.container);
    // With 6 tracks and kOpusFullChannels at 5, the export is refused rather than keeping only the
    // bass of track 6.
    if (format.container == ExportContainer::Opus && project->trackCount > kOpusFullChannels) {
        ShowMessageF("Opus files of %d channels keep only the bass of their last channel (track %d): "
                     "export this project as FLAC or Ogg Vorbis, or with at most %d tracks",
                     project->trackCount, project->trackCount, kOpusFullChannels);
        return false;
    }
    const bool lossy = IsLossy(format.container);
    // MP3 holds at most 2 channels, so a project with more tracks is mixed to stereo below; every
    // other container gets one channel per track.
    const std::int32_t channels =
        format.container == ExportContainer::Mp3 ? std::min(project->trackCount, 2) : project->trackCount;
    SF_INFO info{};
    info.samplerate = ExportRate(format.container, project->sampleRate);
    info.channels = channels;
    info.format = FileFormat(format, first->bits);
    // The channel count and rate are checked here too, so a container's limits stop the export
    // before any file is opened.
    if (!sf_format_check(&info)) {
        ShowMessageF("%s files cannot hold %d channels at %d Hz: the project is not exported",
                     ContainerName(format.container), channels, info.samplerate);
        return false;
    }
    AtomicFile out(path);
    if (!out.Ok())
        return ShowWriteFailure(path, out.ErrorText());
    std::string failure;
    {
        // libsndfile writes to the AtomicFile's temporary path; the file at path changes only at
        // Commit.
        SndfilePtr file(sf_open(out.TemporaryPath().c_str(), SFM_WRITE, &info));
        if (!file)
            return ShowWriteFailure(path, sf_strerror(nullptr));
        (void)sf_set_string(file.get(), SF_STR_SOFTWARE, kSoftwareText);
        if (HasQuality(format.container)) {
            // FLAC takes the value as its compression level; the encoders
            // compress the more, the lower the quality asked for.
            const double quality = std::clamp(format.quality, 0.0, 1.0);
            // Example: quality 0.8 sets FLAC to level 0.8, but Ogg, Opus and MP3 to level 0.2;
            // values outside 0 to 1 are clamped first.
            double level = format.container == ExportContainer::Flac ? quality : 1.0 - quality;
            (void)sf_command(file.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        }
        // The encoders always get floats; WAV and AIFF get them only at Float32 depth.
        const SampleForm form = lossy || format.depth == ExportDepth::Float32 ? SampleForm::Float : SampleForm::Integer;
        const ChannelLayout layout =
            channels < project->trackCount ? ChannelLayout::PlaybackStereo : ChannelLayout::Tracks;
        FrameWriter writer(project, file.get(), form, layout, info.samplerate);
        // After a successful run, sf_close(file.release()) closes the file outside the deleter, so
        // it is closed only once and a failed close counts as a failed export.
        if (!writer.Run())
            failure = writer.Error();
        else if (sf_close(file.release()) != 0)
            failure = "the file could not be completed";
    }
    // The block above has closed the sound file by this point, so Commit never runs while
    // libsndfile still holds the temporary file.
    if (!failure.empty())
        return ShowWriteFailure(path, failure);
    if (!out.Commit())
        return ShowWriteFailure(path, out.ErrorText());
    return true;
}

std::span<const ExportFileType> ExportFileTypes()
{
    return kFileTypes;
}

} // namespace twr
