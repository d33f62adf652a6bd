// Rendering a virtual project of 8 tracks with 100 objects each (fades and
// volumes) as "Play once" plays it: in process through the renderer that
// `twrtool render` uses, and end to end with `twrtool render` writing the
// WAV file (the real-time factor is printed for both; the goal is 200 x).
// Next to them: a plain memcpy of the same output bytes, and the time from
// the Play command to its first blocks queued on the virtual output.

#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/VPointer.h"
#include "devices/BlockRenderer.h"
#include "devices/PlaybackEngine.h"
#include "devices/VirtualWaveDevice.h"
#include "devices/WaveDevice.h"
#include "edit/PlayListEntryOps.h"
#include "formats/RamProjectFile.h"
#include "formats/VirtualProjectFile.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace twr;

namespace {

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kSourceLength = 60 * kRate;
constexpr std::int32_t kTracks = 8;
constexpr std::int32_t kObjectsPerTrack = 100;
constexpr std::int32_t kObjectLength = 3 * kRate; // objects of 3 s, overlapping by 0.5 s
constexpr std::int32_t kObjectStep = kObjectLength - kRate / 2;
// kObjectStep is 132,300 − 22,050 = 110,250. The length is 110,250 × 99 + 132,300 = 11,047,050
// samples, which is 250.5 s at 44,100 Hz.
constexpr std::int32_t kLength = kObjectStep * (kObjectsPerTrack - 1) + kObjectLength; // about 250 s

// Built once on the first Data() call. It holds a two-track physical source filled with noise and
// an eight-track virtual project whose objects point into that source. Both are created in one
// temporary directory, which the destructor removes.
struct Fixture {
    std::filesystem::path directory;
    Project* source = nullptr;
    Project* virt = nullptr;

    Fixture()
    {
        SetMessageSink(
            [](std::string_view text) { std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data()); });
        CreateSystemLists();
        // Buffer settings are fixed before any project is made, so every run uses the same sizes.
        gSettings.ramBuffer = 4096;
        gSettings.hdBuffer = 4096;
        gSettings.vipBuffer = 8192;
        gSettings.recordBuffer = 8192;
        gSettings.bufferNumber = 6;
        // mkdtemp replaces the XXXXXX in place. If it fails, directory stays empty and the
        // projects get an empty directory string.
        std::string pattern = (std::filesystem::temp_directory_path() / "twrbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            directory = pattern;
        source = Make("SOURCE.RAP", ProjectKind::Physical, 2, kSourceLength);
        Fill(source);
        virt = Make("ARRANGE.VIP", ProjectKind::Virtual, kTracks, kLength);
        Arrange();
        virt->currentRange = {-1, -1, 0, 0};
    }
    ~Fixture()
    {
        // The virtual project is freed first because its objects refer to the source project and
        // its tracks.
        FreeProject(virt);
        FreeProject(source);
        DestroySystemLists();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    // Sets no bits or storage, so the ProjectParams defaults apply. Exits the program if creation
    // fails.
    Project* Make(const char* name, ProjectKind kind, std::int32_t tracks, std::int32_t length)
    {
        ProjectParams params;
        params.length = length;
        params.trackCount = tracks;
        params.kind = kind;
        params.sampleRate = kRate;
        std::snprintf(params.name, sizeof params.name, "%s", name);
        std::snprintf(params.directory, sizeof params.directory, "%s", directory.c_str());
        Project* project = CreateProject(params);
        if (!project) {
            std::fprintf(stderr, "cannot create %s\n", name);
            std::exit(1);
        }
        return project;
    }

    // Writes noise through a write pointer, two bytes of the generator state per sample.
    static void Fill(Project* project)
    {
        std::uint32_t state = 1;
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            VPointer* p = CreateShortPointer(track, 0, kAccessWrite);
            for (std::int32_t i = 0; i < track->length; ++i) {
                state = state * 1664525u + 1013904223u;
                std::memcpy(p->current, &state, 2);
                p->current += 2;
                // Moves to the next page only when the current one is full and samples remain.
                // After the last sample, NextPage is not called even if that page is exactly full.
                if (p->current >= p->pageEnd && i + 1 < track->length)
                    NextPage(p);
            }
            FreeVPointer(p);
        }
    }

    // Every track: 100 objects of 3 s with fades of 0.2 s and 0.3 s, every
    // other one at a lowered volume.
    void Arrange()
    {
        for (std::int32_t t = 0; t < kTracks; ++t) {
            SampleInfo* track = GetTrack(virt, t);
            // Tracks alternate between the two source tracks: even tracks read source track 0, odd
            // ones track 1.
            SampleInfo* from = GetTrack(source, t % 2);
            for (std::int32_t i = 0; i < kObjectsPerTrack; ++i) {
                PlayListEntry* o = CreatePlayListEntry();
                o->sourceTrack = from;
                o->sourceProject = source;
                // Example: object 1 spans 110,250 to 242,550. Object 0 spans 0 to 132,300, so they
                // overlap by 22,050 samples.
                o->start = i * kObjectStep;
                o->end = o->start + kObjectLength;
                // The modulus is 2,646,000 − 132,300 = 2,513,700, which keeps sourceEnd inside the
                // 60 s source. Example: t = 0, i = 1 gives sourceStart 7,919.
                o->sourceStart = (i * 7919 + t * 104729) % (kSourceLength - kObjectLength);
                o->sourceEnd = o->sourceStart + kObjectLength;
                // Fades in samples: 8,820 in and 13,230 out.
                o->fadeIn = kRate / 5;
                o->fadeOut = kRate * 3 / 10;
                // Odd-numbered objects get 40000, even ones kVolumeUnity.
                o->volume = i % 2 ? 40000 : kVolumeUnity;
                LinkObjectByStart(track, o);
                // One AddUse per object, so each source track receives 400 across the eight
                // virtual tracks.
                AddUse(from);
            }
        }
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

double AudioSeconds()
{
    return static_cast<double>(kLength) / kRate;
}

// Renders in process, copying each chunk of frames into a byte buffer the way a writer would, and
// sums the bytes. The reported bytes assume 4 per frame: 11,047,050 × 4 = 44,188,200 per pass.
void RenderVirtualProject(benchmark::State& state)
{
    Fixture& data = Data();
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        std::size_t total = 0;
        // Uses the block size PlaybackEngine picks for this project, so the render works in the
        // same block size playback uses.
        const bool ok = RenderPlayOnce(data.virt, PlaybackEngine::BlockFramesFor(data.virt),
                                       [&](std::span<const std::int16_t> frames) {
                                           bytes.resize(frames.size() * 2);
                                           std::memcpy(bytes.data(), frames.data(), bytes.size());
                                           total += bytes.size();
                                           return true;
                                       });
        benchmark::DoNotOptimize(total);
        if (!ok)
            state.SkipWithError("render failed");
    }
    // With kIsRate, the sum of audio seconds is divided by the measured time, giving seconds of
    // audio per second of wall time.
    state.counters["realtime_x"] =
        benchmark::Counter(AudioSeconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * std::int64_t{kLength} * 4);
}

// The same output bytes copied once: the floor any renderer stands on.
void CopyOutputBaseline(benchmark::State& state)
{
    // 44,188,200 bytes, the same output size the render reports.
    const std::vector<std::uint8_t> from(static_cast<std::size_t>(kLength) * 4, 1);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] =
        benchmark::Counter(AudioSeconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * std::int64_t{kLength} * 4);
}

// `twrtool render` end to end: load the .vip and its source, render, write
// the WAV file. twrtool is looked for beside this program (the build
// directory), or in $TWRTOOL.
void TwrtoolRender(benchmark::State& state)
{
    Fixture& data = Data();
    const std::filesystem::path dir = data.directory;
    const char* env = std::getenv("TWRTOOL");
    // TWRTOOL takes precedence. Otherwise the tool is looked for in the directory of the running
    // program, found through /proc/self/exe.
    const std::filesystem::path tool =
        env ? std::filesystem::path(env) : std::filesystem::canonical("/proc/self/exe").parent_path() / "twrtool";
    if (!std::filesystem::exists(tool)) {
        state.SkipWithError("twrtool not found");
        return;
    }
    std::filesystem::create_directories(dir / "config");
    // A config file naming the temporary directory as RamDirectory. The command below points
    // XDG_CONFIG_HOME at its parent.
    std::ofstream(dir / "config" / "TWR4.INI") << "[Paths]\nRamDirectory=" << dir.string() << "\n";
    // Both projects are written once, before the loop, so the timed passes cover only the tool's
    // own run.
    if (!WriteRamProjectFile(data.source, (dir / "SOURCE.RAP").c_str()) ||
        !WriteVirtualProjectFile(data.virt, (dir / "ARRANGE.VIP").c_str())) {
        state.SkipWithError("cannot write the projects");
        return;
    }
    // Each path is single-quoted in the shell command.
    const std::string command = "XDG_CONFIG_HOME='" + (dir / "config").string() + "' '" + tool.string() + "' render '" +
                                (dir / "ARRANGE.VIP").string() + "' '" + (dir / "out.wav").string() + "'";
    // Every pass runs a separate twrtool process, including start-up, loading, rendering and
    // writing out.wav.
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("twrtool render failed");
    }
    state.counters["realtime_x"] =
        benchmark::Counter(AudioSeconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// From the Play command until its first blocks are queued on the device
// (PlayOnce returns once the ring is primed).
void PlayToFirstBlocks(benchmark::State& state)
{
    Fixture& data = Data();
    SetVirtualDevicePace(1);
    // Plays on the last output device, index count − 1.
    gSettings.playDevice = WaveDeviceCount(WaveDirection::Output) - 1;
    PlaybackEngine engine;
    // Buffers are allocated once, outside the loop, so allocation is not part of the measured
    // time.
    if (!engine.AllocateBuffers(PlaybackEngine::WantedBufferFrames())) {
        state.SkipWithError("no buffers");
        return;
    }
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const bool playing = engine.PlayOnce(data.virt);
        const auto primed = std::chrono::steady_clock::now();
        // Manual time records only the span around PlayOnce, so CloseDevice at the end of the pass
        // is not counted.
        state.SetIterationTime(std::chrono::duration<double>(primed - started).count());
        if (!playing)
            state.SkipWithError("playback did not start");
        // Closing the device after every pass lets the next PlayOnce start from a closed device
        // again.
        engine.CloseDevice();
    }
    state.counters["blocks"] = engine.BufferCount();
}

} // namespace

// Real time is used for the render and tool cases because the tool runs in another process. The
// render runs for at least 2 s.
BENCHMARK(RenderVirtualProject)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(CopyOutputBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TwrtoolRender)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PlayToFirstBlocks)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

BENCHMARK_MAIN();
