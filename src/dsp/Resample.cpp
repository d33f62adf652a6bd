#include "dsp/Resample.h"

#include "core/AppSettings.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "dsp/OperationFrame.h"
#include "edit/AdjustPositions.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <rubberband/RubberBandStretcher.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include <unistd.h>

namespace twr {

namespace {

constexpr std::size_t kChunkFrames = 1024;      // Rubber Band's process size
constexpr std::size_t kSoxrChunkFrames = 65536; // few calls into soxr, each with plenty of work
constexpr SampleCount kCrossfadeLimit = 256;

// Rounds to the nearest sample value, ties to even as std::nearbyint does,
// and clamps to the track's range. Adding and subtracting 1.5 x 2^52 rounds
// in the FPU's default mode without a library call, so the loops over
// whole tracks stay fast.
std::int16_t FromFloat(float value, std::int32_t fullScale)
{
    constexpr double kRounder = 6755399441055744.0;
    const double y =
        std::clamp(static_cast<double>(value) * fullScale, -static_cast<double>(fullScale), fullScale - 1.0);
    return static_cast<std::int16_t>((y + kRounder) - kRounder);
}

// Collects the frames a library produces into the output tracks, up to
// their length; what is missing at the end stays silent.
class FrameSink {
public:
    FrameSink(std::vector<TrackSamples>& out, std::span<const std::int32_t> fullScale) : m_out(out), m_scale(fullScale)
    {}
    void Interleaved(const float* frames, std::size_t count)
    {
        const std::size_t channels = m_out.size();
        for (std::size_t i = 0; i < count && m_done < Length(); ++i, ++m_done) {
            for (std::size_t c = 0; c < channels; ++c)
                m_out[c][m_done] = FromFloat(frames[i * channels + c], m_scale[c]);
        }
    }
    void Planar(const std::vector<std::vector<float>>& frames, std::size_t count)
    {
        const std::size_t n = std::min(count, Length() - m_done);
        for (std::size_t c = 0; c < m_out.size(); ++c) {
            for (std::size_t i = 0; i < n; ++i)
                m_out[c][m_done + i] = FromFloat(frames[c][i], m_scale[c]);
        }
        m_done += n;
    }

    // What the library did not deliver at the end stays silent.
    void Finish()
    {
        for (TrackSamples& track : m_out)
            std::fill(track.begin() + static_cast<std::ptrdiff_t>(std::min(m_done, track.size())), track.end(), 0);
        m_done = Length();
    }

private:
    std::size_t Length() const { return m_out.empty() ? 0 : m_out[0].size(); }
    std::vector<TrackSamples>& m_out;
    std::span<const std::int32_t> m_scale;
    std::size_t m_done = 0;
};

struct SoxrDeleter {
    void operator()(soxr_t s) const { soxr_delete(s); }
};

void ResampleWithSoxr(std::span<const TrackSamples> in, std::span<const std::int32_t> scale, double factor,
                      FrameSink& sink)
{
    const auto channels = static_cast<unsigned>(in.size());
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    // The channels are independent, so soxr filters them on threads of
    // their own (the output is the same as with one thread).
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, std::max(channels, 1u));
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(threads);
    soxr_error_t error = nullptr;
    std::unique_ptr<soxr, SoxrDeleter> resampler(soxr_create(1.0, factor, channels, &error, &io, &quality, &runtime));
    if (!resampler || error)
        throw std::bad_alloc();
    const std::size_t length = in[0].size();
    const auto outCapacity = static_cast<std::size_t>(std::ceil(kSoxrChunkFrames * factor)) + 64;
    std::vector<float> inFrames(kSoxrChunkFrames * channels);
    std::vector<float> outFrames(outCapacity * channels);
    for (std::size_t start = 0; start < length; start += kSoxrChunkFrames) {
        const std::size_t n = std::min(kSoxrChunkFrames, length - start);
        for (std::size_t c = 0; c < channels; ++c) {
            // The full scale is a power of two, so its inverse is exact.
            const float inverse = 1.0f / static_cast<float>(scale[c]);
            const std::int16_t* source = in[c].data() + start;
            for (std::size_t i = 0; i < n; ++i)
                inFrames[i * channels + c] = static_cast<float>(source[i]) * inverse;
        }
        std::size_t offset = 0;
        while (offset < n) {
            std::size_t used = 0;
            std::size_t made = 0;
            soxr_process(resampler.get(), inFrames.data() + offset * channels, n - offset, &used, outFrames.data(),
                         outCapacity, &made);
            sink.Interleaved(outFrames.data(), made);
            offset += used;
            if (used == 0 && made == 0)
                break;
        }
        SetGlobalProgress(static_cast<std::int32_t>(start));
    }
    for (;;) {
        std::size_t made = 0;
        soxr_process(resampler.get(), nullptr, 0, nullptr, outFrames.data(), outCapacity, &made);
        if (made == 0)
            break;
        sink.Interleaved(outFrames.data(), made);
    }
}

// Rubber Band's offline mode: one study pass over everything, then the
// processing pass, both in chunks, retrieving the output after each chunk.
// The finer engine's short window costs a third of its standard one.
void StretchWithRubberBand(std::span<const TrackSamples> in, std::span<const std::int32_t> scale, double factor,
                           std::int32_t sampleRate, FrameSink& sink)
{
    using RubberBand::RubberBandStretcher;
    const std::size_t channels = in.size();
    const std::size_t length = in[0].size();
    RubberBandStretcher stretcher(static_cast<std::size_t>(std::max(sampleRate, 8000)), channels,
                                  RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
                                      RubberBandStretcher::OptionWindowShort |
                                      RubberBandStretcher::OptionThreadingNever,
                                  factor, 1.0);
    stretcher.setExpectedInputDuration(length);
    stretcher.setMaxProcessSize(kChunkFrames);
    std::vector<std::vector<float>> chunk(channels, std::vector<float>(kChunkFrames));
    std::vector<float*> chunkPointers(channels);
    for (std::size_t c = 0; c < channels; ++c)
        chunkPointers[c] = chunk[c].data();
    std::vector<std::vector<float>> out(channels, std::vector<float>(kChunkFrames * 4));
    std::vector<float*> outPointers(channels);
    for (std::size_t c = 0; c < channels; ++c)
        outPointers[c] = out[c].data();

    const auto fill = [&](std::size_t start, std::size_t n) {
        for (std::size_t c = 0; c < channels; ++c) {
            const float inverse = 1.0f / static_cast<float>(scale[c]);
            for (std::size_t i = 0; i < n; ++i)
                chunk[c][i] = static_cast<float>(in[c][start + i]) * inverse;
        }
    };
    const auto drain = [&]() {
        int available = 0;
        while ((available = stretcher.available()) > 0) {
            const std::size_t n = std::min(static_cast<std::size_t>(available), out[0].size());
            const std::size_t got = stretcher.retrieve(outPointers.data(), n);
            sink.Planar(out, got);
            if (got == 0)
                break;
        }
        return available;
    };
    for (std::size_t start = 0; start < length; start += kChunkFrames) {
        const std::size_t n = std::min(kChunkFrames, length - start);
        fill(start, n);
        stretcher.study(chunkPointers.data(), n, start + n >= length);
    }
    for (std::size_t start = 0; start < length; start += kChunkFrames) {
        const std::size_t n = std::min(kChunkFrames, length - start);
        fill(start, n);
        stretcher.process(chunkPointers.data(), n, start + n >= length);
        drain();
        SetGlobalProgress(static_cast<std::int32_t>(start));
    }
    // Without threads the last process() has made everything: one more
    // drain takes what is left (available() then reports -1).
    drain();
}

// The segment stretch: output segment k (of `segment` samples) is input
// segment floor(k / f), so a pattern repeating every `segment` samples keeps
// its period exactly. Where the source jumps, the first samples of the new
// segment fade over from the continuation of the previous one.
void StretchBySegments(std::span<const TrackSamples> in, double factor, SampleCount segment,
                       std::vector<TrackSamples>& out)
{
    const auto length = static_cast<std::int64_t>(in[0].size());
    const std::int64_t period = std::clamp<std::int64_t>(segment, 1, std::max<std::int64_t>(length, 1));
    const std::int64_t segments = (length + period - 1) / period;
    const std::int64_t fade = std::min<std::int64_t>(kCrossfadeLimit, period / 4);
    const auto sourceAt = [&](std::size_t c, std::int64_t m, std::int64_t r) -> std::int32_t {
        std::int64_t i = m * period + r;
        while (i >= length && i >= period)
            i -= period; // a short last segment borrows from the one before
        return i < length ? in[c][static_cast<std::size_t>(i)] : 0;
    };
    const auto newLength = static_cast<std::int64_t>(out[0].size());
    std::int64_t previous = -1;
    for (std::int64_t k = 0; k * period < newLength; ++k) {
        const std::int64_t m =
            std::min(static_cast<std::int64_t>(std::floor(static_cast<double>(k) / factor + 1e-9)), segments - 1);
        const bool jump = previous >= 0 && m != previous + 1;
        const std::int64_t end = std::min(newLength, (k + 1) * period);
        for (std::size_t c = 0; c < out.size(); ++c) {
            for (std::int64_t j = k * period; j < end; ++j) {
                const std::int64_t r = j - k * period;
                std::int32_t v = sourceAt(c, m, r);
                if (jump && r < fade) {
                    const std::int32_t before = sourceAt(c, previous + 1, r);
                    v = static_cast<std::int32_t>((std::int64_t{before} * (fade - r) + std::int64_t{v} * r) / fade);
                }
                out[c][static_cast<std::size_t>(j)] = static_cast<std::int16_t>(v);
            }
        }
        previous = m;
    }
}

bool IsStretch(ResampleAlgorithm algorithm)
{
    return algorithm == ResampleAlgorithm::TimeStretching1 || algorithm == ResampleAlgorithm::TimeStretching2;
}

// Reads every track of the project into memory (8-bit values as they are).
std::vector<TrackSamples> ReadTracks(Project* project)
{
    std::vector<TrackSamples> tracks(static_cast<std::size_t>(project->trackCount));
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t t) {
        if (static_cast<std::size_t>(t) >= tracks.size())
            return;
        TrackSamples& samples = tracks[static_cast<std::size_t>(t)];
        samples.resize(static_cast<std::size_t>(project->length));
        if (!track || track->length <= 0) {
            std::fill(samples.begin(), samples.end(), 0);
            return;
        }
        VPointer* pointer = CreateVPointer(track, 0, kAccessRead, track->bytesPerSample);
        if (!pointer)
            throw std::bad_alloc();
        std::size_t at = 0;
        const auto copy = [&](auto run) {
            for (auto v : run)
                samples[at++] = static_cast<std::int16_t>(v);
        };
        const std::int32_t count = std::min(track->length, project->length);
        if (track->bytesPerSample == 1)
            WalkRuns<std::int8_t>(pointer, count, copy);
        else
            WalkRuns<std::int16_t>(pointer, count, copy);
        FreeVPointer(pointer);
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end(), 0);
    });
    for (TrackSamples& samples : tracks)
        samples.resize(static_cast<std::size_t>(project->length)); // tracks the list lacks: silence
    return tracks;
}

void WriteTrackSamples(SampleInfo* track, const TrackSamples& samples)
{
    const auto count =
        static_cast<std::int32_t>(std::min<std::size_t>(samples.size(), static_cast<std::size_t>(track->length)));
    if (count <= 0)
        return;
    VPointer* pointer = CreateVPointer(track, 0, kAccessWrite, track->bytesPerSample);
    if (!pointer) {
        ShowMessage("No Dest Pointer in Copy");
        return;
    }
    StartProgress(pointer, 0, count);
    std::size_t at = 0;
    if (track->bytesPerSample == 1) {
        WalkRuns<std::int8_t>(pointer, count, [&](std::span<std::int8_t> run) {
            for (auto& v : run)
                v = static_cast<std::int8_t>(samples[at++]);
        });
    }
    else {
        WalkRuns<std::int16_t>(pointer, count, [&](std::span<std::int16_t> run) {
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), run.size(), run.begin());
            at += run.size();
        });
    }
    FreeVPointer(pointer);
}

// Resizes every track to newLength; when one cannot be resized, every track
// gets its old length and samples back.
bool ResizeTracks(Project* project, SampleCount newLength, const std::vector<TrackSamples>& old)
{
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        SampleInfo* track = GetTrack(project, t);
        if (track && SetSampleSize(track, newLength))
            continue;
        for (std::int32_t u = 0; u <= t; ++u) {
            SampleInfo* back = GetTrack(project, u);
            if (back && back->length != project->length && SetSampleSize(back, project->length) &&
                newLength < project->length) {
                WriteTrackSamples(back, old[static_cast<std::size_t>(u)]);
            }
        }
        BuildProjectGraphic(project, 0, project->length);
        return false;
    }
    return true;
}

// The copies the resampling holds (old and new samples of every track as
// 16-bit values) plus the new RAM blocks must fit into the machine's memory;
// otherwise the system would start killing processes instead of refusing.
bool FitsInMemory(const Project* project, SampleCount newLength)
{
    const std::int64_t tracks = project->trackCount;
    std::int64_t bytes = (std::int64_t{project->length} + newLength) * tracks * 2;
    if (project->storage == kStorageRam && newLength > project->length)
        bytes += (std::int64_t{newLength} - project->length) * tracks * 2;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return true;
    return bytes < std::int64_t{pages} * pageSize / 10 * 8;
}

SampleIndex Scale(SampleIndex position, double factor)
{
    return static_cast<SampleIndex>(std::trunc(static_cast<double>(position) * factor));
}

} // namespace

ResampleShape ResampleFigures(SampleCount length, std::int32_t sampleRate, double factor, ResampleAlgorithm algorithm)
{
    const bool newRate = algorithm == ResampleAlgorithm::Resampling1 || algorithm == ResampleAlgorithm::TimeStretching1;
    return {static_cast<std::int64_t>(std::trunc(static_cast<double>(length) * factor)),
            newRate ? static_cast<std::int64_t>(std::trunc(static_cast<double>(sampleRate) * factor)) : sampleRate};
}

std::vector<TrackSamples> ComputeResampled(std::span<const TrackSamples> tracks,
                                           std::span<const std::int32_t> fullScale, SampleCount newLength,
                                           double factor, ResampleAlgorithm algorithm, SampleCount segment,
                                           std::int32_t sampleRate)
{
    std::vector<TrackSamples> out(tracks.size());
    for (TrackSamples& track : out)
        track.resize(static_cast<std::size_t>(std::max(newLength, 0)));
    FrameSink sink(out, fullScale);
    if (tracks.empty() || tracks[0].empty() || newLength <= 0) {
        sink.Finish();
        return out;
    }
    StartGlobalProgress(0, static_cast<std::int32_t>(tracks[0].size()));
    if (!IsStretch(algorithm))
        ResampleWithSoxr(tracks, fullScale, factor, sink);
    else if (segment > 0)
        StretchBySegments(tracks, factor, segment, out);
    else
        StretchWithRubberBand(tracks, fullScale, factor, sampleRate, sink);
    if (!IsStretch(algorithm) || segment <= 0)
        sink.Finish();
    EndProgress();
    return out;
}

ResampleParams ResampleParamsFromSettings()
{
    return {gSettings.resampleFactor, gSettings.resampleAlgorithm, gSettings.resampleDelta};
}

bool Resample(Project* project)
{
    return Resample(project, ResampleParamsFromSettings());
}

bool Resample(Project* project, const ResampleParams& params)
{
    if (!RequirePhysical(project))
        return false;
    const double factor = params.factor;
    const auto algorithm = static_cast<ResampleAlgorithm>(std::clamp(params.algorithm, 0, 3));
    if (!std::isfinite(factor) || factor < kMinResampleFactor || factor > kMaxResampleFactor) {
        ShowMessage("The factor must lie between 0.125 and 8.0");
        return false;
    }
    if (factor == 1.0)
        return false;
    const ResampleShape shape = ResampleFigures(project->length, project->sampleRate, factor, algorithm);
    if (shape.length > std::numeric_limits<std::int32_t>::max() ||
        shape.sampleRate > std::numeric_limits<std::int32_t>::max()) {
        ShowMessage("The project would become too long");
        return false;
    }
    const auto newLength = static_cast<SampleCount>(shape.length);
    if (!FitsInMemory(project, newLength)) {
        ShowMessage("No memory for Resample");
        return false;
    }
    std::vector<TrackSamples> old;
    std::vector<TrackSamples> result;
    try {
        old = ReadTracks(project);
        std::vector<std::int32_t> fullScale;
        for (std::int32_t t = 0; t < project->trackCount; ++t) {
            const SampleInfo* track = GetTrack(project, t);
            fullScale.push_back(track ? track->maxValue + 1 : 32768);
        }
        result = ComputeResampled(old, fullScale, newLength, factor, algorithm, params.segment, project->sampleRate);
    }
    catch (const std::exception&) {
        EndProgress();
        ShowMessage("No memory for Resample");
        return false;
    }
    if (!SaveUndo(project))
        return false;
    if (!ResizeTracks(project, newLength, old))
        return false;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t t) {
        if (static_cast<std::size_t>(t) < result.size())
            WriteTrackSamples(track, result[static_cast<std::size_t>(t)]);
    });
    const SampleCount oldLength = project->length;
    project->length = newLength;
    project->sampleRate = static_cast<std::int32_t>(shape.sampleRate);
    ScalePositions(project, oldLength, factor);
    if (project->currentRange.Exists()) {
        project->currentRange.start = Scale(project->currentRange.start, factor);
        project->currentRange.end = Scale(project->currentRange.end, factor);
    }
    BuildGraphicOfTracks(project, 0, newLength);
    // Every sample, the length and the rate change.
    MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    MarkSamplesChanged(project, kAllTracks, 0, kToProjectEnd);
    return true;
}

} // namespace twr
