// The clip and undo commands on a one-hour stereo 16-bit 44.1 kHz RAM
// project, next to a memcpy of the project's bytes (and of the bytes an
// edit moves) measured in the same run. The undo copy and the clip share
// the project's blocks, so they should cost a small fraction of one memcpy;
// Delete, Insert and Cut rearrange blocks and copy only the partial blocks
// at the borders. The "AfterEdits" cases work on a project of the same
// length whose blocks forty cuts and inserts have shuffled.

#include "BenchProject.h"
#include "core/AppSettings.h"
#include "core/BlockEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "edit/ClipEdit.h"
#include "edit/SamplePrimitives.h"
#include "edit/Undo.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace twr;

namespace {

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kLength = 60 * 60 * kRate; // one hour, samples per track
constexpr std::int32_t kTracks = 2;
constexpr std::int64_t kProjectBytes = std::int64_t{kLength} * 2 * kTracks;
// The edited range: ten seconds from the middle.
constexpr std::int32_t kStart = kLength / 2 + 12345;
constexpr std::int32_t kEnd = kStart + 10 * kRate;
// Bytes the edits move when samples are moved (behind the range, all tracks).
constexpr std::int64_t kMovedBytes = std::int64_t{kLength - kEnd} * 2 * kTracks;

struct Fixture {
    Project* project = nullptr;
    Project* edited = nullptr; // the same length after many cuts and inserts
    std::vector<std::uint8_t> plainSource;
    std::vector<std::uint8_t> plainDestination;

    Fixture()
    {
        SetMessageSink(
            [](std::string_view text) { std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data()); });
        CreateSystemLists();
        gSettings.undoFlags = kUndoRam;
        project = twrbench::NoisyRamProject("HOUR.RAP", kLength, kTracks, kRate, 24);
        BuildProjectGraphic(project, 0, kLength);
        edited = twrbench::NoisyRamProject("EDITED.RAP", kLength, kTracks, kRate, 24);
        BuildProjectGraphic(edited, 0, kLength);
        Scramble(edited);
        plainSource.assign(static_cast<std::size_t>(kProjectBytes), 1);
        plainDestination.assign(static_cast<std::size_t>(kProjectBytes), 0);
    }
    ~Fixture()
    {
        while (Project* other = FindUndoCopy())
            FreeProject(other);
        while (Project* clip = FindClip(0))
            FreeProject(clip);
        FreeProject(edited);
        FreeProject(project);
        DestroySystemLists();
    }

    // Forty cuts of odd lengths, each inserted again elsewhere: the blocks
    // of the tracks are no longer in the order their records and memory
    // were handed out, and many are partial, as after a session of editing.
    static void Scramble(Project* target)
    {
        const std::int32_t undo = gSettings.undoFlags;
        gSettings.undoFlags = 0;
        std::uint32_t state = 7;
        const auto next = [&state](std::int32_t limit) {
            state = state * 1664525u + 1013904223u;
            return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(limit));
        };
        for (int k = 0; k < 40; ++k) {
            const std::int32_t length = 1000 + next(60 * kRate);
            const std::int32_t from = next(kLength - length);
            target->currentRange = {from, from + length, 0, 0};
            ClipCut(target);
            const std::int32_t to = next(target->length);
            target->currentRange = {to, to, 0, 0};
            ClipInsert(target);
        }
        while (Project* clip = FindClip(0))
            FreeProject(clip);
        gSettings.undoFlags = undo;
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void Mark(std::int32_t start, std::int32_t end)
{
    Data().project->currentRange = {start, end, 0, 0};
}

void MemcpyBytes(benchmark::State& state, std::int64_t bytes)
{
    Fixture& data = Data();
    for (auto _ : state) {
        std::memcpy(data.plainDestination.data(), data.plainSource.data(), static_cast<std::size_t>(bytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_MemcpyProject(benchmark::State& state)
{
    MemcpyBytes(state, kProjectBytes);
}

void BM_MemcpyMovedBytes(benchmark::State& state)
{
    MemcpyBytes(state, kMovedBytes);
}

void BM_SaveUndo(benchmark::State& state)
{
    Project* project = Data().project; // built before the timed loop
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveUndo(project));
    state.counters["project_bytes"] = static_cast<double>(kProjectBytes);
}

void BM_SaveUndoAfterEdits(benchmark::State& state)
{
    Project* project = Data().edited;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveUndo(project));
    state.counters["blocks"] = static_cast<double>(GetTrack(project, 0)->blockCount);
}

void BM_CopyWholeProjectAfterEdits(benchmark::State& state)
{
    Project* project = Data().edited;
    for (auto _ : state) {
        project->currentRange = {0, project->length, 0, 0};
        ClipCopy(project);
    }
}

void BM_CopyWholeProject(benchmark::State& state)
{
    Project* project = Data().project;
    for (auto _ : state) {
        Mark(0, kLength);
        ClipCopy(project);
    }
    state.counters["project_bytes"] = static_cast<double>(kProjectBytes);
}

// Delete ten seconds; the project gets its length back untimed.
void BM_Delete(benchmark::State& state)
{
    (void)Data(); // built before the timed loop
    gSettings.undoFlags = 0;
    for (auto _ : state) {
        Mark(kStart, kEnd);
        ClipDelete(Data().project);
        state.PauseTiming();
        Mark(kStart, kEnd);
        ClipInsertWorkspace(Data().project);
        state.ResumeTiming();
    }
    gSettings.undoFlags = kUndoRam;
}

// Insert a ten-second clip; removed again untimed.
void BM_Insert(benchmark::State& state)
{
    (void)Data(); // built before the timed loop
    gSettings.undoFlags = 0;
    Mark(kStart, kEnd);
    ClipCopy(Data().project);
    for (auto _ : state) {
        Mark(kStart, kStart);
        ClipInsert(Data().project);
        state.PauseTiming();
        Mark(kStart, kEnd);
        ClipDelete(Data().project);
        state.ResumeTiming();
    }
    gSettings.undoFlags = kUndoRam;
}

// Cut ten seconds (clip, then delete); the length comes back untimed.
void BM_Cut(benchmark::State& state)
{
    (void)Data(); // built before the timed loop
    gSettings.undoFlags = 0;
    for (auto _ : state) {
        Mark(kStart, kEnd);
        ClipCut(Data().project);
        state.PauseTiming();
        Mark(kStart, kStart);
        ClipInsert(Data().project);
        state.ResumeTiming();
    }
    gSettings.undoFlags = kUndoRam;
}

BENCHMARK(BM_MemcpyProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyWholeProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUndoAfterEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyWholeProjectAfterEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyMovedBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cut)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
