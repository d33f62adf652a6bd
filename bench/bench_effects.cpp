// Each effect on a ten-minute stereo 16-bit 44.1 kHz RAM project, next to
// the nearest sox effect on the same material as a WAV file (in and out on
// disk, measured in the same run) and a memcpy of the project's bytes.
// Undo is off, so only the effect itself is timed. sox is skipped when it is
// not installed.
//
//   ./build/bench_effects --benchmark_min_time=1x

#include "core/AppSettings.h"
#include "core/BlockEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "dsp/Echo.h"
#include "dsp/Filters.h"
#include "dsp/Resample.h"
#include "dsp/Reverb.h"
#include "edit/SamplePrimitives.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace twr;

namespace {

// Samples per second. A ten-minute track at this rate is 10 × 60 × 44,100 = 26,460,000 samples.
constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kLength = 10 * 60 * kRate;
constexpr std::int32_t kTracks = 2;
// Whole-project size: 26,460,000 samples × 2 bytes × 2 tracks = 105,840,000 bytes. Each effect
// pass, each sox run and the memcpy all report this figure as bytes processed.
constexpr std::int64_t kProjectBytes = std::int64_t{kLength} * 2 * kTracks;

// Music-like material: two tones and a little noise, the same on every run.
std::int16_t SampleAt(std::int32_t i, std::int32_t track, std::uint32_t& state)
{
    // The caller's generator advances once per sample, so a track's noise depends only on how many
    // samples came before it on that track. MakeProject and WavPath both start every track at 7
    // and step in sample order, so the project and the WAV file hold the same values.
    state = state * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / kRate;
    // Track 0 gets a 220 Hz tone and track 1 a 330 Hz tone, plus 1375 Hz on both. The noise term
    // (state >> 20) − 2048 lies in −2048..2047, so the peak is at most 9000 + 4000 + 2048 = 15,048
    // in magnitude, inside 16 bits before the cast.
    const double v = 9000.0 * std::sin(2.0 * M_PI * (220.0 + 110.0 * track) * t) +
                     4000.0 * std::sin(2.0 * M_PI * 1375.0 * t) + static_cast<double>(state >> 20) - 2048.0;
    return static_cast<std::int16_t>(v);
}

// Builds a fresh project with the same samples each time. RunEffect calls it before every timed
// pass, so each effect starts from unprocessed material. The program exits if the project cannot
// be created.
Project* MakeProject()
{
    ProjectParams params;
    params.length = kLength;
    params.bits = 16;
    params.storage = kStorageRam;
    params.trackCount = kTracks;
    params.sampleRate = kRate;
    std::snprintf(params.name, sizeof params.name, "%s", "TENMIN.RAP");
    Project* project = CreateProject(params);
    if (!project) {
        std::fprintf(stderr, "cannot create the project\n");
        std::exit(1);
    }
    std::int32_t track = 0;
    for (SampleInfo* info : Nodes<SampleInfo>(project->tracks)) {
        std::uint32_t state = 7;
        std::int32_t i = 0;
        for (BlockEntry* block : Nodes<BlockEntry>(info->blocks)) {
            // Both this loop and the byte fill in BenchProject treat block->size as bytes, so a
            // 16-bit block holds size / 2 samples. The index i carries on across blocks, so the
            // waveform continues without a break at block borders.
            auto* samples = reinterpret_cast<std::int16_t*>(block->data);
            for (std::int32_t k = 0; k < block->size / 2; ++k)
                samples[k] = SampleAt(i++, track, state);
        }
        ++track;
    }
    BuildProjectGraphic(project, 0, kLength);
    // The whole length, 0 to kLength, is marked as the current range before the project is handed
    // to an effect.
    project->currentRange = {0, kLength, 0, 0};
    return project;
}

// The WAV input is written once, on the first call, through a function-local static. Later calls
// return the same path without rewriting the file. RunSox calls this before its timed loop, so the
// writing is never timed.
const std::filesystem::path& WavPath()
{
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / "bench_effects_in.wav";
        std::FILE* file = std::fopen(p.c_str(), "wb");
        // 105,840,000 fits the 32-bit RIFF size fields. The RIFF size written next adds 36: the 4
        // bytes of "WAVE", the 24-byte fmt chunk and the 8-byte data chunk header.
        const std::uint32_t dataBytes = static_cast<std::uint32_t>(kProjectBytes);
        const auto put32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, file); };
        const auto put16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, file); };
        std::fwrite("RIFF", 1, 4, file);
        put32(36 + dataBytes);
        std::fwrite("WAVEfmt ", 1, 8, file);
        // fmt chunk: 16 bytes of fields, format 1 (PCM), 2 channels, 44,100 Hz. The byte rate is
        // 44,100 × 2 × 2 = 176,400, then a 4-byte frame and 16 bits per sample.
        put32(16);
        put16(1);
        put16(kTracks);
        put32(kRate);
        put32(kRate * 2 * kTracks);
        put16(2 * kTracks);
        put16(16);
        std::fwrite("data", 1, 4, file);
        put32(dataBytes);
        // Frames are written in chunks of 65,536, with the tracks interleaved inside each frame as
        // WAV needs. The buffer holds 2 × 65,536 samples, one chunk for two tracks.
        std::vector<std::int16_t> frames(2 * 65536);
        std::uint32_t states[kTracks] = {7, 7};
        for (std::int32_t i = 0; i < kLength;) {
            // The last chunk is shorter: 26,460,000 = 403 × 65,536 + 48,992, so the final pass
            // writes 48,992 frames.
            const std::int32_t n = std::min(65536, kLength - i);
            for (std::int32_t k = 0; k < n; ++k)
                for (std::int32_t t = 0; t < kTracks; ++t)
                    frames[static_cast<std::size_t>(k * kTracks + t)] = SampleAt(i + k, t, states[t]);
            std::fwrite(frames.data(), 2, static_cast<std::size_t>(n * kTracks), file);
            i += n;
        }
        std::fclose(file);
        return p;
    }();
    return path;
}

// Process-wide setup for the effect runs, created on the first RunEffect call. It fixes every
// effect parameter so each pass does the same work. The sox runs do not use it.
struct Session {
    Session()
    {
        SetMessageSink(
            [](std::string_view text) { std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data()); });
        CreateSystemLists();
        gSettings.undoFlags = 0;
        gSettings.echoDelay = 300;
        gSettings.echoDecay = 60;
        gSettings.reverbRoom = 50;
        gSettings.reverbDecay = 70;
        gSettings.reverbAmount = 60;
        gSettings.bandPassFrequency = 2000;
        gSettings.bandPassWidth = 1000;
        gSettings.lowPassFrequency = 4000;
        gSettings.highPassFrequency = 200;
    }
    ~Session() { DestroySystemLists(); }
};

// Only the effect is timed. Making and freeing the project happen while the timer is paused.
// configure runs once, after the Session exists and before the loop, to set the settings only that
// effect reads.
void RunEffect(benchmark::State& state, bool (*effect)(Project*), void (*configure)())
{
    static Session session;
    configure();
    for (auto _ : state) {
        state.PauseTiming();
        Project* project = MakeProject();
        state.ResumeTiming();
        // DoNotOptimize keeps the effect's result alive so the call cannot be dropped.
        benchmark::DoNotOptimize(effect(project));
        state.PauseTiming();
        FreeProject(project);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kProjectBytes);
}

void RunSox(benchmark::State& state, const char* effect)
{
    // sox is looked up through the shell before timing. When it is absent, the benchmark is
    // reported as skipped rather than timed.
    if (std::system("command -v sox >/dev/null 2>&1") != 0) {
        state.SkipWithError("sox is not installed");
        return;
    }
    const auto out = std::filesystem::temp_directory_path() / "bench_effects_out.wav";
    const std::string command = "sox -q " + WavPath().string() + " " + out.string() + " " + effect;
    // Each pass starts a separate sox process that reads and writes files on disk. Process
    // start-up and file I/O are part of its time, unlike RunEffect.
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sox failed");
            break;
        }
    }
    std::filesystem::remove(out);
    state.SetBytesProcessed(state.iterations() * kProjectBytes);
}

// The buffers are allocated before the loop. DoNotOptimize on the destination keeps the copy from
// being removed.
void BM_Memcpy(benchmark::State& state)
{
    std::vector<std::uint8_t> from(static_cast<std::size_t>(kProjectBytes), 1);
    std::vector<std::uint8_t> to(static_cast<std::size_t>(kProjectBytes), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * kProjectBytes);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Echo and Reverb need nothing beyond Session, so their configure is empty. The cast fixes the
// function type handed to RunEffect. Effects run three passes, sox one.
BENCHMARK_CAPTURE(RunEffect, Echo, static_cast<bool (*)(Project*)>(&Echo), [] {})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(RunSox, echo, "echo 1 1 300 0.6")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RunEffect, Reverb, static_cast<bool (*)(Project*)>(&Reverb), [] {})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(RunSox, reverb, "reverb")->Unit(benchmark::kMillisecond)->Iterations(1);
// The sox counterpart is a 200–4000 Hz band, the same numbers as highPassFrequency and
// lowPassFrequency in Session.
BENCHMARK_CAPTURE(RunEffect, Filter, static_cast<bool (*)(Project*)>(&Filter), [] { gSettings.filterSelection = 7; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(RunSox, filters, "sinc 200-4000")->Unit(benchmark::kMillisecond)->Iterations(1);
// Factor 48000 / 44100 ≈ 1.088, the same conversion sox is asked for with rate -v 48000.
BENCHMARK_CAPTURE(RunEffect, Resampling1, static_cast<bool (*)(Project*)>(&Resample),
                  [] {
                      gSettings.resampleAlgorithm = 0;
                      gSettings.resampleFactor = 48000.0 / 44100.0;
                  })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(RunSox, rate, "rate -v 48000")->Unit(benchmark::kMillisecond)->Iterations(1);
// Factor 1.25 against sox tempo 0.8, which is 1 / 1.25. SegmentStretch differs from this case only
// in resampleDelta and has no sox counterpart.
BENCHMARK_CAPTURE(RunEffect, TimeStretching2, static_cast<bool (*)(Project*)>(&Resample),
                  [] {
                      gSettings.resampleAlgorithm = 3;
                      gSettings.resampleFactor = 1.25;
                      gSettings.resampleDelta = 0;
                  })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(RunSox, tempo, "tempo 0.8")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RunEffect, SegmentStretch, static_cast<bool (*)(Project*)>(&Resample),
                  [] {
                      gSettings.resampleAlgorithm = 3;
                      gSettings.resampleFactor = 1.25;
                      gSettings.resampleDelta = 22050;
                  })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
