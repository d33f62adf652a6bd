#pragma once

#include "core/Types.h"
#include "devices/BlockRenderer.h"
#include "devices/NoticeSignal.h"
#include "devices/WaveDevice.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace twr {

struct Project;

// Keys the engines poll while they run, each read as "pressed since the last
// query". The GUI answers from its application-wide event filter, so the
// keys work while no window of the program has the focus.
class EngineKeys {
public:
    virtual ~EngineKeys() = default;
    virtual bool EscapePressed() = 0;
    virtual bool SpacePressed() = 0;
    virtual bool RightButtonPressed() = 0;
};

// Told what the playback does; user-interface thread.
class PlaybackListener {
public:
    virtual ~PlaybackListener() = default;
    // The play cursor moved to position (-1: no cursor). The view draws it
    // and scrolls its sections.
    virtual void PlayPositionChanged(SampleIndex position) = 0;
    // The last block came back; the device stays open.
    virtual void PlaybackEnded() = 0;
};

// Told when a playback starts and when it has ended, so that a medium linked
// to the played project plays along; user-interface thread.
class PlaybackMediaSync {
public:
    virtual ~PlaybackMediaSync() = default;
    // The first blocks are queued; position is the first frame played.
    virtual void PlaybackStarted(Project* project, SampleIndex position) = 0;
    // The last block came back; null when the project is gone by then.
    virtual void PlaybackStopped(Project* project) = 0;
    // A block came back in which the play position jumped (a loop came
    // round); position is where the play cursor now stands.
    virtual void PlaybackJumped(Project* project, SampleIndex position) = 0;
    // The speed changed while playing: ratio to the rate playback began at.
    virtual void PlaybackSpeedChanged(Project* project, double ratio) = 0;
};

// Play state as the Play-Parameter dialog's buttons see it.
enum class RunState { Idle = 0, Playing = 1, Halted = 2 };

// Project play-mode flags.
inline constexpr std::uint8_t kPlayOnceFlag = 0x08;
inline constexpr std::uint8_t kPlayIntoRangeFlag = 0x40;

// The playback engine: a ring of output buffers streamed to the wave output
// device chosen by PlayDevice. Blocks are refilled on the user-interface
// thread when the device hands them back: the device calls the notice
// function on its own thread, and the owner then calls ProcessNotices on the
// user-interface thread (the GUI through a queued event; headless code
// through WaitForNotices). Every member is for the user-interface thread,
// except RequestStop.
class PlaybackEngine {
public:
    PlaybackEngine();
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // Allocates the buffers for frames = the largest buffer setting (and at
    // least 16384): BufferNumber output buffers and the track buffers. False
    // after "Global memory full !\n Please choose smaller buffer sizes".
    [[nodiscard]] bool AllocateBuffers(std::int32_t frames);
    // After a change of the buffer settings: reallocates when the size or
    // the count changed, falling back to the previous size and then to 8192
    // frames; after a fallback the four buffer settings are lowered to the
    // size in force.
    void ReallocateBuffers();
    // The buffer size the settings ask for.
    static std::int32_t WantedBufferFrames();
    std::int32_t BufferFrames() const { return m_bufferFrames; }
    std::int32_t BufferCount() const { return static_cast<std::int32_t>(m_outputs.size()); }
    // Output buffer i ((N + 250) x 2 samples), also lent to recording.
    std::span<std::int16_t> OutputBuffer(std::int32_t i);

    // The play commands: each stops a running playback instead (and does
    // nothing else then). False when playback did not start (after a message
    // when the device failed).
    bool PlayOnce(Project* project);
    bool PlayLoop(Project* project);
    bool PlayIntoRange(Project* project);
    // The dialog's Play and Play Loop buttons: toggles on the run state.
    void PlayButton(Project* project);
    void PlayLoopButton(Project* project);
    // Stops: silence in the first two buffers and every queued block back.
    void Stop();
    // Plays at rate (Hz) instead of the project's rate while playing.
    void SetSpeed(std::int32_t rate);
    // Resets and closes the output device (recording opens the input).
    void CloseDevice();

    // Any thread, also a signal handler: the playback ends at the next block.
    void RequestStop() { m_externalStop.store(true); }
    void SetKeys(EngineKeys* keys) { m_keys = keys; }
    void SetListener(PlaybackListener* listener) { m_listener = listener; }
    // Who plays linked media along (the media link unless set; null: nobody).
    void SetMediaSync(PlaybackMediaSync* sync) { m_mediaSync = sync; }
    // The function the device calls on its thread after each block; the
    // default raises the engine's own NoticeSignal. Takes effect at the next
    // open of the device.
    void SetNoticeFunction(WaveNoticeFunction function, void* context);

    // Takes every finished block: refills and requeues it, or ends the
    // playback. Handles a device that stopped working.
    void ProcessNotices();
    // Headless: waits up to timeout for a notice and processes it. False
    // when no playback runs any more.
    bool WaitForNotices(std::chrono::milliseconds timeout);

    bool Playing() const { return m_playing; }
    RunState State() const { return m_runState; }
    Project* PlayedProject() const { return m_project; }
    // End of the last returned block (-1 for none): where the cursor stands.
    SampleIndex DisplayedPosition() const { return m_displayed; }
    std::int32_t OutstandingBlocks() const { return m_outstanding; }
    std::int64_t BlocksQueued() const { return m_blocksQueued; }
    std::int64_t Underruns() const;
    std::int32_t DeviceChannels() const { return m_channels; }
    // The frames per block of the running (or last) playback.
    std::int32_t FramesPerBlock() const { return m_framesPerBlock; }
    // The block size a project plays with.
    static std::int32_t BlockFramesFor(const Project* project);

private:
    struct Slot {
        WaveHeader header;
        std::int32_t output = 0; // output buffer queued
        SampleIndex end = 0;     // position at the block's end
        bool last = false;
        bool jumped = false; // the position jumped inside the block
    };

    bool Start(Project* project, PlayMode mode);
    bool OpenDevice(Project* project);
    void WriteBlock();
    void OnBlockDone(WaveHeader* header);
    void PollKeys();
    void ReportLostDevice();
    [[nodiscard]] bool TryAllocateBuffers(std::int32_t frames);
    void FreeBuffers();
    void Notify(SampleIndex position);
    void Ended();

    std::unique_ptr<WaveDevice> m_device;
    std::vector<std::vector<std::int16_t>> m_outputs;
    RenderStorage m_storage;
    std::int32_t m_bufferFrames = 0;
    std::array<Slot, 10> m_slots{};
    std::unique_ptr<BlockRenderer> m_renderer;
    Project* m_project = nullptr;
    std::int32_t m_framesPerBlock = 0;
    std::int32_t m_channels = 0;
    std::int32_t m_startRate = 0;
    std::int32_t m_current = 0;
    std::int32_t m_outstanding = 0;
    std::int64_t m_blocksQueued = 0;
    SampleIndex m_displayed = -1;
    bool m_stopRequest = false;
    bool m_playing = false;
    bool m_spaceArmed = false;
    RunState m_runState = RunState::Idle;
    std::atomic<bool> m_externalStop{false};
    EngineKeys* m_keys = nullptr;
    PlaybackListener* m_listener = nullptr;
    PlaybackMediaSync* m_mediaSync;
    std::uint64_t m_mediaProject = 0; // serial of the project whose medium plays along
    NoticeSignal m_signal;
    WaveNoticeFunction m_noticeFunction = &NoticeSignal::Raise;
    void* m_noticeContext = &m_signal;
};

} // namespace twr
