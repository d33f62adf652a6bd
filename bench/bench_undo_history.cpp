// The memory an undo history of RAM projects holds: twenty ten-second fades,
// each at a place of its own, on a one-hour stereo 16-bit 44.1 kHz RAM
// project with UndoSteps 20. The states share every block the fades did not
// touch, so the history should hold the faded blocks (and their graphic
// data) and nothing more: history_bytes next to faded_bytes, the bytes of
// the blocks the twenty fades wrote, both as per cent of the project, and
// what one step holds (per_step_per_cent). Twenty different ten-second
// stretches are 5.6 % of an hour, so that is the least any history of
// twenty distinct states can hold; history_to_faded near 1 is the goal.
// The time is that of the twenty fades with their undo copies.

#include "BenchProject.h"
#include "core/AppSettings.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "dsp/Fade.h"
#include "edit/SamplePrimitives.h"
#include "edit/Undo.h"
#include "edit/UndoHistory.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace twr;

namespace {

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kLength = 60 * 60 * kRate; // one hour, samples per track
constexpr std::int32_t kTracks = 2;
constexpr std::int64_t kProjectBytes = std::int64_t{kLength} * 2 * kTracks;
constexpr std::int32_t kFadeLength = 10 * kRate;
constexpr int kSteps = 20;

// Bytes of the blocks that [s, e) of a 16-bit track touches, for all tracks.
std::int64_t TouchedBytes(std::int32_t s, std::int32_t e)
{
    constexpr std::int64_t kBlockSamples = kBlockSizeLimit / 2;
    const std::int64_t blocks = (e - 1) / kBlockSamples - s / kBlockSamples + 1;
    return blocks * kBlockSizeLimit * kTracks;
}

void BM_TwentyFadeSteps(benchmark::State& state)
{
    SetMessageSink(
        [](std::string_view text) { std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data()); });
    CreateSystemLists();
    gSettings.undoFlags = kUndoRam;
    gSettings.undoSteps = kSteps;
    gSettings.undoMemory = 1024;
    std::int64_t history = 0;
    std::int64_t faded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Project* project = twrbench::NoisyRamProject("HOUR.RAP", kLength, kTracks, kRate, 24);
        BuildProjectGraphic(project, 0, kLength);
        faded = 0;
        state.ResumeTiming();
        // The first fade's undo copy holds the project as loaded; the twenty
        // fades after it make the twenty steps.
        for (int k = 0; k <= kSteps; ++k) {
            const std::int32_t s = 1234 + k * (kLength / (kSteps + 2));
            project->currentRange = {s, s + kFadeLength, 0, 0};
            if (!FadeRange(project, FadeParams{0, 100})) {
                state.SkipWithError("the fade failed");
                break;
            }
            if (k > 0)
                faded += TouchedBytes(s, s + kFadeLength);
        }
        state.PauseTiming();
        history = HistoryRamBytes(project, FindUndoCopy());
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
        FreeProject(project);
        state.ResumeTiming();
    }
    DestroySystemLists();
    const double percent = 100.0 * static_cast<double>(history) / static_cast<double>(kProjectBytes);
    state.counters["project_bytes"] = static_cast<double>(kProjectBytes);
    state.counters["history_bytes"] = static_cast<double>(history);
    state.counters["faded_bytes"] = static_cast<double>(faded);
    state.counters["history_per_cent"] = percent;
    state.counters["per_step_per_cent"] = percent / kSteps;
    state.counters["faded_per_cent"] = 100.0 * static_cast<double>(faded) / static_cast<double>(kProjectBytes);
    state.counters["history_to_faded"] = faded > 0 ? static_cast<double>(history) / static_cast<double>(faded) : 0.0;
}

BENCHMARK(BM_TwentyFadeSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
