// Throughput of the per-sample loops of fade, normalize and invert over a
// 10-minute stereo 16-bit 44.1 kHz RAM project, next to a plain memcpy of
// the same number of bytes measured in the same run. Each operation reads
// and writes every sample once, so memcpy is the figure to come near.

#include "BenchProject.h"
#include "core/AppSettings.h"
#include "core/BlockEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "dsp/Fade.h"
#include "dsp/SampleOps.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace twr;

namespace {

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kLength = 10 * 60 * kRate; // samples per track
constexpr std::int32_t kTracks = 2;
constexpr std::int64_t kBytes = std::int64_t{kLength} * 2 * kTracks;

struct Fixture {
    Project* project = nullptr;
    std::vector<std::uint8_t> plainSource;
    std::vector<std::uint8_t> plainDestination;

    Fixture()
    {
        SetMessageSink(
            [](std::string_view text) { std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data()); });
        CreateSystemLists();
        project = twrbench::NoisyRamProject("BENCH.RAP", kLength, kTracks, kRate, 26);
        project->currentRange = {0, kLength, 0, 0};
        plainSource.assign(static_cast<std::size_t>(kBytes), 1);
        plainDestination.assign(static_cast<std::size_t>(kBytes), 0);
        // Fades that keep the level: every run measures the same work.
        gSettings.fadeStartFactor = 100;
        gSettings.fadeEndFactor = 100;
        gSettings.normalizeFactor = 100;
    }
    ~Fixture()
    {
        FreeProject(project);
        DestroySystemLists();
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_Memcpy(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        std::memcpy(f.plainDestination.data(), f.plainSource.data(), f.plainSource.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

template <class Operation>
void RunOperation(benchmark::State& state, Operation operation)
{
    Project* project = Data().project;
    for (auto _ : state) {
        operation(project);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Fade(benchmark::State& state)
{
    RunOperation(state, static_cast<bool (*)(Project*)>(FadeRange));
}
void BM_Normalize(benchmark::State& state)
{
    RunOperation(state, static_cast<bool (*)(Project*)>(NormalizeRange));
}
void BM_Invert(benchmark::State& state)
{
    RunOperation(state, InvertRange);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normalize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
