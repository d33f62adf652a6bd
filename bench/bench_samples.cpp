// Throughput of the sample primitives over a 10-minute stereo 16-bit
// 44.1 kHz project in RAM and on disk, next to plain memcpy / memset of the
// same number of bytes measured in the same run.

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "edit/SamplePrimitives.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace twr;

namespace {

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kLength = 10 * 60 * kRate; // samples per track
constexpr std::int32_t kTracks = 2;

struct Fixture {
    std::filesystem::path hdDirectory;
    Project* ramSource = nullptr;
    Project* ramDestination = nullptr;
    Project* ram8 = nullptr;
    Project* hdSource = nullptr;
    Project* hdDestination = nullptr;
    Project* hd8 = nullptr;
    std::vector<std::uint8_t> plainSource;
    std::vector<std::uint8_t> plainDestination;

    Fixture()
    {
        SetMessageSink(
            [](std::string_view text) { std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data()); });
        CreateSystemLists();
        std::string pattern = (std::filesystem::temp_directory_path() / "twrbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            hdDirectory = pattern;
        ramSource = Make("SRC.RAP", kStorageRam, 16);
        ramDestination = Make("DST.RAP", kStorageRam, 16);
        ram8 = Make("BYTES.RAP", kStorageRam, 8);
        hdSource = Make("SRC.HDP", kStorageHd, 16);
        hdDestination = Make("DST.HDP", kStorageHd, 16);
        hd8 = Make("BYTES.HDP", kStorageHd, 8);
        const auto bytes = static_cast<std::size_t>(kLength) * 2 * kTracks;
        plainSource.assign(bytes, 1);
        plainDestination.assign(bytes, 0);
        for (Project* p : {ramSource, ram8, hdSource, hd8})
            Fill(p);
    }
    ~Fixture()
    {
        for (Project* p : {ramSource, ramDestination, ram8, hdSource, hdDestination, hd8})
            FreeProject(p);
        DestroySystemLists();
        std::error_code ignored;
        std::filesystem::remove_all(hdDirectory, ignored);
    }

    Project* Make(const char* name, std::int32_t storage, std::int32_t bits)
    {
        ProjectParams params;
        params.length = kLength;
        params.bits = bits;
        params.storage = storage;
        params.trackCount = kTracks;
        params.sampleRate = kRate;
        std::snprintf(params.name, sizeof params.name, "%s", name);
        std::snprintf(params.directory, sizeof params.directory, "%s", hdDirectory.c_str());
        Project* project = CreateProject(params);
        if (!project) {
            std::fprintf(stderr, "cannot create %s\n", name);
            std::exit(1);
        }
        return project;
    }

    // A signal with something in every group, so that the peaks vary.
    static void Fill(Project* project)
    {
        const SampleParams params{.length = kLength, .bits = GetTrack(project, 0)->bits, .storage = kStorageRam};
        SampleInfo* signal = CreateSample(params, nullptr);
        std::uint32_t state = 1;
        for (BlockEntry* block : Nodes<BlockEntry>(signal->blocks)) {
            for (std::int32_t i = 0; i < block->size; ++i) {
                state = state * 1664525u + 1013904223u;
                block->data[i] = static_cast<std::uint8_t>(state >> 24);
            }
        }
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            Copy(signal, track, 0, 0, kLength);
        FreeTrack(signal);
        BuildProjectGraphic(project, 0, kLength);
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

std::int64_t TrackBytes(Project* project)
{
    return std::int64_t{kLength} * GetTrack(project, 0)->bytesPerSample * kTracks;
}

void CopyTracks(benchmark::State& state, Project* source, Project* destination, bool backward)
{
    for (auto _ : state) {
        for (std::int32_t t = 0; t < kTracks; ++t) {
            if (backward)
                CopyBackward(GetTrack(source, t), GetTrack(destination, t), 0, 0, kLength);
            else
                Copy(GetTrack(source, t), GetTrack(destination, t), 0, 0, kLength);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * TrackBytes(source));
}

void ClearTracks(benchmark::State& state, Project* project)
{
    for (auto _ : state) {
        for (std::int32_t t = 0; t < kTracks; ++t)
            Clear(GetTrack(project, t), 0, kLength);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * TrackBytes(project));
}

void BuildTracks(benchmark::State& state, Project* project)
{
    for (auto _ : state) {
        for (std::int32_t t = 0; t < kTracks; ++t)
            BuildSubSample(GetTrack(project, t), 0, kLength);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kLength} * kTracks);
    state.SetBytesProcessed(state.iterations() * TrackBytes(project));
}

void BM_Memcpy(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        std::memcpy(f.plainDestination.data(), f.plainSource.data(), f.plainSource.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.plainSource.size()));
}

void BM_Memset(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        std::memset(f.plainDestination.data(), 0, f.plainDestination.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.plainDestination.size()));
}

void BM_CopyRam(benchmark::State& state)
{
    CopyTracks(state, Data().ramSource, Data().ramDestination, false);
}
void BM_CopyBackwardRam(benchmark::State& state)
{
    CopyTracks(state, Data().ramSource, Data().ramDestination, true);
}
void BM_ClearRam(benchmark::State& state)
{
    ClearTracks(state, Data().ramDestination);
}
void BM_BuildSubSample16Ram(benchmark::State& state)
{
    BuildTracks(state, Data().ramSource);
}
void BM_BuildSubSample8Ram(benchmark::State& state)
{
    BuildTracks(state, Data().ram8);
}
void BM_CopyHd(benchmark::State& state)
{
    CopyTracks(state, Data().hdSource, Data().hdDestination, false);
}
void BM_CopyBackwardHd(benchmark::State& state)
{
    CopyTracks(state, Data().hdSource, Data().hdDestination, true);
}
void BM_ClearHd(benchmark::State& state)
{
    ClearTracks(state, Data().hdDestination);
}
void BM_BuildSubSample16Hd(benchmark::State& state)
{
    BuildTracks(state, Data().hdSource);
}
void BM_BuildSubSample8Hd(benchmark::State& state)
{
    BuildTracks(state, Data().hd8);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBackwardRam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearRam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSubSample16Ram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSubSample8Ram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBackwardHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSubSample16Hd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSubSample8Hd)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
