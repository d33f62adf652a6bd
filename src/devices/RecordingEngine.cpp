/*
 * Records the input wave device into a new RAM or hard-disk project, or drives the two level
 * meters from it. StartRecording fixes the format, makes the project, opens the device and queues
 * each playback output buffer as an input block. It then starts a RecordWriter and only after that
 * starts the device. On the device thread DeviceNotice hands each finished block to the writer and
 * requeues it, sharing m_collecting, m_requeueFailed and m_blocksCollected with the user-interface
 * thread. ProcessNotices, on that thread, grows the tracks through Adopt, checks for errors and
 * stops on the right button. StopRecording drains the device into the writer, waits for it, and
 * sizes the project.
 */
#include "devices/RecordingEngine.h"

#include "core/AppSettings.h"
#include "core/BlockFile.h"
#include "core/SampleInfo.h"
#include "core/SettingKeys.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "devices/MediaLink.h"
#include "devices/PlaybackEngine.h"
#include "devices/RecordWriter.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "project/CursorList.h"
#include "project/Project.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <span>
#include <thread>

namespace twr {

namespace {

constexpr std::uint32_t kRamChunkBytes = 32768;    // per channel: one memory block per track
constexpr std::uint32_t kMonitorBlockBytes = 4096; // 1024 stereo 16-bit frames
// The record meters are updated once per chunk with decay 10; the monitor updates once per
// 4096-byte block with decay 2.
constexpr std::int32_t kRecordDecay = 10;
constexpr std::int32_t kMonitorDecay = 2;
// Both limits are applied with substr before CopyToField, in RecordingProjectPath and
// CreateRecordingProject alike, so the path reported matches the project made.
constexpr std::size_t kRecordNameLength = 13;
constexpr std::size_t kRecordPathLength = 100;

// How often StopRecording looks whether the writer has stored everything.
constexpr auto kFinishPoll = std::chrono::milliseconds(1);

} // namespace

RecordingEngine::RecordingEngine(PlaybackEngine& playback) : m_playback(playback), m_factory(&CreateProject)
{}

RecordingEngine::~RecordingEngine()
{
    // The take is finished, and its frames adopted into the project, before CloseInput drops the
    // device.
    StopRecording();
    CloseInput();
}

void RecordingEngine::SetNoticeFunction(WaveNoticeFunction function, void* context)
{
    // A null function restores the built-in NoticeSignal, which WaitForNotices waits on only while
    // it is the notice function.
    m_noticeFunction = function ? function : &NoticeSignal::Raise;
    m_noticeContext = function ? context : &m_signal;
}

void RecordingEngine::SetProjectFactory(std::function<Project*(const ProjectParams&)> factory)
{
    // An empty function falls back to CreateProject, so m_factory is never empty.
    m_factory = factory ? std::move(factory) : std::function<Project*(const ProjectParams&)>(&CreateProject);
}

std::string RecordingEngine::MarkButtonText() const
{
    return "Mark Cursor " + std::to_string(m_markNumber);
}

std::string RecordingEngine::StatusText() const
{
    return m_recording ? "Press right mousebutton to Stop recording" : "";
}

std::int64_t RecordingEngine::Overruns() const
{
    // Either part counts 0 while its device or writer does not exist.
    return (m_device ? m_device->Underruns() : 0) + (m_writer ? m_writer->Overruns() : 0);
}

bool RecordingEngine::OpenDevice(std::int32_t bits, std::int32_t channels, std::int32_t rate)
{
    // The input blocks are the playback engine's output buffers, so playback is closed, and any
    // earlier input dropped, before a new input opens.
    m_playback.CloseDevice();
    CloseInput();
    WaveFormat format;
    format.bits = bits;
    format.channels = channels;
    format.sampleRate = rate;
    // The format is queried first and opened only if supported; on either failure result carries
    // the reason shown in the message.
    WaveResult result = QueryWaveDevice(WaveDirection::Input, gSettings.recordDevice, format);
    if (result == WaveResult::Ok)
        m_device = OpenWaveDevice(WaveDirection::Input, gSettings.recordDevice, format, &DeviceNotice, this, result);
    if (!m_device) {
        ShowMessageF("The Waveform-Device cannot record this format!\nbecause:\n%s", WaveErrorText(result).c_str());
        return false;
    }
    return true;
}

void RecordingEngine::CloseInput()
{
    if (!m_device)
        return;
    // Stop and Reset make the device hand back every queued block, which the loop below discards
    // before the device is destroyed.
    m_device->Stop();
    m_device->Reset();
    // Blocks handed back by the reset are dropped unprocessed.
    while (m_device->TakeDone()) {
    }
    m_device.reset();
}

bool RecordingEngine::Submit(std::int32_t index, std::uint32_t bytes, BlockMode mode)
{
    std::span<std::int16_t> buffer = m_playback.OutputBuffer(index);
    if (buffer.size_bytes() < bytes) {
        ShowMessage("Failed to read block from device");
        return false;
    }
    // The index must be below the 10 entries of m_blocks; header.user points back at the block so
    // OnInputBlock can recover its index and mode.
    InputBlock& block = m_blocks[static_cast<std::size_t>(index)];
    block.header = {};
    block.header.data = reinterpret_cast<std::uint8_t*>(buffer.data());
    block.header.length = bytes;
    block.header.user = &block;
    block.mode = mode;
    const WaveResult result = m_device->Queue(&block.header);
    // A lost device is reported later, when ProcessNotices sees Failed(), so no message is shown
    // here.
    if (result == WaveResult::DeviceLost)
        return false; // reported once, by ReportLostDevice
    if (result != WaveResult::Ok) {
        ShowMessage("Failed to read block from device");
        return false;
    }
    return true;
}

std::string RecordingProjectPath(const RecordSettings& settings)
{
    // Only storage 2 (hard disk) saves to a file; for example directory "/rec" and name
    // "RECORD.HDP" give "/rec/RECORD.HDP", and a directory already ending in '/' gets no second
    // one.
    if (settings.storage != 2)
        return {};
    ProjectParams params;
    CopyToField(params.name, settings.name.substr(0, kRecordNameLength));
    CopyToField(params.directory, settings.directory.substr(0, kRecordPathLength));
    std::string path = params.directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + params.name;
}

bool RecordingEngine::CreateRecordingProject(const RecordSettings& settings)
{
    const std::uint32_t bufferBytes = static_cast<std::uint32_t>(m_playback.OutputBuffer(0).size_bytes());
    // Bytes per channel: for a hard-disk take twice the recordBuffer setting, for RAM 32768. The
    // value is capped by what one borrowed buffer holds per channel and rounded down to a multiple
    // of 4. Example: a 16384-byte buffer, stereo, RAM gives min(32768, 8192) = 8192, and Submit
    // then queues 2 × 8192 = 16384 bytes, which fits.
    m_chunkBytes = settings.storage == 2 ? static_cast<std::uint32_t>(gSettings.recordBuffer) * 2 : kRamChunkBytes;
    // After a fallback to small buffers a chunk is what one buffer holds.
    m_chunkBytes = std::min(m_chunkBytes, bufferBytes / static_cast<std::uint32_t>(settings.channels)) & ~3u;
    ProjectParams params;
    params.length = 0;
    params.bits = settings.bits;
    params.storage = settings.storage;
    params.trackCount = settings.channels;
    params.sampleRate = settings.sampleRate;
    CopyToField(params.name, settings.name.substr(0, kRecordNameLength));
    if (settings.storage == 2) {
        const std::string path = settings.directory.substr(0, kRecordPathLength);
        CopyToField(params.directory, path);
        // The hard-disk directory chosen is remembered in the settings.
        CopyToField(gSettings.hdDirectory, path);
    }
    else {
        CopyToField(params.directory, gSettings.ramDirectory);
    }
    // A chunk of 0 bytes (buffers too small for one) makes no project and ends in the same
    // message.
    m_project = m_chunkBytes > 0 ? m_factory(params) : nullptr;
    if (!m_project) {
        ShowMessage("Could not open new project");
        return false;
    }
    m_recordedFrames = 0;
    m_tracks[0] = GetTrack(m_project, 0);
    // A mono take has no second track; loops over m_tracks skip the null entry.
    m_tracks[1] = settings.channels == 2 ? GetTrack(m_project, 1) : nullptr;
    try {
        // One chunk per channel, used by Adopt as the staging area between a spool and a RAM
        // track.
        for (auto& split : m_split)
            split.assign(m_chunkBytes, 0);
    }
    catch (const std::bad_alloc&) {
        ShowMessage("Could not open new project");
        return false;
    }
    return true;
}

bool RecordingEngine::StartRecording(const RecordSettings& settings)
{
    if (m_recording)
        return false;
    m_markNumber = 1;
    // Monitoring holds the input device, so it is closed before the recording opens its own.
    if (m_monitoring) {
        m_monitoring = false;
        CloseInput();
    }
    if (m_playback.BufferCount() == 0)
        return false;
    // Anything but 1 channel means stereo, anything but 8 bits means 16, anything but storage 2
    // means RAM.
    m_channels = settings.channels == 1 ? 1 : 2;
    m_bits = settings.bits == 8 ? 8 : 16;
    m_storage = settings.storage == 2 ? 2 : 1;
    RecordSettings chosen = settings;
    chosen.channels = m_channels;
    chosen.bits = m_bits;
    chosen.storage = m_storage;
    if (!CreateRecordingProject(chosen))
        return false;
    if (!OpenDevice(m_bits, m_channels, settings.sampleRate))
        return false;
    m_chunks = 0;
    // The answer is dropped: only presses asked for per block from here on stop the take.
    if (m_keys)
        m_keys->RightButtonPressed();
    for (std::int32_t i = 0; i < m_playback.BufferCount(); ++i)
        if (!Submit(i, static_cast<std::uint32_t>(m_channels) * m_chunkBytes, BlockMode::Record))
            return false;
    // The writer must exist before the device starts, because the device thread pushes into it
    // once m_collecting is set.
    if (!StartWriter())
        return false;
    PlayProgramMediaLink();
    // The release store pairs with the acquire load in DeviceNotice, so the device thread sees the
    // writer built above.
    m_collecting.store(true, std::memory_order_release);
    if (m_device->Start() != WaveResult::Ok) {
        // Collecting is switched off before the writer is destroyed, so the device thread cannot
        // push into a freed writer.
        m_collecting.store(false);
        CloseInput();
        m_writer.reset();
        ShowMessage("Failed to read block from device");
        return false;
    }
    // Set only after every step succeeded, so ProcessNotices never sees a half-started take.
    m_recording = true;
    return true;
}

// The writer thread for the take: hard-disk tracks are written straight into
// their block files, RAM tracks through its spools.
bool RecordingEngine::StartWriter()
{
    // The failure flags and block counters start over for each take.
    m_adoptFailed = false;
    m_requeueFailed.store(false);
    m_blocksCollected.store(0);
    m_blocksSeen = 0;
    std::array<RecordWriter::Destination, 2> destinations{};
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
        SampleInfo* track = m_tracks[c];
        // RAM tracks keep fd -1 and go through the writer's spools.
        if (track->storage != kStorageHd)
            continue;
        // A hard-disk track needs a block file that FillBlockFile accepts; its descriptor is what
        // the writer writes to.
        if (!track->blockFile || !FillBlockFile(track->blockFile)) {
            ShowMessage("Cannot write HD block file");
            return false;
        }
        destinations[c].fd = BlockFileDescriptor(track->blockFile);
    }
    try {
        // The span covers only the take's channels, so a mono writer gets one destination.
        m_writer = std::make_unique<RecordWriter>(m_channels, m_bits, m_project->sampleRate,
                                                  std::span(destinations.data(), static_cast<std::size_t>(m_channels)));
    }
    catch (const std::exception&) {
        ShowMessage("Could not open new project");
        return false;
    }
    return true;
}

// Device thread: the engine's notice. While recording runs, every finished
// block goes to the writer's queue and straight back to the device; the
// user-interface thread hears of it through the owner's notice function.
void RecordingEngine::DeviceNotice(void* context) noexcept
{
    // The context is the engine passed to OpenWaveDevice; the owner's notice function is called
    // whether or not blocks are collected.
    auto* self = static_cast<RecordingEngine*>(context);
    if (self->m_collecting.load(std::memory_order_acquire))
        self->Collect();
    self->m_noticeFunction(self->m_noticeContext);
}

void RecordingEngine::Collect() noexcept
{
    // Each finished block is pushed and at once requeued, even when Push finds no room, which the
    // writer counts as an overrun. A failed requeue is only flagged here and acted on by
    // ProcessNotices; m_blocksCollected paces the right-button checks.
    while (WaveHeader* header = m_device->TakeDone()) {
        m_writer->Push({header->data, header->bytesRecorded});
        m_blocksCollected.fetch_add(1, std::memory_order_release);
        if (m_device->Queue(header) != WaveResult::Ok)
            m_requeueFailed.store(true, std::memory_order_release);
    }
}

void RecordingEngine::ToggleMonitor(std::int32_t sampleRate)
{
    if (m_recording)
        return;
    if (m_monitoring) {
        m_monitoring = false;
        CloseInput();
        return;
    }
    // The monitor uses two borrowed buffers of 4096 bytes, each holding 1024 frames of 16-bit
    // stereo.
    if (m_playback.BufferCount() < 2 || !OpenDevice(16, 2, sampleRate))
        return;
    for (std::int32_t i = 0; i < 2; ++i)
        if (!Submit(i, kMonitorBlockBytes, BlockMode::Monitor))
            return;
    if (m_device->Start() != WaveResult::Ok)
        return;
    m_monitoring = true;
}

void RecordingEngine::MarkCursor()
{
    if (!m_recording || !m_project)
        return;
    // The cursor goes at m_recordedFrames, the length Adopt last reached, and the number advances
    // only when the cursor was added.
    if (!AddCursorEntry(m_project, m_recordedFrames, std::to_string(m_markNumber)))
        return;
    ++m_markNumber;
}

// Copies samples the writer spooled into a RAM track (hard-disk takes are
// written by the writer itself).
bool RecordingEngine::WriteRamTrack(SampleInfo* track, SampleIndex at, const std::uint8_t* bytes, std::uint32_t count)
{
    VPointer* pointer = CreateVPointer(track, at, kAccessWrite, track->bytesPerSample);
    if (!pointer)
        return false;
    const auto total = static_cast<std::int32_t>(count);
    std::size_t done = 0;
    // The source bytes are copied run by run in order, with done tracking how far they reached;
    // the result is true only when the walk covered all of total.
    const std::int32_t walked = WalkRuns<std::uint8_t>(pointer, total, [&](std::span<std::uint8_t> run) {
        std::memcpy(run.data(), bytes + done, run.size());
        done += run.size();
    });
    FreeVPointer(pointer);
    return walked == total;
}

// Grows the tracks to what the writer has stored: RAM samples are copied in
// from its spools, hard-disk tracks are sized to what their block files hold
// (while the writer is held off them; with wait false it is not waited for).
// Then length and meters follow, a chunk at a time.
bool RecordingEngine::Adopt(bool wait)
{
    // After one failure Adopt keeps returning false for the rest of the take.
    if (m_adoptFailed || !m_writer)
        return false;
    std::unique_lock<std::mutex> files;
    if (m_storage == 2) {
        // For a hard-disk take the file mutex keeps the writer from writing while the tracks are
        // sized. Without wait a busy writer means nothing is adopted now, which is not an error.
        files = wait ? m_writer->HoldFiles() : m_writer->TryHoldFiles();
        if (!files.owns_lock())
            return true;
    }
    const SampleCount stored = m_writer->FramesStored();
    if (stored <= m_recordedFrames)
        return true;
    const auto width = static_cast<std::uint32_t>(m_bits / 8);
    // Frames per chunk; for example 8192 bytes of 16-bit samples give 4096.
    const std::uint32_t pieceFrames = m_chunkBytes / width;
    for (int c = 0; c < m_channels; ++c) {
        SampleInfo* track = m_tracks[c];
        if (!SetSampleSizeAdd(track, stored)) {
            m_adoptFailed = true;
            return false;
        }
        if (m_storage == 2)
            continue;
        // RAM: the spool is copied in at most one chunk at a time through m_split; from 0 to 10000
        // stored frames with 4096 per piece that is 4096, 4096 and 1808.
        for (SampleIndex at = m_recordedFrames; at < stored;) {
            const auto frames =
                static_cast<std::uint32_t>(std::min<SampleIndex>(stored - at, static_cast<SampleIndex>(pieceFrames)));
            const std::span<std::uint8_t> samples(m_split[c].data(), std::size_t{frames} * width);
            if (!m_writer->TakeSpooled(c, samples) || !WriteRamTrack(track, at, samples.data(), frames * width)) {
                m_adoptFailed = true;
                return false;
            }
            at += static_cast<SampleIndex>(frames);
        }
    }
    m_recordedFrames = stored;
    m_project->length = stored;
    // The files are released before meters and listener are updated, so the writer resumes as
    // early as possible.
    if (files.owns_lock())
        files.unlock();
    // The meters and listener follow whole chunks only. For example 10000 frames at 4096 per chunk
    // give 2, and with m_chunks at 0 the meters are updated twice with the same peaks, taken once.
    const std::int64_t chunks = m_recordedFrames / static_cast<SampleCount>(pieceFrames);
    if (chunks > m_chunks) {
        const std::int32_t peaks[2] = {m_writer->TakePeak(0), m_writer->TakePeak(1)};
        const bool graphic = (gSettings.optionFlags & kOptionGraphicWhileRecording) != 0;
        for (; m_chunks < chunks; ++m_chunks)
            if (graphic) {
                m_meters[0].Update(peaks[0], kRecordDecay);
                m_meters[1].Update(peaks[1], kRecordDecay);
            }
        if (m_listener) {
            m_listener->RecordedLengthChanged(m_recordedFrames);
            if (graphic)
                m_listener->LevelsChanged(m_meters[0], m_meters[1]);
        }
    }
    return true;
}

void RecordingEngine::ReportWriteError()
{
    // Only the first track with a block file is reported, and its message is shown once, since
    // failed stays set.
    const int error = m_writer ? m_writer->WriteError() : 0;
    if (error == 0)
        return;
    for (SampleInfo* track : m_tracks)
        if (track && track->blockFile) {
            if (!track->blockFile->failed)
                ShowMessageF("Cannot write HD block file %s (%s)", track->blockFile->name, std::strerror(error));
            track->blockFile->failed = 1;
            return;
        }
}

void RecordingEngine::MonitorBlock(const WaveHeader* header)
{
    const auto* samples = reinterpret_cast<const std::int16_t*>(header->data);
    // The samples are interleaved 16-bit stereo, 4 bytes a frame. Only positive peaks count, and
    // >> 8 maps them to 0..127; for example 16384 becomes 64.
    const std::uint32_t frames = header->bytesRecorded / 4;
    std::int32_t largest[2] = {0, 0};
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            largest[c] = std::max<std::int32_t>(largest[c], samples[2 * i + static_cast<std::uint32_t>(c)]);
    for (int c = 0; c < 2; ++c)
        m_meters[static_cast<std::size_t>(c)].Update(largest[c] >> 8, kMonitorDecay);
    if (m_listener)
        m_listener->LevelsChanged(m_meters[0], m_meters[1]);
}

void RecordingEngine::OnInputBlock(WaveHeader* header)
{
    const auto* block = static_cast<const InputBlock*>(header->user);
    // The block's index is its distance from the start of m_blocks, found through header.user as
    // set by Submit.
    const auto index = static_cast<std::int32_t>(block - m_blocks.data());
    // Only monitor blocks are resubmitted while monitoring; any other block handed back here is
    // dropped.
    if (block->mode == BlockMode::Monitor && m_monitoring) {
        MonitorBlock(header);
        Submit(index, kMonitorBlockBytes, BlockMode::Monitor);
    }
}

void RecordingEngine::ProcessNotices()
{
    // While recording, blocks are handled on the device thread. Here the tracks are adopted
    // without waiting, then, in order, a failed adopt, a write error, a lost device and a failed
    // requeue each end the take.
    if (m_recording && !m_finishing) {
        if (!Adopt(false)) {
            StopRecording();
            return;
        }
        if (m_writer->WriteError() != 0) {
            ReportWriteError();
            StopRecording();
            return;
        }
        if (m_device->Failed()) {
            ReportLostDevice();
            return;
        }
        if (m_requeueFailed.load(std::memory_order_acquire)) {
            ShowMessage("Failed to read block from device");
            StopRecording();
            return;
        }
        // The right button is asked once per block, as the blocks arrived.
        const std::int64_t blocks = m_blocksCollected.load(std::memory_order_acquire);
        // The button is asked once per block collected since the last call; three new blocks mean
        // up to three checks.
        for (; m_blocksSeen < blocks; ++m_blocksSeen)
            if (m_keys && m_keys->RightButtonPressed()) {
                StopRecording();
                return;
            }
        return;
    }
    // Outside a recording the blocks are drained on this thread; nothing is drained while
    // StopRecording runs.
    while (m_device && !m_finishing) {
        WaveHeader* header = m_device->TakeDone();
        if (!header)
            break;
        OnInputBlock(header);
    }
    if (m_device && m_device->Failed() && (m_recording || m_monitoring))
        ReportLostDevice();
}

void RecordingEngine::ReportLostDevice()
{
    ShowMessage(m_recording ? "Recording stopped: the waveform-device is no longer available."
                            : "Monitor stopped: the waveform-device is no longer available.");
    StopRecording();
}

bool RecordingEngine::WaitForNotices(std::chrono::milliseconds timeout)
{
    if (!m_recording && !m_monitoring)
        return false;
    // With an owner's notice function there is nothing to wait on, so notices are processed at
    // once.
    if (m_noticeFunction == &NoticeSignal::Raise)
        m_signal.Wait(timeout);
    ProcessNotices();
    return m_recording || m_monitoring;
}

void RecordingEngine::StopRecording()
{
    if (m_recording) {
        // What the device holds comes back with the reset: full blocks not yet
        // taken and the block being filled, which keeps its samples. The
        // device thread no longer takes blocks, so this thread queues them.
        m_finishing = true;
        // Collecting stops before the reset, so only this thread pushes the returned blocks and
        // never at the same time as the device thread.
        m_collecting.store(false, std::memory_order_release);
        m_device->Stop();
        m_device->Reset();
        while (WaveHeader* header = m_device->TakeDone())
            m_writer->Push({header->data, header->bytesRecorded});
        m_writer->RequestFinish();
        // Adopt with wait empties the RAM spools, which the writer needs in order to finish, and
        // sizes hard-disk tracks. It is polled every millisecond, and a failed adopt abandons what
        // is still queued.
        while (!m_writer->Done()) {
            if (!Adopt(true)) {
                m_writer->Abandon();
                break;
            }
            std::this_thread::sleep_for(kFinishPoll);
        }
        // A last adopt takes the frames stored just before Done; the write error is reported only
        // when the take ended normally.
        if (m_writer->Done() && Adopt(true))
            ReportWriteError();
        // The partial chunk of the end counts as one.
        const auto chunkFrames = static_cast<SampleCount>(m_chunkBytes / static_cast<std::uint32_t>(m_bits / 8));
        // The frame count is rounded up: 10000 frames at 4096 per chunk count as 3 chunks.
        if (chunkFrames > 0)
            m_chunks = (m_recordedFrames + chunkFrames - 1) / chunkFrames;
        // The writer is gone before the tracks are given their final size.
        m_writer.reset();
        m_recording = false;
        m_finishing = false;
        FinishRecording();
        CloseInput();
        m_markNumber = 1;
        if (m_listener)
            m_listener->RecordingStopped(m_project);
        return;
    }
    if (m_monitoring) {
        m_monitoring = false;
        CloseInput();
    }
}

void RecordingEngine::FinishRecording()
{
    // Each track is set to exactly the recorded length, stopping at the first track that fails; a
    // graphic is built only for a take with frames.
    HandMediaLinkToRecording(m_project);
    for (SampleInfo* track : m_tracks)
        if (track && !SetSampleSize(track, m_recordedFrames))
            break;
    m_project->length = m_recordedFrames;
    if (m_recordedFrames > 0)
        BuildProjectGraphic(m_project, 0, m_recordedFrames);
}

} // namespace twr
