#include "dsp/Resample.h"

#include "core/AppSettings.h"
#include "core/BlockFile.h"
#include "core/MemoryLimits.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackExchange.h"
#include "dsp/OperationFrame.h"
#include "dsp/TrackPieces.h"
#include "edit/AdjustPositions.h"
#include "edit/SamplePrimitives.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <rubberband/RubberBandStretcher.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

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

// Where the algorithms take the old samples from: the tracks of a project,
// all of the project's length, read a piece at a time (tracks shorter than
// the project, or missing from its list, read as silence behind their end).
// Each track keeps the last piece read, so that the small pieces Rubber
// Band takes cost one pointer per piece, not one per call.
class TrackSource {
public:
    explicit TrackSource(Project* project)
        : m_project(project),
          m_length(static_cast<std::size_t>(project->length)),
          m_pieces(static_cast<std::size_t>(project->trackCount))
    {}
    std::size_t Channels() const { return m_pieces.size(); }
    std::size_t Length() const { return m_length; }
    // Fills out with the samples of channel c from start. Throws when the
    // track cannot be read (its pointer showed why).
    void Read(std::size_t c, std::size_t start, std::span<std::int16_t> out)
    {
        Piece& piece = m_pieces[c];
        if (!piece.filled || start < piece.start || start + out.size() > piece.start + piece.samples.size()) {
            piece.samples.resize(std::max(out.size(), kPieceSamples));
            piece.start = start;
            piece.filled = true;
            SampleInfo* track = GetTrack(m_project, static_cast<std::int32_t>(c));
            const std::size_t inside = start < Length() ? std::min(piece.samples.size(), Length() - start) : 0;
            const std::span<std::int16_t> all(piece.samples);
            if (!ReadTrackPiece(track, static_cast<std::int64_t>(start), all.first(inside))) {
                piece.filled = false;
                throw std::runtime_error("track unreadable");
            }
            std::fill(all.begin() + static_cast<std::ptrdiff_t>(inside), all.end(), std::int16_t{0});
        }
        std::copy_n(piece.samples.begin() + static_cast<std::ptrdiff_t>(start - piece.start), out.size(), out.begin());
    }

private:
    static constexpr std::size_t kPieceSamples = 65536;
    struct Piece {
        std::vector<std::int16_t> samples;
        std::size_t start = 0;
        bool filled = false;
    };
    Project* m_project;
    std::size_t m_length;
    std::vector<Piece> m_pieces;
};

// One channel of a source with a window of samples kept, for the segment
// stretch that reads back and forth within a few segments.
class SourceWindow {
public:
    SourceWindow(TrackSource& source, std::size_t channel) : m_source(source), m_channel(channel) {}
    std::int16_t At(std::size_t index)
    {
        if (!m_filled || index < m_start || index >= m_start + m_samples.size()) {
            m_start = index;
            m_source.Read(m_channel, m_start, m_samples);
            m_filled = true;
        }
        return m_samples[index - m_start];
    }

private:
    static constexpr std::size_t kWindowSamples = 65536;
    TrackSource& m_source;
    std::size_t m_channel;
    std::vector<std::int16_t> m_samples = std::vector<std::int16_t>(kWindowSamples);
    std::size_t m_start = 0;
    bool m_filled = false;
};

// Where the new samples go: the next samples of channel c, in order.
using PieceOut = std::function<void(std::size_t c, std::span<const std::int16_t> samples)>;

// Collects the frames a library produces, up to the new length, and hands
// them on in pieces of the same length for every channel; what is missing
// at the end stays silent.
class FrameSink {
public:
    FrameSink(std::size_t channels, std::size_t length, std::span<const std::int32_t> fullScale, PieceOut out)
        : m_piece(channels, std::vector<std::int16_t>(kPieceSamples)),
          m_length(length),
          m_scale(fullScale),
          m_out(std::move(out))
    {}
    void Interleaved(const float* frames, std::size_t count)
    {
        const std::size_t channels = m_piece.size();
        for (std::size_t i = 0; i < count && m_done < m_length; ++i) {
            for (std::size_t c = 0; c < channels; ++c)
                m_piece[c][m_fill] = FromFloat(frames[i * channels + c], m_scale[c]);
            Advance(1);
        }
    }
    void Planar(const std::vector<std::vector<float>>& frames, std::size_t count)
    {
        std::size_t at = 0;
        while (at < count && m_done < m_length) {
            const std::size_t n = std::min({count - at, m_length - m_done, kPieceSamples - m_fill});
            for (std::size_t c = 0; c < m_piece.size(); ++c) {
                for (std::size_t i = 0; i < n; ++i)
                    m_piece[c][m_fill + i] = FromFloat(frames[c][at + i], m_scale[c]);
            }
            at += n;
            Advance(n);
        }
    }
    // Samples already in the track's range, one run per channel.
    void Samples(const std::vector<std::vector<std::int16_t>>& samples, std::size_t count)
    {
        std::size_t at = 0;
        while (at < count && m_done < m_length) {
            const std::size_t n = std::min({count - at, m_length - m_done, kPieceSamples - m_fill});
            for (std::size_t c = 0; c < m_piece.size(); ++c)
                std::copy_n(samples[c].begin() + static_cast<std::ptrdiff_t>(at), n,
                            m_piece[c].begin() + static_cast<std::ptrdiff_t>(m_fill));
            at += n;
            Advance(n);
        }
    }

    // What the library did not deliver at the end stays silent.
    void Finish()
    {
        while (m_done < m_length) {
            const std::size_t n = std::min(m_length - m_done, kPieceSamples - m_fill);
            for (auto& piece : m_piece)
                std::fill_n(piece.begin() + static_cast<std::ptrdiff_t>(m_fill), n, std::int16_t{0});
            Advance(n);
        }
        Flush();
    }

private:
    static constexpr std::size_t kPieceSamples = 262144;

    void Advance(std::size_t n)
    {
        m_fill += n;
        m_done += n;
        if (m_fill == kPieceSamples)
            Flush();
    }
    void Flush()
    {
        for (std::size_t c = 0; c < m_piece.size() && m_fill > 0; ++c)
            m_out(c, std::span<const std::int16_t>(m_piece[c].data(), m_fill));
        m_fill = 0;
    }

    std::vector<std::vector<std::int16_t>> m_piece;
    std::size_t m_fill = 0; // samples waiting in every piece
    std::size_t m_length;
    std::span<const std::int32_t> m_scale;
    PieceOut m_out;
    std::size_t m_done = 0;
};

struct SoxrDeleter {
    void operator()(soxr_t s) const { soxr_delete(s); }
};

void ResampleWithSoxr(TrackSource& in, std::span<const std::int32_t> scale, double factor, FrameSink& sink)
{
    const auto channels = static_cast<unsigned>(in.Channels());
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
    const std::size_t length = in.Length();
    const auto outCapacity = static_cast<std::size_t>(std::ceil(kSoxrChunkFrames * factor)) + 64;
    std::vector<float> inFrames(kSoxrChunkFrames * channels);
    std::vector<float> outFrames(outCapacity * channels);
    std::vector<std::int16_t> piece(kSoxrChunkFrames);
    for (std::size_t start = 0; start < length; start += kSoxrChunkFrames) {
        const std::size_t n = std::min(kSoxrChunkFrames, length - start);
        for (std::size_t c = 0; c < channels; ++c) {
            // The full scale is a power of two, so its inverse is exact.
            const float inverse = 1.0f / static_cast<float>(scale[c]);
            in.Read(c, start, std::span(piece).first(n));
            const std::int16_t* source = piece.data();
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
void StretchWithRubberBand(TrackSource& in, std::span<const std::int32_t> scale, double factor, std::int32_t sampleRate,
                           FrameSink& sink)
{
    using RubberBand::RubberBandStretcher;
    const std::size_t channels = in.Channels();
    const std::size_t length = in.Length();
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

    std::vector<std::int16_t> piece(kChunkFrames);
    const auto fill = [&](std::size_t start, std::size_t n) {
        for (std::size_t c = 0; c < channels; ++c) {
            const float inverse = 1.0f / static_cast<float>(scale[c]);
            in.Read(c, start, std::span(piece).first(n));
            for (std::size_t i = 0; i < n; ++i)
                chunk[c][i] = static_cast<float>(piece[i]) * inverse;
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
void StretchBySegments(TrackSource& in, double factor, SampleCount segment, std::size_t newLength, FrameSink& sink)
{
    const auto length = static_cast<std::int64_t>(in.Length());
    const std::int64_t period = std::clamp<std::int64_t>(segment, 1, std::max<std::int64_t>(length, 1));
    const std::int64_t segments = (length + period - 1) / period;
    const std::int64_t fade = std::min<std::int64_t>(kCrossfadeLimit, period / 4);
    const auto sourceSegment = [&](std::int64_t k) {
        return std::min(static_cast<std::int64_t>(std::floor(static_cast<double>(k) / factor + 1e-9)), segments - 1);
    };
    const std::size_t channels = in.Channels();
    // Per channel one window on the segment played and one on the
    // continuation it fades over from.
    std::vector<SourceWindow> played;
    std::vector<SourceWindow> continued;
    for (std::size_t c = 0; c < channels; ++c) {
        played.emplace_back(in, c);
        continued.emplace_back(in, c);
    }
    const auto sourceAt = [&](SourceWindow& window, std::int64_t m, std::int64_t r) -> std::int32_t {
        std::int64_t i = m * period + r;
        while (i >= length && i >= period)
            i -= period; // a short last segment borrows from the one before
        return i < length ? window.At(static_cast<std::size_t>(i)) : 0;
    };
    constexpr std::size_t kPiece = 65536;
    std::vector<std::vector<std::int16_t>> out(channels, std::vector<std::int16_t>(kPiece));
    const auto total = static_cast<std::int64_t>(newLength);
    for (std::int64_t first = 0; first < total; first += static_cast<std::int64_t>(kPiece)) {
        const std::int64_t end = std::min(total, first + static_cast<std::int64_t>(kPiece));
        std::int64_t j = first;
        while (j < end) {
            const std::int64_t k = j / period;
            const std::int64_t m = sourceSegment(k);
            const std::int64_t previous = k > 0 ? sourceSegment(k - 1) : -1;
            const bool jump = previous >= 0 && m != previous + 1;
            const std::int64_t stop = std::min(end, (k + 1) * period);
            for (std::size_t c = 0; c < channels; ++c) {
                for (std::int64_t at = j; at < stop; ++at) {
                    const std::int64_t r = at - k * period;
                    std::int32_t v = sourceAt(played[c], m, r);
                    if (jump && r < fade) {
                        const std::int32_t before = sourceAt(continued[c], previous + 1, r);
                        v = static_cast<std::int32_t>((std::int64_t{before} * (fade - r) + std::int64_t{v} * r) / fade);
                    }
                    out[c][static_cast<std::size_t>(at - first)] = static_cast<std::int16_t>(v);
                }
            }
            j = stop;
        }
        sink.Samples(out, static_cast<std::size_t>(end - first));
        SetGlobalProgress(static_cast<std::int32_t>(
            std::min<std::int64_t>(length, static_cast<std::int64_t>(static_cast<double>(end) / factor))));
    }
}

bool IsStretch(ResampleAlgorithm algorithm)
{
    return algorithm == ResampleAlgorithm::TimeStretching1 || algorithm == ResampleAlgorithm::TimeStretching2;
}

// The new tracks of a resampling, one per track of the project, of the new
// length; HD tracks get new working files of their own.
std::vector<TrackPtr> CreateResultTracks(Project* project, SampleCount newLength)
{
    std::vector<TrackPtr> tracks;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        const SampleInfo* track = GetTrack(project, t);
        if (!track) {
            tracks.emplace_back();
            continue;
        }
        SampleParams params;
        params.length = newLength;
        params.bits = track->bits;
        params.storage = track->storage == kStorageHd ? kStorageHdNoGraphic : kStorageRam;
        TrackPtr result(CreateSample(params, SampleFileName(project->directory, project->name, t).c_str()));
        if (!result)
            return {};
        tracks.push_back(std::move(result));
    }
    return tracks;
}

// The bytes of sample memory the new tracks of a RAM project take.
std::int64_t ResultMemory(Project* project, SampleCount newLength)
{
    std::int64_t bytes = 0;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        if (const SampleInfo* track = GetTrack(project, t); track && track->storage != kStorageHd)
            bytes += std::int64_t{newLength} * track->bytesPerSample;
    }
    return bytes;
}

std::vector<std::int32_t> FullScales(Project* project)
{
    std::vector<std::int32_t> fullScale;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        const SampleInfo* track = GetTrack(project, t);
        fullScale.push_back(track ? track->maxValue + 1 : 32768);
    }
    return fullScale;
}

// Runs the chosen algorithm from in to out. Throws when memory runs out or
// a track cannot be read.
void RunResampling(TrackSource& in, std::span<const std::int32_t> fullScale, SampleCount newLength, double factor,
                   ResampleAlgorithm algorithm, SampleCount segment, std::int32_t sampleRate, const PieceOut& out)
{
    const auto total = static_cast<std::size_t>(std::max(newLength, 0));
    FrameSink sink(in.Channels(), total, fullScale, out);
    if (in.Channels() == 0 || in.Length() == 0 || total == 0) {
        sink.Finish();
        return;
    }
    StartGlobalProgress(0, static_cast<std::int32_t>(in.Length()));
    if (!IsStretch(algorithm))
        ResampleWithSoxr(in, fullScale, factor, sink);
    else if (segment > 0)
        StretchBySegments(in, factor, segment, total, sink);
    else
        StretchWithRubberBand(in, fullScale, factor, sampleRate, sink);
    sink.Finish();
    EndProgress();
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
    // The new samples of a RAM project are held beside the old ones until
    // they take their place; an HD project's go to new working files.
    if (!RequireSampleMemory(ResultMemory(project, newLength)))
        return false;
    std::vector<TrackPtr> result = CreateResultTracks(project, newLength);
    if (static_cast<std::int32_t>(result.size()) != project->trackCount)
        return false;
    const std::uint64_t failuresBefore = BlockFileFailures();
    try {
        std::vector<std::unique_ptr<TrackPieceWriter>> writers;
        for (const TrackPtr& track : result) {
            writers.push_back(std::make_unique<TrackPieceWriter>(track.get()));
            if (!writers.back()->Ok())
                return false;
        }
        TrackSource source(project);
        const std::vector<std::int32_t> fullScale = FullScales(project);
        RunResampling(source, fullScale, newLength, factor, algorithm, params.segment, project->sampleRate,
                      [&](std::size_t c, std::span<const std::int16_t> samples) { writers[c]->Write(samples); });
    }
    catch (const std::bad_alloc&) {
        EndProgress();
        ShowMessage("No memory for Resample");
        return false;
    }
    catch (const std::exception&) {
        EndProgress();
        return false; // the pointer showed why
    }
    if (BlockFileFailures() != failuresBefore)
        return false; // the block file showed why
    if (!SaveUndo(project))
        return false;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        SampleInfo* track = GetTrack(project, t);
        SampleInfo* fresh = result[static_cast<std::size_t>(t)].get();
        if (!track || !fresh)
            continue;
        ExchangeTrackSamples(track, fresh);
        if (track->graphic)
            (void)SetSampleSize(track->graphic, newLength / kGraphicReduction);
    }
    result.clear(); // the old samples, and the working files that held them, go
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
