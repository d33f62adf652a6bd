/*
 * Turns a sample file into a new physical project, reading it piece by piece through a
 * SampleSource. OpenSndfileSource picks the reader: the FLAC or Ogg Vorbis source when the file is
 * of that kind and the source opens, otherwise libsndfile wrapped in SndfileSource, which converts
 * to 8- or 16-bit values and caps the samples decoded by file size. ImportWithSndfile creates an
 * empty project shaped after the source format, then loops: read a piece of interleaved frames,
 * grow every track by that many frames, and let one TrackAppender per channel copy its values into
 * the new room. The appenders keep their block and offset between pieces, so pieces must be
 * appended in order and only after the tracks have grown.
 */
#include "formats/SndfileImport.h"

#include "core/BlockEntry.h"
#include "core/MemoryLimits.h"
#include "core/MinList.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "formats/FileAccess.h"
#include "formats/FlacSource.h"
#include "formats/OggSource.h"
#include "formats/ProjectTail.h"
#include "project/Project.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace twr {

namespace {

// Upper bound of frames per piece; the import buffer holds this many frames times the channel
// count.
constexpr sf_count_t kFramesPerRead = 32768;
// With the 65536 added in OpenSndfileSource this caps the decoded samples: a 1000-byte file may
// yield at most 1000 * 1024 + 65536 = 1089536 samples, counted over all channels.
constexpr std::int64_t kMaxSamplesPerByte = 1024;

// Lets SndfilePtr close the libsndfile handle on every return path.
struct SndfileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileClose>;

// These subtypes are read through sf_readf_int as 32-bit integers; every other subtype, such as
// float or compressed ones, is read as floats.
bool IsIntegerPcm(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return true;
    default:
        return false;
    }
}

// Only these two give 8-bit tracks; all other subtypes become 16-bit tracks.
bool IsEightBit(int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8;
}

// Appends samples behind what a track already holds, walking its blocks.
class TrackAppender {
public:
    // The appender starts before the first block; the track must stay alive while it is used.
    explicit TrackAppender(SampleInfo* track) : m_track(track) {}

    // Writes count values, taking every stride-th one, as T at the end of what was written so far.
    // With stereo, stride 2 and values + 1 pick values[1], values[3], ... for the second track.
    template <class T>
    void Append(const std::int16_t* values, std::size_t count, std::size_t stride)
    {
        for (std::size_t i = 0; i < count; ++i) {
            // On the first call, or once a block holds size bytes, the next block of the track's
            // list is taken.
            if (!m_block || m_offset >= m_block->size) {
                m_block = static_cast<BlockEntry*>(m_block ? NextNode(m_block) : FirstNode(&m_track->blocks));
                m_offset = 0;
                // Once the blocks run out the remaining values are not written.
                if (!m_block)
                    return;
            }
            const auto value = static_cast<T>(values[i * stride]);
            std::memcpy(m_block->data + m_offset, &value, sizeof(T));
            m_offset += static_cast<std::int32_t>(sizeof(T));
        }
    }

private:
    SampleInfo* m_track;
    // Null until the first Append; afterwards the block being filled, with m_offset bytes of it
    // already written.
    BlockEntry* m_block = nullptr;
    std::int32_t m_offset = 0;
};

// Sets each track to newLength samples; project->length changes only when all succeed, while a
// failure partway leaves the earlier tracks at the new size.
bool GrowTracks(Project* project, std::int32_t newLength)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        if (!SetSampleSize(track, newLength))
            return false;
    project->length = newLength;
    return true;
}

// Delivers libsndfile's frames as track values, counting what it has read in m_done against the
// announced frames and against m_maxSamples.
class SndfileSource final : public SampleSource {
public:
    SndfileSource(SndfilePtr file, const SF_INFO& info, std::string path, std::int64_t maxSamples)
        : m_file(std::move(file)),
          m_path(std::move(path)),
          m_integer(IsIntegerPcm(info.format)),
          // MPEG files announce an estimate of their length.
          m_exactLength((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG),
          m_maxSamples(maxSamples)
    {
        // Every subtype that is not 8-bit PCM is delivered as 16-bit values.
        m_format.channels = info.channels;
        m_format.bits = IsEightBit(info.format) ? 8 : 16;
        m_format.sampleRate = info.samplerate;
        // Sample positions have 32 bits: a longer file keeps its beginning.
        m_format.frames = std::min<sf_count_t>(info.frames, INT32_MAX);
    }

    // Asks for the smaller of the room in out and the frames still announced: with 65536 values, 2
    // channels, 100000 frames announced and 90000 done, min(32768, 10000) = 10000 frames.
    std::int64_t Read(std::span<std::int16_t> out) override
    {
        const auto channels = static_cast<std::size_t>(m_format.channels);
        const sf_count_t frames =
            std::min<sf_count_t>(static_cast<sf_count_t>(out.size() / channels), m_format.frames - m_done);
        // At the announced end, or when out cannot hold one frame, returns 0 without calling the
        // decoder.
        if (frames <= 0)
            return 0;
        const std::size_t values = static_cast<std::size_t>(frames) * channels;
        if (m_integer)
            m_ints.resize(values);
        else
            m_floats.resize(values);
        const sf_count_t got = m_integer ? sf_readf_int(m_file.get(), m_ints.data(), frames)
                                         : sf_readf_float(m_file.get(), m_floats.data(), frames);
        // Only formats with an exact length report this, once per source; an MPEG file simply ends
        // when its decoder does.
        if (got <= 0) {
            // The decoder gave up before the announced end: the file is cut
            // off or damaged there.
            if (m_exactLength && !m_damaged) {
                ShowSampleFileCut(m_path.c_str(), m_done, m_format.frames);
                m_damaged = true;
            }
            return 0;
        }
        const std::int64_t newTotal = m_done + got;
        // The cap is checked on the running total including this piece, before anything is
        // converted; m_done is left as it was and -1 ends the import.
        if (newTotal * m_format.channels > m_maxSamples) {
            ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", m_path.c_str(),
                         static_cast<long>(newTotal * m_format.channels), static_cast<long>(m_maxSamples));
            return -1;
        }
        const std::size_t count = static_cast<std::size_t>(got) * channels;
        // An 8-bit sample sits in the top byte of the 32-bit value, so >> 24 gives -128..127
        // (0x7F000000 becomes 127); other integer PCM is rounded to 16 bits, floats are scaled and
        // clamped.
        if (m_format.bits == 8)
            for (std::size_t i = 0; i < count; ++i)
                out[i] = static_cast<std::int16_t>(m_ints[i] >> 24);
        else if (m_integer)
            for (std::size_t i = 0; i < count; ++i)
                out[i] = RoundTo16(m_ints[i]);
        else
            for (std::size_t i = 0; i < count; ++i)
                out[i] = FloatTo16(m_floats[i]);
        m_done = newTotal;
        return got;
    }

private:
    SndfilePtr m_file;
    std::string m_path;
    bool m_integer;
    // False for MPEG, whose announced length is an estimate, so ending early there is no damage.
    bool m_exactLength;
    std::int64_t m_maxSamples;
    // Frames delivered so far; never more than m_format.frames.
    std::int64_t m_done = 0;
    // Only one of the two buffers is used by a source, chosen by m_integer.
    std::vector<std::int32_t> m_ints;
    std::vector<float> m_floats;
};

} // namespace

// result starts as NotReadable, so every early null return without a message reports that the file
// is not known.
std::unique_ptr<SampleSource> OpenSndfileSource(const char* path, SndfileResult& result)
{
    result = SndfileResult::NotReadable;
    // libsndfile stops at the first damage in a FLAC file; libFLAC reads on.
    if (IsFlacFile(path)) {
        bool refused = false;
        // A null source that was not refused falls through to the next reader, down to libsndfile.
        if (std::unique_ptr<SampleSource> flac = OpenFlacSource(path, refused)) {
            result = SndfileResult::Imported;
            return flac;
        }
        if (refused) {
            result = SndfileResult::Failed;
            return nullptr;
        }
    }
    // Nor does it read past a hole in an Ogg Vorbis stream; libvorbisfile does.
    if (IsOggVorbisFile(path)) {
        bool refused = false;
        if (std::unique_ptr<SampleSource> ogg = OpenOggSource(path, refused)) {
            result = SndfileResult::Imported;
            return ogg;
        }
        if (refused) {
            result = SndfileResult::Failed;
            return nullptr;
        }
    }
    SF_INFO info{};
    // The descriptor of a regular file only: libsndfile would wait on a pipe.
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return nullptr;
    // With SF_TRUE libsndfile closes the descriptor when the handle is closed.
    SndfilePtr file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    // A file without a single frame is no sample file to import.
    if (!file || info.frames == 0)
        return nullptr;
    // A message is shown here, so the result becomes Failed instead of NotReadable.
    if (info.channels < 1 || info.channels > kMaxTracks || info.samplerate <= 0) {
        ShowMessage("Modus nicht implementiert");
        result = SndfileResult::Failed;
        return nullptr;
    }
    // Compressed formats can announce (and decode into) far more samples than
    // any real recording of the file's size; such a file is damaged.
    std::error_code sizeError;
    // If the size cannot be found it counts as 0, which leaves a cap of 65536 samples.
    const auto fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path, sizeError));
    const std::int64_t maxSamples = (sizeError ? 0 : fileSize) * kMaxSamplesPerByte + (1 << 16);
    // Such a file is still imported; SndfileSource keeps only its first INT32_MAX frames.
    if (info.frames > INT32_MAX)
        ShowSampleFileTooLong(path, info.frames);
    result = SndfileResult::Imported;
    return std::make_unique<SndfileSource>(std::move(file), info, path, maxSamples);
}

// The project is built from the source's format and filled piece by piece; *result stays null
// unless Imported is returned.
SndfileResult ImportWithSndfile(const char* path, const ProjectParams& base, Project** result)
{
    *result = nullptr;
    SndfileResult opened = SndfileResult::NotReadable;
    const std::unique_ptr<SampleSource> source = OpenSndfileSource(path, opened);
    if (!source)
        return opened;
    const SourceFormat& format = source->Format();
    // Length starts at 0 and grows with each piece; name, directory and storage come from base.
    ProjectParams params = base;
    params.length = 0;
    params.bits = format.bits;
    params.trackCount = format.channels;
    params.sampleRate = format.sampleRate;
    params.kind = ProjectKind::Physical;
    // A RAM project holds every sample: refused before anything is read
    // when the announced samples cannot fit.
    if (params.storage == kStorageRam &&
        !RequireSampleMemory(format.frames * format.channels * BytesPerSample(format.bits)))
        return SndfileResult::Failed;
    ProjectPtr project(CreateProject(params));
    if (!project)
        return SndfileResult::Failed;

    // One appender per track, in list order; channel c of each frame goes to appenders[c].
    std::vector<TrackAppender> appenders;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        appenders.emplace_back(track);

    const auto channels = static_cast<std::size_t>(format.channels);
    // Pieces of at most kFramesPerRead frames; short files need less.
    const sf_count_t piece = std::clamp<sf_count_t>(format.frames, 1024, kFramesPerRead);
    std::vector<std::int16_t> values(static_cast<std::size_t>(piece) * channels);
    // At least 1 and at most INT32_MAX, so the progress range is never empty or overflowing.
    const auto expected = static_cast<std::int32_t>(std::clamp<std::int64_t>(format.frames, 1, INT32_MAX));
    StartGlobalProgress(0, expected);
    for (;;) {
        const std::int64_t got = source->Read(values);
        // A negative count follows a message already shown; the tracks grow before appending so
        // the appenders find the new room behind the old length.
        if (got < 0 || (got > 0 && !GrowTracks(project.get(), project->length + static_cast<std::int32_t>(got)))) {
            EndProgress();
            return SndfileResult::Failed;
        }
        if (got == 0)
            break;
        // Channel c's values start at values[c] and repeat every channels entries.
        for (std::size_t c = 0; c < channels; ++c) {
            if (format.bits == 8)
                appenders[c].Append<std::int8_t>(values.data() + c, static_cast<std::size_t>(got), channels);
            else
                appenders[c].Append<std::int16_t>(values.data() + c, static_cast<std::size_t>(got), channels);
        }
        SetGlobalProgress(project->length);
    }
    EndProgress();
    // What the file lost is not in the project: it is not to be written
    // anywhere as if complete.
    if (source->Damaged())
        project->loadErrors = 1;
    *result = project.release();
    return SndfileResult::Imported;
}

} // namespace twr
