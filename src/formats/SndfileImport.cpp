#include "formats/SndfileImport.h"

#include "core/BlockEntry.h"
#include "core/MinList.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "formats/FileAccess.h"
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
#include <vector>

namespace twr {

namespace {

constexpr sf_count_t kFramesPerRead = 32768;
constexpr std::int64_t kMaxSamplesPerByte = 1024;

struct SndfileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileClose>;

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

bool IsEightBit(int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8;
}

// A left-aligned 32-bit sample to 16 bits, rounded to nearest.
std::int16_t RoundTo16(std::int32_t value)
{
    const std::int64_t rounded = (static_cast<std::int64_t>(value) + 0x8000) >> 16;
    return static_cast<std::int16_t>(std::min<std::int64_t>(rounded, 32767));
}

std::int16_t FloatTo16(float value)
{
    if (!(value == value)) // NaN
        return 0;
    const double scaled = std::nearbyint(static_cast<double>(value) * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Appends samples behind what a track already holds, walking its blocks.
class TrackAppender {
public:
    explicit TrackAppender(SampleInfo* track) : m_track(track) {}

    template <class T>
    void Append(const T* values, std::size_t count, std::size_t stride)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (!m_block || m_offset >= m_block->size) {
                m_block = static_cast<BlockEntry*>(m_block ? NextNode(m_block) : FirstNode(&m_track->blocks));
                m_offset = 0;
                if (!m_block)
                    return;
            }
            std::memcpy(m_block->data + m_offset, &values[i * stride], sizeof(T));
            m_offset += static_cast<std::int32_t>(sizeof(T));
        }
    }

private:
    SampleInfo* m_track;
    BlockEntry* m_block = nullptr;
    std::int32_t m_offset = 0;
};

bool GrowTracks(Project* project, std::int32_t newLength)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        if (!SetSampleSize(track, newLength))
            return false;
    project->length = newLength;
    return true;
}

} // namespace

SndfileResult ImportWithSndfile(const char* path, const ProjectParams& base, Project** result)
{
    *result = nullptr;
    SF_INFO info{};
    // The descriptor of a regular file only: libsndfile would wait on a pipe.
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return SndfileResult::NotReadable;
    SndfilePtr file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    // A file without a single frame is no sample file to import.
    if (!file || info.frames == 0)
        return SndfileResult::NotReadable;
    if (info.channels < 1 || info.channels > kMaxTracks || info.samplerate <= 0) {
        ShowMessage("Modus nicht implementiert");
        return SndfileResult::Failed;
    }
    const bool eightBit = IsEightBit(info.format);
    const bool integer = IsIntegerPcm(info.format);
    ProjectParams params = base;
    params.length = 0;
    params.bits = eightBit ? 8 : 16;
    params.trackCount = info.channels;
    params.sampleRate = info.samplerate;
    params.kind = ProjectKind::Physical;
    ProjectPtr project(CreateProject(params));
    if (!project)
        return SndfileResult::Failed;

    std::vector<TrackAppender> appenders;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        appenders.emplace_back(track);

    const auto channels = static_cast<std::size_t>(info.channels);
    // Pieces of at most kFramesPerRead frames; short files need less.
    const sf_count_t piece = std::clamp<sf_count_t>(info.frames, 1024, kFramesPerRead);
    std::vector<std::int32_t> ints(integer ? static_cast<std::size_t>(piece) * channels : 0);
    std::vector<float> floats(integer ? 0 : static_cast<std::size_t>(piece) * channels);
    std::vector<std::int16_t> words(static_cast<std::size_t>(piece) * channels);
    std::vector<std::int8_t> bytes(eightBit ? words.size() : 0);
    const std::int32_t expected = static_cast<std::int32_t>(std::clamp<sf_count_t>(info.frames, 1, INT32_MAX));
    // Compressed formats can announce (and decode into) far more samples than
    // any real recording of the file's size; such a file is damaged.
    std::error_code sizeError;
    const auto fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path, sizeError));
    const std::int64_t maxSamples = (sizeError ? 0 : fileSize) * kMaxSamplesPerByte + (1 << 16);
    StartGlobalProgress(0, expected);
    for (;;) {
        const sf_count_t got =
            integer ? sf_readf_int(file.get(), ints.data(), piece) : sf_readf_float(file.get(), floats.data(), piece);
        if (got <= 0)
            break;
        const std::int64_t newLength = static_cast<std::int64_t>(project->length) + got;
        const bool tooLong = newLength > INT32_MAX || newLength * info.channels > maxSamples;
        if (tooLong || !GrowTracks(project.get(), static_cast<std::int32_t>(newLength))) {
            EndProgress();
            if (tooLong)
                ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path,
                             static_cast<long>(newLength * info.channels), static_cast<long>(maxSamples));
            return SndfileResult::Failed;
        }
        const std::size_t values = static_cast<std::size_t>(got) * channels;
        for (std::size_t c = 0; c < channels; ++c) {
            if (eightBit) {
                for (std::size_t i = c; i < values; i += channels)
                    bytes[i] = static_cast<std::int8_t>(ints[i] >> 24);
                appenders[c].Append(bytes.data() + c, static_cast<std::size_t>(got), channels);
            }
            else {
                if (integer)
                    for (std::size_t i = c; i < values; i += channels)
                        words[i] = RoundTo16(ints[i]);
                else
                    for (std::size_t i = c; i < values; i += channels)
                        words[i] = FloatTo16(floats[i]);
                appenders[c].Append(words.data() + c, static_cast<std::size_t>(got), channels);
            }
        }
        SetGlobalProgress(project->length);
    }
    EndProgress();
    *result = project.release();
    return SndfileResult::Imported;
}

} // namespace twr
