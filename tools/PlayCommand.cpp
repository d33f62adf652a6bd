// twrtool play: plays a project through a wave output device as "Play once"
// does, until its end or Ctrl+C.
#include "ArgumentChecks.h"
#include "Command.h"
#include "JsonPrinter.h"
#include "ProjectJson.h"

#include "core/AppSettings.h"
#include "core/ShowMessage.h"
#include "devices/PlaybackEngine.h"
#include "devices/WaveDevice.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>

using namespace twr;

namespace {

struct PlayArguments {
    std::string in;
    // -1 means no --device was given, leaving the stored PlayDevice setting in force.
    std::int64_t device = -1;
};

// Holds the engine to stop while an InterruptStops lives and null otherwise; the handler may touch
// it only because the static_assert below proves the atomic lock-free.
std::atomic<PlaybackEngine*> gInterrupted{nullptr};
static_assert(std::atomic<PlaybackEngine*>::is_always_lock_free);

// Ctrl+C ends the playback at the next block instead of the program.
extern "C" void OnInterrupt(int /*signal*/)
{
    if (PlaybackEngine* engine = gInterrupted.load())
        engine->RequestStop();
}

// Installs the Ctrl+C handler for its lifetime.
class InterruptStops {
public:
    explicit InterruptStops(PlaybackEngine& engine)
    {
        gInterrupted.store(&engine);
        m_previous = std::signal(SIGINT, OnInterrupt);
    }
    ~InterruptStops()
    {
        // The handler is restored before the pointer is cleared, so a Ctrl+C arriving in between
        // still finds the engine, which outlives this object.
        std::signal(SIGINT, m_previous);
        gInterrupted.store(nullptr);
    }
    InterruptStops(const InterruptStops&) = delete;
    InterruptStops& operator=(const InterruptStops&) = delete;

private:
    void (*m_previous)(int) = SIG_DFL;
};

int RunPlay(const PlayArguments& args)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    // Runs after ToolSession has read the settings, so the command line overrides the stored
    // device.
    if (args.device >= 0)
        gSettings.playDevice = static_cast<std::int32_t>(args.device);
    Project* project = OpenProjectFile(args.in.c_str());
    if (!project)
        return kExitFailure;
    PlaybackEngine engine;
    if (!engine.AllocateBuffers(PlaybackEngine::WantedBufferFrames()))
        return kExitFailure;
    // Installed after the buffers are allocated and before PlayOnce; engine is declared first, so
    // it is destroyed only after the handler is restored.
    InterruptStops interrupt(engine);
    if (!engine.PlayOnce(project))
        return kExitFailure;
    // Polls in 100 ms steps until WaitForNotices returns false.
    while (engine.WaitForNotices(std::chrono::milliseconds(100))) {
    }
    Json json = Json::object();
    const auto names = WaveDeviceNames(WaveDirection::Output);
    json["device"] = gSettings.playDevice;
    // A device index past the end of the current list gives an empty name instead of an
    // out-of-range read.
    json["deviceName"] = gSettings.playDevice < static_cast<std::int32_t>(names.size())
                             ? names[static_cast<std::size_t>(gSettings.playDevice)]
                             : std::string();
    json["blocks"] = engine.BlocksQueued();
    json["underruns"] = engine.Underruns();
    json["messages"] = session.Messages();
    // Closed only after the block and underrun counts have been read.
    engine.CloseDevice();
    PrintJson(json);
    // Any message collected during the run makes the exit code a failure, even when playback
    // reached its end.
    return session.Messages().empty() ? kExitSuccess : kExitFailure;
}

CommandAction DeclarePlay(CLI::App& app)
{
    auto args = std::make_shared<PlayArguments>();
    app.add_option("IN", args->in, "the project to play (.rap, .hdp, .vip) or a file to import")->required();
    app.add_option("--device", args->device, "the output device (see twrtool devices); PlayDevice by default")
        ->type_name("N")
        ->transform(WholeNumber(0));
    return [args] { return RunPlay(*args); };
}

const CommandRegistration kRegistration({"play", "IN [--device N]",
                                         "play IN through an output device until its end or Ctrl+C", DeclarePlay});

} // namespace
