// Throughput of the sample primitives over a 10-minute stereo 16-bit
// 44.1 kHz project in RAM and on disk, next to plain memcpy / memset of the
// same number of bytes measured in the same run. The projects are built on
// first use, before the timed loop of the benchmark that needs them.

#include "core/Alloc.h"
#include "core/BlockEntry.h"
#include "core/BlockShare.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/VPointer.h"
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

// Six projects: a 16-bit source, a 16-bit destination and an 8-bit project, once in RAM and once
// on disk in a temporary directory. The plain buffers match the 16-bit stereo size of 105,840,000
// bytes.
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
        // Only the sources and the 8-bit projects are filled. The destinations stay as created
        // until a benchmark writes into them.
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

    // Every project has the same length and track count. Only name, storage and bits differ. Exits
    // on failure.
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
        // The noise is generated once into a temporary RAM sample with the project's bit depth.
        // Copy puts it into every track, so both tracks hold the same samples. The sample is freed
        // before the graphic is built.
        const SampleParams params{.length = kLength, .bits = GetTrack(project, 0)->bits, .storage = kStorageRam};
        SampleInfo* signal = CreateSample(params, nullptr);
        std::uint32_t state = 1;
        for (BlockEntry* block : Nodes<BlockEntry>(signal->blocks)) {
            for (std::int32_t i = 0; i < block->size; ++i) {
                state = state * 1664525u + 1013904223u;
                // One byte per step, taken from the top eight bits of the state.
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

// Uses the first track's bytesPerSample, so 16-bit and 8-bit runs each report their own size. At 2
// bytes per sample this is 105,840,000.
std::int64_t TrackBytes(Project* project)
{
    return std::int64_t{kLength} * GetTrack(project, 0)->bytesPerSample * kTracks;
}

// Copies every track over its full length on each pass. backward selects CopyBackward; the byte
// count comes from the source.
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
    // Reports samples as items alongside bytes, since an 8-bit and a 16-bit run do the same number
    // of samples over different byte counts.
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

// Between RAM tracks Copy shares the source's memory (copy-on-write): this
// times the sharing, not a copy of the bytes.
void BM_ShareRam(benchmark::State& state)
{
    // Only the first of these passes finds a destination that is not yet sharing. Later passes
    // repeat the share over tracks that already share.
    CopyTracks(state, Data().ramSource, Data().ramDestination, false);
}

// The copying path of Copy: a pointer open on the source keeps its blocks
// as they are, so the samples are copied into the destination's own memory.
void BM_CopyRam(benchmark::State& state)
{
    Fixture& f = Data();
    for (std::int32_t t = 0; t < kTracks; ++t)
        Clear(GetTrack(f.ramDestination, t), 0, kLength); // memory of its own, untimed
    std::vector<VPointer*> held;
    for (std::int32_t t = 0; t < kTracks; ++t)
        held.push_back(CreateVPointer(GetTrack(f.ramSource, t), 0, kAccessRead, 2));
    // The read pointers stay open through every pass and are freed only after the loop, so every
    // pass takes the copying path.
    CopyTracks(state, f.ramSource, f.ramDestination, false);
    for (VPointer* pointer : held)
        FreeVPointer(pointer);
}

// The first write into blocks that share their memory with another track:
// each block gets memory of its own (a copy of its bytes). The sharing
// itself is done untimed before every pass.
void BM_MakeBlockPrivate(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        // The sharing must be redone before each pass, because the timed part gives every block
        // memory of its own.
        state.PauseTiming();
        for (std::int32_t t = 0; t < kTracks; ++t)
            Copy(GetTrack(f.ramSource, t), GetTrack(f.ramDestination, t), 0, 0, kLength);
        state.ResumeTiming();
        for (std::int32_t t = 0; t < kTracks; ++t) {
            SampleInfo* track = GetTrack(f.ramDestination, t);
            // Walks every block of the destination track. Each one is made private in turn.
            for (BlockEntry* block : Nodes<BlockEntry>(track->blocks))
                MakeBlockPrivate(track, block);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * TrackBytes(f.ramSource));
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
// The disk projects live in hdDirectory, so these passes go through file storage rather than
// memory.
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

// The benchmarks run in this order against one shared fixture, so the RAM destination each
// benchmark sees is the one the previous benchmark left.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareRam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeBlockPrivate)->Unit(benchmark::kMillisecond);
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
