#pragma once

#include "core/Types.h"
#include "devices/LevelMeter.h"
#include "devices/NoticeSignal.h"
#include "devices/WaveDevice.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace twr {

class EngineKeys;
class PlaybackEngine;
class RecordWriter;
struct Project;
struct ProjectParams;
struct SampleInfo;

// Where a recording goes and in which format (the Record Parameter dialog's
// choices).
struct RecordSettings {
    std::int32_t channels = 2; // 1 mono, 2 stereo
    std::int32_t bits = 16;    // 8 or 16
    std::int32_t storage = 1;  // 1 RAM, 2 hard disk
    std::int32_t sampleRate = 22050;
    std::string name = "RECORD.HDP"; // project name (up to 13 characters are used)
    std::string directory;           // hard disk: where the block files go
};

// The file an HD recording with these settings is saved to when it ends
// (the project name and the directory shortened as the recording shortens
// them); "" for a recording into RAM, which writes no file.
std::string RecordingProjectPath(const RecordSettings& settings);

// Told what a recording or the monitor does; user-interface thread.
class RecordingListener {
public:
    virtual ~RecordingListener() = default;
    // The meters changed (both, after each chunk or monitor block).
    virtual void LevelsChanged(const LevelMeter& left, const LevelMeter& right) = 0;
    // The recorded length grew ("Record Time:").
    virtual void RecordedLengthChanged(SampleCount frames) = 0;
    // The recording ended (any stop); the project holds what was recorded.
    virtual void RecordingStopped(Project* project) = 0;
};

// The recording engine: records from the wave input device RecordDevice into
// a new RAM or HD project, chunk by chunk, borrowing the playback engine's
// output buffers as its input blocks; or monitors the input to drive the two
// level meters. User-interface thread, like the playback engine: the device
// calls the notice function on its thread, and the owner then calls
// ProcessNotices. While recording, the device's own thread hands every
// finished block to a RecordWriter and gives it back to the device at once,
// so the take goes on however long the user-interface thread is busy; the
// writer thread stores it, and ProcessNotices grows the tracks to what it
// stored and updates length and meters.
class RecordingEngine {
public:
    explicit RecordingEngine(PlaybackEngine& playback);
    ~RecordingEngine();
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    // Record: creates the project, opens the device and starts. A running
    // monitor ends first. False (after a message) when nothing started.
    bool StartRecording(const RecordSettings& settings);
    // Any stop: keeps every sample recorded, the partial block too.
    void StopRecording();
    // Monitor at a rate (16-bit stereo); a second call ends it. Nothing
    // happens while recording.
    void ToggleMonitor(std::int32_t sampleRate);
    // A cursor named with the mark number at the recorded length (recording
    // only).
    void MarkCursor();
    // "Mark Cursor n" with the number of the next mark.
    std::string MarkButtonText() const;
    // "Press right mousebutton to Stop recording" while recording, else "".
    std::string StatusText() const;

    void ProcessNotices();
    // Headless: waits up to timeout for a notice and processes it. False
    // when neither recording nor monitoring runs.
    bool WaitForNotices(std::chrono::milliseconds timeout);

    void SetKeys(EngineKeys* keys) { m_keys = keys; }
    void SetListener(RecordingListener* listener) { m_listener = listener; }
    void SetNoticeFunction(WaveNoticeFunction function, void* context);
    // Makes the recording project (the GUI gives it a window); the default is
    // CreateProject.
    void SetProjectFactory(std::function<Project*(const ProjectParams&)> factory);

    bool Recording() const { return m_recording; }
    bool Monitoring() const { return m_monitoring; }
    SampleCount RecordedFrames() const { return m_recordedFrames; }
    Project* RecordingProject() const { return m_project; }
    const LevelMeter& Meter(int channel) const { return m_meters[channel ? 1 : 0]; }
    // Input the device or the writer's queue had no room for.
    std::int64_t Overruns() const;
    std::int64_t ChunksRecorded() const { return m_chunks; }

private:
    enum class BlockMode { Monitor = 1, Record = 2 };
    struct InputBlock {
        WaveHeader header;
        BlockMode mode = BlockMode::Record;
    };

    bool CreateRecordingProject(const RecordSettings& settings);
    bool OpenDevice(std::int32_t bits, std::int32_t channels, std::int32_t rate);
    bool Submit(std::int32_t index, std::uint32_t bytes, BlockMode mode);
    void OnInputBlock(WaveHeader* header);
    static void DeviceNotice(void* context) noexcept;
    void Collect() noexcept;
    [[nodiscard]] bool StartWriter();
    [[nodiscard]] bool Adopt(bool wait);
    void ReportWriteError();
    [[nodiscard]] bool WriteRamTrack(SampleInfo* track, SampleIndex at, const std::uint8_t* bytes, std::uint32_t count);
    void MonitorBlock(const WaveHeader* header);
    void CloseInput();
    void FinishRecording();
    void ReportLostDevice();

    PlaybackEngine& m_playback;
    std::unique_ptr<WaveDevice> m_device;
    std::array<InputBlock, 10> m_blocks{};
    std::array<LevelMeter, 2> m_meters{};
    std::vector<std::uint8_t> m_split[2]; // one chunk of each track, de-interleaved
    Project* m_project = nullptr;
    SampleInfo* m_tracks[2] = {nullptr, nullptr};
    std::int32_t m_channels = 0;
    std::int32_t m_bits = 16;
    std::int32_t m_storage = 1;
    std::uint32_t m_chunkBytes = 0; // per channel
    SampleCount m_recordedFrames = 0;
    std::int32_t m_markNumber = 1;
    std::int64_t m_chunks = 0;
    bool m_recording = false;
    bool m_monitoring = false;
    bool m_finishing = false;
    bool m_adoptFailed = false;
    std::unique_ptr<RecordWriter> m_writer;
    // The device thread's part while recording runs.
    std::atomic<bool> m_collecting{false};
    std::atomic<bool> m_requeueFailed{false};
    std::atomic<std::int64_t> m_blocksCollected{0};
    std::int64_t m_blocksSeen = 0;
    EngineKeys* m_keys = nullptr;
    RecordingListener* m_listener = nullptr;
    std::function<Project*(const ProjectParams&)> m_factory;
    NoticeSignal m_signal;
    WaveNoticeFunction m_noticeFunction = &NoticeSignal::Raise;
    void* m_noticeContext = &m_signal;
};

} // namespace twr
